// The batch run with fake steps: list order, progress, the run settings, grouping by output,
// cancelling and empty folders.
#include "BatchRunFixtures.h"
#include "common/FileTitle.h"
#include "engine/BatchRun.h"
#include "engine/OutputWriter.h"
#include "runsetup/RunSettingsFromRecord.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>

using namespace BatchRunFixtures;

class tst_BatchRun : public QObject
{
    Q_OBJECT

private slots:
    void progress_data();
    void progress();
    void listOrderAndProgressReports();
    void startIndicesCountUpWithWorkers();
    void runSettingsReadOnce();
    void groupsByOutput_data();
    void groupsByOutput();
    void sharedOutputsNeverOverlap();
    void cancelStartsNothingNewWithWorkers();
    void noFiles_data();
    void noFiles();

private:
    ImageKit m_kit;
};

// BatchProgressValue is the share of the list started, as a percentage: 1 of 4 gives 25, 3 of 12
// gives 25, 1 of 3 gives 33.33. The last row must reach 100 at 30000000 files, where 30000000 *
// 100 would not fit in an int.
void tst_BatchRun::progress_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("total");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("first of 4") << 1 << 4 << 25.0f << "しばらくお待ちください。1/4...";
    QTest::newRow("one file") << 1 << 1 << 100.0f << "しばらくお待ちください。1/1...";
    QTest::newRow("third of 12") << 3 << 12 << 25.0f << "しばらくお待ちください。3/12...";
    QTest::newRow("first of 3") << 1 << 3 << float(100.0 / 3.0) << "しばらくお待ちください。1/3...";
    QTest::newRow("huge list") << 30000000 << 30000000 << 100.0f
                               << "しばらくお待ちください。30000000/30000000...";
}

void tst_BatchRun::progress()
{
    QFETCH(int, index);
    QFETCH(int, total);
    QFETCH(float, value);
    QFETCH(QString, text);
    QCOMPARE(BatchProgressValue(index, total), value);
    QCOMPARE(BatchProgressText(index, total), text);
}

// Only three names are sources: the folder sub.jpg, the PNG and the hidden file are left out, and
// a.JPG is taken despite its upper-case ending. The list comes out as a.JPG, b.jpeg, c.bmp, and on
// one worker each file's start, step and end follow one another.
void tst_BatchRun::listOrderAndProgressReports()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString in = dir.filePath("in");
    QVERIFY(QDir().mkpath(in + "/sub.jpg")); // a folder named like a photo is no source
    for (const char* name : { "c.bmp", "b.jpeg", "a.JPG", "x.png", ".hidden.jpg" }) {
        QFile f(in + "/" + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    QStringList events;
    BatchRun run(runSettingsFromRecord(smallJpegSettings(in, dir.filePath("out"), false), dir.path()), m_kit);
    run.setJobs(1);
    run.setFileStep([&](const RunSettings&, const QString& name, ImageKit&) {
        events << "step " + name;
        return FileResult { FileOutcome::Converted, {}, {} };
    });
    BatchObserver obs;
    obs.fileStarted = [&](const BatchProgress& p) {
        // barValue is index * 100 / total, 33.3333 for the first of three; position matches the
        // index in this run.
        events << QStringLiteral("start %1/%2 %3 %4 @%5")
                      .arg(p.index)
                      .arg(p.total)
                      .arg(double(p.barValue))
                      .arg(p.sourceName)
                      .arg(p.position);
    };
    obs.fileFinished = [&](const BatchFileReport& r) {
        events << QStringLiteral("end %1/%2 %3").arg(r.finished).arg(r.total).arg(r.sourceName);
    };
    run.setObserver(obs);
    int opened = 0;
    // A finished, uncancelled run asks once for the output folder to be opened; the callback only
    // counts the asks.
    run.setOpenFolder([&](const QString&) { ++opened; });

    const BatchSummary s = run.run();
    const QStringList expected = {
        "start 1/3 33.3333 a.JPG @1",
        "step a.JPG",
        "end 1/3 a.JPG",
        "start 2/3 66.6667 b.jpeg @2",
        "step b.jpeg",
        "end 2/3 b.jpeg",
        "start 3/3 100 c.bmp @3",
        "step c.bmp",
        "end 3/3 c.bmp",
    };
    QCOMPARE(events, expected);
    QCOMPARE(s.total, 3);
    QCOMPARE(s.converted, 3);
    QVERIFY(!s.noFiles);
    QVERIFY(!s.cancelled);
    QCOMPARE(opened, 1);
}

// Two workers may run files in any order, yet the start reports must number 1 to 8 without gaps,
// with bar values of index * 12.5; the names only have to cover all eight files once.
void tst_BatchRun::startIndicesCountUpWithWorkers()
{
    QTemporaryDir dir;
    for (int i = 0; i < 8; ++i) {
        QFile f(dir.filePath(QStringLiteral("f%1.jpg").arg(i)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QList<int> indices;
    QList<float> values;
    QStringList names;
    BatchRun run(runSettingsFromRecord(smallJpegSettings(dir.path(), dir.path(), false), dir.path()), m_kit);
    run.setJobs(2);
    run.setFileStep([](const RunSettings&, const QString&, ImageKit&) {
        return FileResult { FileOutcome::Converted, {}, {} };
    });
    BatchObserver obs;
    // The lists grow without a lock, which holds only if the run delivers start reports one at a
    // time.
    obs.fileStarted = [&](const BatchProgress& p) {
        indices << p.index;
        values << p.barValue;
        names << p.sourceName;
    };
    run.setObserver(obs);
    const BatchSummary s = run.run();
    QCOMPARE(s.converted, 8);
    QCOMPARE(indices, QList<int>({ 1, 2, 3, 4, 5, 6, 7, 8 }));
    QCOMPARE(values, QList<float>({ 12.5f, 25, 37.5f, 50, 62.5f, 75, 87.5f, 100 }));
    names.sort();
    names.removeDuplicates();
    QCOMPARE(names.size(), 8);
}

// The step stores the address of the RunSettings it receives; one address across four files on two
// workers shows every file shares the one object built before the run.
void tst_BatchRun::runSettingsReadOnce()
{
    QTemporaryDir dir;
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg", "d.jpg" }) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    Settings settings = smallJpegSettings(dir.path(), dir.filePath("out"), false);
    settings.frame.Trans = 30;
    settings.frame.Frame = QStringLiteral("f");
    settings.backImage.SafeZone = 20;
    BatchRun run(runSettingsFromRecord(settings, QStringLiteral("/prog")), m_kit);
    run.setJobs(2);
    // The record changes after the run was set up; the run keeps what it was given.
    settings.kihon.NewWidth = 999;

    QMutex m;
    QSet<const RunSettings*> seen;
    QList<int> widths, opacities, safeZones;
    QStringList framePaths;
    // The step runs on two workers at once, so every list is filled under m.
    run.setFileStep([&](const RunSettings& rs, const QString&, ImageKit&) {
        QMutexLocker l(&m);
        seen.insert(&rs);
        widths << rs.resize.W;
        opacities << rs.frame.opacity;
        safeZones << rs.resize.percent;
        framePaths << rs.frame.path;
        return FileResult { FileOutcome::Converted, {}, {} };
    });
    run.run();
    QCOMPARE(seen.size(), 1);
    // Width stays 32 although the record says 999 by now; 76 and 50 are the values the run derived
    // from Trans 30 and SafeZone 20 when it was built.
    QCOMPARE(widths, QList<int>({ 32, 32, 32, 32 }));
    QCOMPARE(opacities, QList<int>({ 76, 76, 76, 76 }));
    QCOMPARE(safeZones, QList<int>({ 50, 50, 50, 50 }));
    // The frame name f becomes a BMP path in the Frame folder under the program folder handed to
    // runSettingsFromRecord.
    QCOMPARE(framePaths.first(), QStringLiteral("/prog/Frame/f.bmp"));
}

// Sources share an output when their titles, cut at the first dot and compared without letter
// case, are equal; type picks the output format.
void tst_BatchRun::groupsByOutput_data()
{
    // Names are made in the folder in this order; the groups are given as positions in the
    // list the run builds (jpg, then jpeg, then bmp) and compared as name lists.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("groups"); // "a.jpg a.bmp" = one group, list order
    QTest::newRow("jpg and bmp of one title")
        << QStringList { "a.jpg", "a.bmp", "b.jpg" } << 0 << QStringList { "a.jpg a.bmp", "b.jpg" };
    QTest::newRow("titles cut at the first dot")
        << QStringList { "a.x.jpg", "a.jpeg", "ab.jpg" } << 0 << QStringList { "a.x.jpg a.jpeg", "ab.jpg" };
    QTest::newRow("letter case folded")
        << QStringList { "A.jpg", "a.bmp" } << 2 << QStringList { "A.jpg a.bmp" };
    QTest::newRow("all apart") << QStringList { "c.jpg", "d.jpeg", "e.bmp" } << 6
                               << QStringList { "c.jpg", "d.jpeg", "e.bmp" };
}

void tst_BatchRun::groupsByOutput()
{
    QFETCH(QStringList, names);
    QFETCH(int, type);
    QFETCH(QStringList, groups);
    QTemporaryDir dir;
    for (const QString& n : names) {
        QFile f(dir.filePath(n));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    Settings settings = smallJpegSettings(dir.path(), dir.filePath("out"), false);
    settings.type.Type = type;
    const RunSettings rs = runSettingsFromRecord(settings, dir.path());
    const SourceFileList list = SourceFileList::buildForFolder(dir.path());
    QStringList got;
    // lastFirst starts at 0 because positions in the list start at 1, so the first group always
    // passes the check below.
    int lastFirst = 0;
    for (const QList<int>& g : BatchRun::groupByOutput(rs, list)) {
        QVERIFY(g.first() > lastFirst); // groups ordered by their first source
        lastFirst = g.first();
        QVERIFY(std::is_sorted(g.begin(), g.end())); // members in list order
        QStringList members;
        for (int pos : g)
            members << list.at(pos);
        members.sort();
        got << members.join(' ');
    }
    // Within a pattern the file system picks the order, so compare the groups as sets.
    for (QString& g : groups) {
        QStringList members = g.split(' ');
        members.sort();
        g = members.join(' ');
    }
    got.sort();
    groups.sort();
    QCOMPARE(got, groups);
    // my.photo.JPG is cut at its first dot, so the output is my plus the extension of the type's
    // codec, inside the output folder.
    QCOMPARE(BatchRun::outputPathOf(rs, QStringLiteral("my.photo.JPG")),
        dir.filePath("out") + "/my" + QString::fromLatin1(outputCodecForType(type)->extension));
}

void tst_BatchRun::sharedOutputsNeverOverlap()
{
    // Many sources meeting in few outputs, on two workers: the steps of one output must never
    // run at the same time, and must run in list order.
    QTemporaryDir dir;
    // The title is t0 to t3 by i % 4, so 24 sources fall into four outputs of six each, spread
    // over the three endings.
    for (int i = 0; i < 24; ++i) {
        const char* ext[] = { "jpg", "jpeg", "bmp" };
        QFile f(dir.filePath(QStringLiteral("t%1.v%2.%3").arg(i % 4).arg(i).arg(ext[i % 3])));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    BatchRun run(
        runSettingsFromRecord(smallJpegSettings(dir.path(), dir.filePath("out"), false), dir.path()), m_kit);
    run.setJobs(2);
    // prepare builds the list before the run and returns its length; sources() is read from 1 to
    // 24 to learn each name's place.
    QCOMPARE(run.prepare(), 24);
    QHash<QString, int> positionOf;
    for (int i = 1; i <= 24; ++i)
        positionOf[run.sources().at(i)] = i;
    QMutex m;
    QSet<QString> inFlight;
    QHash<QString, int> lastPosition;
    QStringList faults;
    run.setFileStep([&](const RunSettings&, const QString& name, ImageKit&) {
        const QString title = GetFileTitle(name);
        {
            QMutexLocker l(&m);
            if (inFlight.contains(title))
                faults << "overlap " + name;
            // lastPosition gives 0 for a title not seen yet, so the first step of each output
            // passes; a place lower than the last one recorded means a step ran out of list order.
            if (lastPosition.value(title) > positionOf[name])
                faults << "order " + name;
            inFlight.insert(title);
            lastPosition[title] = positionOf[name];
        }
        // Yielding while the title is marked in flight gives the other worker time to start a file
        // of the same output, which would be recorded as an overlap.
        QThread::yieldCurrentThread();
        QMutexLocker l(&m);
        inFlight.remove(title);
        return FileResult { FileOutcome::Converted, {}, {} };
    });
    const BatchSummary s = run.run();
    QCOMPARE(s.converted, 24);
    QCOMPARE(faults, QStringList());
}

// The third step asks to cancel. Started files must finish and be counted, no new start may
// follow, and a cancelled run must not open the folder.
void tst_BatchRun::cancelStartsNothingNewWithWorkers()
{
    QTemporaryDir dir;
    for (int i = 1; i <= 10; ++i) {
        QFile f(dir.filePath(QStringLiteral("p%1.jpg").arg(i)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    BatchRun run(runSettingsFromRecord(smallJpegSettings(dir.path(), dir.path(), false), dir.path()), m_kit);
    run.setJobs(2);
    // steps is atomic because both workers count in it, so ++steps == 3 is true for exactly one
    // step.
    std::atomic<int> steps { 0 };
    run.setFileStep([&](const RunSettings&, const QString&, ImageKit&) {
        if (++steps == 3)
            run.requestCancel();
        return FileResult { FileOutcome::Converted, {}, {} };
    });
    // A report comes after the cancel of the file that asked for it; every start that was
    // allowed has happened by then, as starts and reports share one lock.
    int started = 0;
    int startedWhenCancelled = -1;
    BatchObserver obs;
    obs.fileStarted = [&](const BatchProgress&) { ++started; };
    obs.fileFinished = [&](const BatchFileReport&) {
        if (run.cancelRequested() && startedWhenCancelled < 0)
            startedWhenCancelled = started;
    };
    run.setObserver(obs);
    int opened = 0;
    run.setOpenFolder([&](const QString&) { ++opened; });
    const BatchSummary s = run.run();

    QVERIFY(s.cancelled);
    QVERIFY(startedWhenCancelled >= 3);
    // Equal counts show no start came after the first report that saw the cancel.
    QCOMPARE(started, startedWhenCancelled);
    QVERIFY(started <= 4); // the cancelling file and at most one on the other worker
    // Every started file ran its step and was converted, so the cancel stops only files that had
    // not started.
    QCOMPARE(steps.load(), started);
    QCOMPARE(s.converted, started);
    QCOMPARE(opened, 0);
}

// Four ways to have no sources: an empty folder, a folder with nothing that passes the filter, a
// folder that does not exist, and a path naming a file instead of a folder.
void tst_BatchRun::noFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("empty folder") << "empty";
    QTest::newRow("only other files") << "other";
    QTest::newRow("missing folder") << "missing";
    QTest::newRow("folder is a file") << "file";
}

void tst_BatchRun::noFiles()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QString in = dir.filePath("in");
    if (kind == QLatin1String("empty") || kind == QLatin1String("other"))
        QVERIFY(QDir().mkpath(in));
    if (kind == QLatin1String("other")) {
        QVERIFY(QDir().mkpath(in + "/folder.jpg"));
        // Left out: a folder with a .jpg name, a PNG, a hidden JPEG, a name ending in .txt, and a
        // TIFF.
        for (const char* n : { "x.png", ".hidden.jpg", "y.jpg.txt", "z.tif" }) {
            QFile f(in + "/" + n);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }
    if (kind == QLatin1String("file")) {
        // The input path then points at a real JPEG picture, so only its being a file can make the
        // list empty.
        QVERIFY(makePicture(m_kit, dir.filePath("a.jpg"), kRed));
        in = dir.filePath("a.jpg");
    }

    BatchRun run(runSettingsFromRecord(smallJpegSettings(in, dir.path(), false), dir.path()), m_kit);
    int steps = 0, starts = 0, opened = 0;
    run.setFileStep([&](const RunSettings&, const QString&, ImageKit&) {
        ++steps;
        return FileResult {};
    });
    BatchObserver obs;
    obs.fileStarted = [&](const BatchProgress&) { ++starts; };
    run.setObserver(obs);
    run.setOpenFolder([&](const QString&) { ++opened; });
    const BatchSummary s = run.run();
    QVERIFY(s.noFiles);
    QCOMPARE(s.total, 0);
    QVERIFY(!s.cancelled);
    // None of the counts can be negative, so a zero sum means no step, no start report and no
    // folder opening happened.
    QCOMPARE(steps + starts + opened, 0);
}

QTEST_GUILESS_MAIN(tst_BatchRun)
#include "tst_BatchRun.moc"

// The batch run on temporary folders: list order, progress, the overwrite guard with one and two
// workers, cancelling, vanished files, missing folders and the kit's live count.
#include "common/FileTitle.h"
#include "engine/BatchRun.h"
#include "engine/OutputWriter.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

namespace {

const QColor kRed(230, 20, 20);
const QColor kGreen(20, 200, 20);
const QColor kBlue(20, 20, 230);

// Writes a w x h picture of one colour; the ending picks the encoder.
bool makePicture(ImageKit& kit, const QString& path, const QColor& c, int w = 64, int h = 48)
{
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(c);
    const ImageHandle handle = kit.adopt(img);
    const bool ok = path.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive)
        ? kit.IKBmpFileSave(path, handle)
        : kit.IKJpegFileSave(path, handle, false, 95, 2);
    kit.IKFreeMemory(handle);
    return ok;
}

// The centre colour and size of a JPEG output, decoded by the kit.
struct Decoded {
    QSize size;
    QColor centre;
};
Decoded decode(ImageKit& kit, const QString& path)
{
    Decoded d;
    const ImageHandle h = kit.IKJpegFileLoad(path);
    if (h == 0)
        return d;
    const QImage img = kit.toQImage(h);
    kit.IKFreeMemory(h);
    d.size = img.size();
    d.centre = img.pixelColor(img.width() / 2, img.height() / 2);
    return d;
}

bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 &&
           qAbs(a.blue() - b.blue()) < 40;
}

Settings smallJpegSettings(const QString& in, const QString& out, bool overWrite)
{
    Settings s;
    s.kihon.InportFolder = in;
    s.kihon.ExportFolder = out;
    s.kihon.OverWrite = overWrite ? 1 : 0;
    s.kihon.NewWidth = 32;
    s.kihon.NewHeight = 24;
    s.type.Type = 0;
    s.type.JpegQuality = 95;
    s.backImage.IsSafeZone = 0;
    return s;
}

// The colour a file name stands for in the tests below ("r" red, "g" green, "b" blue).
QColor colourOf(const QString& code)
{
    return code == QLatin1String("r") ? kRed : code == QLatin1String("g") ? kGreen : kBlue;
}

} // namespace

class tst_BatchRun : public QObject {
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
    void sameTitle_data();
    void sameTitle();
    void identicalOutputsForAnyJobs_data();
    void identicalOutputsForAnyJobs();
    void sameSourceAndTarget_data();
    void sameSourceAndTarget();
    void vanishedFileIsSkipped_data();
    void vanishedFileIsSkipped();
    void cancelDuringThirdFileOneWorker();
    void cancelStartsNothingNewWithWorkers();
    void noFiles_data();
    void noFiles();
    void missingTargetFailsEveryFile();
    void oneFileOfImagesPerWorker_data();
    void oneFileOfImagesPerWorker();

private:
    ImageKit m_kit;
};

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

void tst_BatchRun::listOrderAndProgressReports()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString in = dir.filePath("in");
    QVERIFY(QDir().mkpath(in + "/sub.jpg"));  // a folder named like a photo is no source
    for (const char* name : {"c.bmp", "b.jpeg", "a.JPG", "x.png", ".hidden.jpg"}) {
        QFile f(in + "/" + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    QStringList events;
    BatchRun run(smallJpegSettings(in, dir.filePath("out"), false), dir.path(), m_kit);
    run.setJobs(1);
    run.setFileStep([&](const RunSettings&, const QString& name, ImageKit&) {
        events << "step " + name;
        return FileResult{FileOutcome::Converted, {}, {}};
    });
    BatchObserver obs;
    obs.fileStarted = [&](const BatchProgress& p) {
        events << QStringLiteral("start %1/%2 %3 %4 @%5")
                      .arg(p.index).arg(p.total).arg(double(p.barValue)).arg(p.sourceName)
                      .arg(p.position);
    };
    obs.fileFinished = [&](const BatchFileReport& r) {
        events << QStringLiteral("end %1/%2 %3").arg(r.finished).arg(r.total).arg(r.sourceName);
    };
    run.setObserver(obs);
    int opened = 0;
    run.setOpenFolder([&](const QString&) { ++opened; });

    const BatchSummary s = run.run();
    const QStringList expected = {
        "start 1/3 33.3333 a.JPG @1", "step a.JPG", "end 1/3 a.JPG",
        "start 2/3 66.6667 b.jpeg @2", "step b.jpeg", "end 2/3 b.jpeg",
        "start 3/3 100 c.bmp @3", "step c.bmp", "end 3/3 c.bmp",
    };
    QCOMPARE(events, expected);
    QCOMPARE(s.total, 3);
    QCOMPARE(s.converted, 3);
    QVERIFY(!s.noFiles);
    QVERIFY(!s.cancelled);
    QCOMPARE(opened, 1);
}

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
    BatchRun run(smallJpegSettings(dir.path(), dir.path(), false), dir.path(), m_kit);
    run.setJobs(2);
    run.setFileStep([](const RunSettings&, const QString&, ImageKit&) {
        return FileResult{FileOutcome::Converted, {}, {}};
    });
    BatchObserver obs;
    obs.fileStarted = [&](const BatchProgress& p) {
        indices << p.index;
        values << p.barValue;
        names << p.sourceName;
    };
    run.setObserver(obs);
    const BatchSummary s = run.run();
    QCOMPARE(s.converted, 8);
    QCOMPARE(indices, QList<int>({1, 2, 3, 4, 5, 6, 7, 8}));
    QCOMPARE(values, QList<float>({12.5f, 25, 37.5f, 50, 62.5f, 75, 87.5f, 100}));
    names.sort();
    names.removeDuplicates();
    QCOMPARE(names.size(), 8);
}

void tst_BatchRun::runSettingsReadOnce()
{
    QTemporaryDir dir;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    Settings settings = smallJpegSettings(dir.path(), dir.filePath("out"), false);
    settings.frame.Trans = 30;
    settings.backImage.SafeZone = 20;
    BatchRun run(settings, QStringLiteral("/prog"), m_kit);
    run.setJobs(2);
    // The record changes after the run was set up; the run keeps what it was given.
    settings.kihon.NewWidth = 999;

    QMutex m;
    QSet<const RunSettings*> seen;
    QList<int> widths, opacities, safeZones;
    QStringList framePaths;
    run.setFileStep([&](const RunSettings& rs, const QString&, ImageKit&) {
        QMutexLocker l(&m);
        seen.insert(&rs);
        widths << rs.width;
        opacities << rs.opacity;
        safeZones << rs.safeZone;
        framePaths << rs.framePath;
        return FileResult{FileOutcome::Converted, {}, {}};
    });
    run.run();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(widths, QList<int>({32, 32, 32, 32}));
    QCOMPARE(opacities, QList<int>({76, 76, 76, 76}));
    QCOMPARE(safeZones, QList<int>({50, 50, 50, 50}));
    QVERIFY(framePaths.first().startsWith(QLatin1String("/prog/Frame/")));
}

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
    const RunSettings rs = RunSettings::fromSettings(settings, dir.path());
    const SourceFileList list = SourceFileList::buildForFolder(dir.path());
    QStringList got;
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
    QCOMPARE(BatchRun::outputPathOf(rs, QStringLiteral("my.photo.JPG")),
        dir.filePath("out") + "/my" + QString::fromLatin1(outputFormatForType(type)->extension));
}

void tst_BatchRun::sharedOutputsNeverOverlap()
{
    // Many sources meeting in few outputs, on two workers: the steps of one output must never
    // run at the same time, and must run in list order.
    QTemporaryDir dir;
    for (int i = 0; i < 24; ++i) {
        const char* ext[] = { "jpg", "jpeg", "bmp" };
        QFile f(dir.filePath(QStringLiteral("t%1.v%2.%3").arg(i % 4).arg(i).arg(ext[i % 3])));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    BatchRun run(smallJpegSettings(dir.path(), dir.filePath("out"), false), dir.path(), m_kit);
    run.setJobs(2);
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
            if (lastPosition.value(title) > positionOf[name])
                faults << "order " + name;
            inFlight.insert(title);
            lastPosition[title] = positionOf[name];
        }
        QThread::yieldCurrentThread();
        QMutexLocker l(&m);
        inFlight.remove(title);
        return FileResult { FileOutcome::Converted, {}, {} };
    });
    const BatchSummary s = run.run();
    QCOMPARE(s.converted, 24);
    QCOMPARE(faults, QStringList());
}

void tst_BatchRun::sameTitle_data()
{
    // Files are "name=colour"; two sources of one title meet in one output.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("overWrite");
    QTest::addColumn<int>("jobs");
    for (int jobs : { 1, 2 }) {
        for (bool guard : { false, true }) {
            const QByteArray tag
                = QByteArray(guard ? " guard on" : " guard off") + " jobs " + QByteArray::number(jobs);
            QTest::newRow("a.jpg a.bmp" + tag)
                << QStringList { "a.jpg=r", "a.bmp=b", "b.jpg=g", "c.jpg=g", "d.bmp=g" } << guard << jobs;
            QTest::newRow("a.x.jpg a.y.jpg" + tag) << QStringList { "a.x.jpg=r", "a.y.jpg=b", "b.jpg=g",
                "c.jpeg=g", "e.bmp=g" } << guard << jobs;
        }
    }
}

void tst_BatchRun::sameTitle()
{
    QFETCH(QStringList, files);
    QFETCH(bool, overWrite);
    QFETCH(int, jobs);
    QTemporaryDir dir;
    const QString in = dir.filePath("in"), out = dir.filePath("out");
    QVERIFY(QDir().mkpath(in) && QDir().mkpath(out));
    QHash<QString, QColor> colour;
    for (const QString& f : files) {
        const QStringList kv = f.split('=');
        colour[kv[0]] = colourOf(kv[1]);
        QVERIFY(makePicture(m_kit, in + "/" + kv[0], colour[kv[0]]));
    }
    // Which "a" source comes later depends on the file system's order; ask the list.
    const SourceFileList list = SourceFileList::buildForFolder(in);
    QStringList titleA;
    for (int i = 1; i <= list.count(); ++i)
        if (list.at(i).startsWith(QLatin1String("a.")))
            titleA << list.at(i);
    QCOMPARE(titleA.size(), 2);
    const QString winner = overWrite ? titleA.first() : titleA.last();

    BatchRun run(smallJpegSettings(in, out, overWrite), dir.path(), m_kit);
    run.setJobs(jobs);
    const BatchSummary s = run.run();

    QCOMPARE(s.total, files.size());
    QCOMPARE(s.converted, overWrite ? files.size() - 1 : files.size());
    QCOMPARE(s.refusedByGuard, overWrite ? 1 : 0);
    QVERIFY(s.failed.isEmpty());
    const Decoded a = decode(m_kit, out + "/a.jpg");
    QCOMPARE(a.size, QSize(32, 24));
    QVERIFY2(near(a.centre, colour[winner]), qPrintable(winner + " " + a.centre.name()));
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), files.size() - 1);
    QCOMPARE(m_kit.liveCount(), 0);
}

void tst_BatchRun::identicalOutputsForAnyJobs_data()
{
    QTest::addColumn<bool>("overWrite");
    QTest::newRow("guard off") << false;
    QTest::newRow("guard on") << true;
}

void tst_BatchRun::identicalOutputsForAnyJobs()
{
    QFETCH(bool, overWrite);
    QTemporaryDir dir;
    const QString in = dir.filePath("in");
    QVERIFY(QDir().mkpath(in));
    const QStringList names = {"a.jpg", "a.bmp", "a.b.jpeg", "b.jpg", "c.x.jpg", "c.y.jpg",
                               "d.bmp", "e.jpg", "f.jpeg", "F.bmp"};
    const QColor colours[] = {kRed, kGreen, kBlue};
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(makePicture(m_kit, in + "/" + names[i], colours[i % 3], 40 + i, 30 + i));
    QHash<int, QHash<QString, QByteArray>> outputs;
    for (int jobs : {1, 2}) {
        const QString out = dir.filePath(QStringLiteral("out%1").arg(jobs));
        QVERIFY(QDir().mkpath(out));
        // An existing output makes the guard matter.
        QVERIFY(makePicture(m_kit, out + "/e.jpg", Qt::gray, 8, 8));
        BatchRun run(smallJpegSettings(in, out, overWrite), dir.path(), m_kit);
        run.setJobs(jobs);
        run.run();
        for (const QString& f : QDir(out).entryList(QDir::Files)) {
            QFile file(out + "/" + f);
            QVERIFY(file.open(QIODevice::ReadOnly));
            outputs[jobs][f] = file.readAll();
        }
    }
    QCOMPARE(outputs[1].keys().size(), 7);  // a, b, c, d, e, f, F
    QVERIFY(outputs[1] == outputs[2]);
}

void tst_BatchRun::sameSourceAndTarget_data()
{
    QTest::addColumn<bool>("overWrite");
    QTest::addColumn<int>("jobs");
    QTest::newRow("guard off, 1 worker") << false << 1;
    QTest::newRow("guard off, 2 workers") << false << 2;
    QTest::newRow("guard on, 1 worker") << true << 1;
    QTest::newRow("guard on, 2 workers") << true << 2;
}

void tst_BatchRun::sameSourceAndTarget()
{
    QFETCH(bool, overWrite);
    QFETCH(int, jobs);
    QTemporaryDir dir;
    const QString d = dir.path();
    QVERIFY(makePicture(m_kit, d + "/a.jpg", kRed));
    QVERIFY(makePicture(m_kit, d + "/b.jpeg", kGreen));
    QVERIFY(makePicture(m_kit, d + "/c.bmp", kBlue));

    BatchRun run(smallJpegSettings(d, d, overWrite), d, m_kit);
    run.setJobs(jobs);
    const BatchSummary s = run.run();

    // The list was made before anything was written: no output is converted again.
    QCOMPARE(s.total, 3);
    QCOMPARE(s.converted, overWrite ? 2 : 3);
    QCOMPARE(s.refusedByGuard, overWrite ? 1 : 0);
    // a.jpg is its own output name: replaced without the guard, kept as it was with it.
    QCOMPARE(decode(m_kit, d + "/a.jpg").size, overWrite ? QSize(64, 48) : QSize(32, 24));
    QCOMPARE(decode(m_kit, d + "/b.jpg").size, QSize(32, 24));
    QVERIFY(near(decode(m_kit, d + "/b.jpg").centre, kGreen));
    QCOMPARE(decode(m_kit, d + "/c.jpg").size, QSize(32, 24));
    QVERIFY(QFile::exists(d + "/b.jpeg"));
    QVERIFY(QFile::exists(d + "/c.bmp"));
}

void tst_BatchRun::vanishedFileIsSkipped_data()
{
    QTest::addColumn<bool>("duringRun");
    QTest::addColumn<int>("jobs");
    QTest::newRow("deleted while file 1 runs") << true << 1;
    QTest::newRow("deleted after listing, 2 workers") << false << 2;
}

void tst_BatchRun::vanishedFileIsSkipped()
{
    QFETCH(bool, duringRun);
    QFETCH(int, jobs);
    QTemporaryDir dir;
    const QString in = dir.filePath("in"), out = dir.filePath("out");
    QVERIFY(QDir().mkpath(in) && QDir().mkpath(out));
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
        QVERIFY(makePicture(m_kit, in + "/" + n, kGreen));

    BatchRun run(smallJpegSettings(in, out, false), dir.path(), m_kit);
    run.setJobs(jobs);
    QCOMPARE(run.prepare(), 5);
    const QString victim = run.sources().at(3);
    if (!duringRun)
        QVERIFY(QFile::remove(in + "/" + victim));
    const QString first = run.sources().at(1);
    run.setFileStep([&](const RunSettings& rs, const QString& name, ImageKit& kit) {
        if (duringRun && name == first)
            QFile::remove(in + "/" + victim);
        return ConvertFile(rs, name, kit);
    });
    int opened = 0;
    run.setOpenFolder([&](const QString&) { ++opened; });
    const BatchSummary s = run.run();

    QCOMPARE(s.converted, 4);
    QCOMPARE(s.failed.size(), 1);
    QCOMPARE(s.failed.first().sourceName, victim);
    QCOMPARE(s.failed.first().outcome, FileOutcome::Unreadable);
    QVERIFY(!s.failed.first().reason.isEmpty());
    QVERIFY(!s.cancelled);
    QCOMPARE(opened, 1);
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), 4);
}

void tst_BatchRun::cancelDuringThirdFileOneWorker()
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in"), out = dir.filePath("out");
    QVERIFY(QDir().mkpath(in) && QDir().mkpath(out));
    for (int i = 1; i <= 10; ++i)
        QVERIFY(makePicture(m_kit, in + QStringLiteral("/p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), kRed));

    BatchRun run(smallJpegSettings(in, out, false), dir.path(), m_kit);
    run.setJobs(1);
    int stepCalls = 0;
    run.setFileStep([&](const RunSettings& rs, const QString& name, ImageKit& kit) {
        if (++stepCalls == 3)
            run.requestCancel();  // pressed while file 3 is being converted
        return ConvertFile(rs, name, kit);
    });
    int opened = 0;
    run.setOpenFolder([&](const QString&) { ++opened; });
    const BatchSummary s = run.run();

    QVERIFY(s.cancelled);
    QCOMPARE(stepCalls, 3);
    QCOMPARE(s.converted, 3);
    QCOMPARE(opened, 0);
    for (int i = 1; i <= 10; ++i) {
        const QString output = out + "/" + GetFileTitle(run.sources().at(i)) + ".jpg";
        QCOMPARE(QFile::exists(output), i <= 3);
    }
}

void tst_BatchRun::cancelStartsNothingNewWithWorkers()
{
    QTemporaryDir dir;
    for (int i = 1; i <= 10; ++i) {
        QFile f(dir.filePath(QStringLiteral("p%1.jpg").arg(i)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    BatchRun run(smallJpegSettings(dir.path(), dir.path(), false), dir.path(), m_kit);
    run.setJobs(2);
    std::atomic<int> steps{0};
    run.setFileStep([&](const RunSettings&, const QString&, ImageKit&) {
        if (++steps == 3)
            run.requestCancel();
        return FileResult{FileOutcome::Converted, {}, {}};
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
    QCOMPARE(started, startedWhenCancelled);
    QVERIFY(started <= 4);  // the cancelling file and at most one on the other worker
    QCOMPARE(steps.load(), started);
    QCOMPARE(s.converted, started);
    QCOMPARE(opened, 0);
}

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
        for (const char* n : {"x.png", ".hidden.jpg", "y.jpg.txt", "z.tif"}) {
            QFile f(in + "/" + n);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }
    if (kind == QLatin1String("file")) {
        QVERIFY(makePicture(m_kit, dir.filePath("a.jpg"), kRed));
        in = dir.filePath("a.jpg");
    }

    BatchRun run(smallJpegSettings(in, dir.path(), false), dir.path(), m_kit);
    int steps = 0, starts = 0, opened = 0;
    run.setFileStep([&](const RunSettings&, const QString&, ImageKit&) {
        ++steps;
        return FileResult{};
    });
    BatchObserver obs;
    obs.fileStarted = [&](const BatchProgress&) { ++starts; };
    run.setObserver(obs);
    run.setOpenFolder([&](const QString&) { ++opened; });
    const BatchSummary s = run.run();
    QVERIFY(s.noFiles);
    QCOMPARE(s.total, 0);
    QVERIFY(!s.cancelled);
    QCOMPARE(steps + starts + opened, 0);
}

void tst_BatchRun::missingTargetFailsEveryFile()
{
    QTemporaryDir dir;
    for (const char* n : {"a.jpg", "b.jpeg", "c.bmp"})
        QVERIFY(makePicture(m_kit, dir.filePath(n), kRed));
    const QString out = dir.filePath("no/such/folder");
    BatchRun run(smallJpegSettings(dir.path(), out, false), dir.path(), m_kit);
    run.setJobs(2);
    QStringList opened;
    run.setOpenFolder([&](const QString& f) { opened << f; });
    const BatchSummary s = run.run();
    QCOMPARE(s.total, 3);
    QCOMPARE(s.converted, 0);
    QCOMPARE(s.failed.size(), 3);
    QStringList names;
    for (const BatchFailure& f : s.failed) {
        QCOMPARE(f.outcome, FileOutcome::NotWritten);
        QVERIFY(!f.reason.isEmpty());
        names << f.sourceName;
    }
    QCOMPARE(names, QStringList({"a.jpg", "b.jpeg", "c.bmp"}));  // list order, whatever ran first
    QVERIFY(!s.cancelled);
    QCOMPARE(opened, QStringList{out});  // the run still ends by showing that folder
    QVERIFY(!QFileInfo::exists(out));
    QCOMPARE(m_kit.liveCount(), 0);
}

void tst_BatchRun::oneFileOfImagesPerWorker_data()
{
    QTest::addColumn<int>("jobs");
    QTest::newRow("1 worker") << 1;
    QTest::newRow("2 workers") << 2;
}

void tst_BatchRun::oneFileOfImagesPerWorker()
{
    QFETCH(int, jobs);
    QTemporaryDir dir;
    const QString in = dir.filePath("in"), out = dir.filePath("out");
    QVERIFY(QDir().mkpath(in) && QDir().mkpath(out));
    for (int i = 0; i < 12; ++i)
        QVERIFY(makePicture(m_kit, in + QStringLiteral("/p%1.%2").arg(i).arg(i % 3 ? "jpg" : "bmp"),
                            kBlue, 80 + i, 60));
    Settings settings = smallJpegSettings(in, out, false);
    settings.other.IsSharp = 1;  // one more image per file
    settings.type.Type = 5;      // GIF: and the 256-colour copy
    // Per file at most: source, result, sharpened result, 256-colour copy.
    const int perFile = 4;
    std::atomic<int> worst{0};
    BatchRun run(settings, dir.path(), m_kit);
    run.setJobs(jobs);
    run.setFileStep([&](const RunSettings& rs, const QString& name, ImageKit& kit) {
        const int before = kit.liveCount();
        int w = worst.load();
        while (before > w && !worst.compare_exchange_weak(w, before)) {
        }
        return ConvertFile(rs, name, kit);
    });
    const BatchSummary s = run.run();
    QCOMPARE(s.converted, 12);
    // When a file starts, the other workers hold at most the images of one file each.
    QVERIFY2(worst.load() <= (jobs - 1) * perFile, qPrintable(QString::number(worst.load())));
    QCOMPARE(m_kit.liveCount(), 0);
}

QTEST_GUILESS_MAIN(tst_BatchRun)
#include "tst_BatchRun.moc"

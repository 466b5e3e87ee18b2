// The batch run end to end on temporary folders with the real per-file step: the overwrite guard
// and shared titles with one and two workers, vanished files, cancel, missing target, live images.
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

// Each case builds its own temporary source and target folders, runs BatchRun with ConvertFile as
// the per-file step, and checks the BatchSummary counters against what actually lands on disk.
class tst_BatchRunFolders : public QObject
{
    Q_OBJECT

private slots:
    void sameTitle_data();
    void sameTitle();
    void identicalOutputsForAnyJobs_data();
    void identicalOutputsForAnyJobs();
    void sameSourceAndTarget_data();
    void sameSourceAndTarget();
    void vanishedFileIsSkipped_data();
    void vanishedFileIsSkipped();
    void cancelDuringThirdFileOneWorker();
    void missingTargetFailsEveryFile();
    void oneFileOfImagesPerWorker_data();
    void oneFileOfImagesPerWorker();

private:
    // One kit makes the fixture pictures and serves every BatchRun, so liveCount() after a run
    // shows whether every image the run took was released.
    ImageKit m_kit;
};

void tst_BatchRunFolders::sameTitle_data()
{
    // Files are "name=colour"; two sources of one title meet in one output.
    QTest::addColumn<QStringList>("files");
    // overWrite true is the guard on: a second source of one title is refused, not written over
    // the first.
    QTest::addColumn<bool>("overWrite");
    QTest::addColumn<int>("jobs");
    // Each file set gives four rows, jobs 1 and 2 crossed with the guard off and on; the tag keeps
    // the row names unique.
    for (int jobs : { 1, 2 }) {
        for (bool guard : { false, true }) {
            const QByteArray tag
                = QByteArray(guard ? " guard on" : " guard off") + " jobs " + QByteArray::number(jobs);
            // Both lists hold exactly two sources whose names start with "a.". The test expects
            // both to write out/a.jpg, so the title is taken up to the first dot and a.x.jpg and
            // a.y.jpg meet as well.
            QTest::newRow("a.jpg a.bmp" + tag)
                << QStringList { "a.jpg=r", "a.bmp=b", "b.jpg=g", "c.jpg=g", "d.bmp=g" } << guard << jobs;
            QTest::newRow("a.x.jpg a.y.jpg" + tag) << QStringList { "a.x.jpg=r", "a.y.jpg=b", "b.jpg=g",
                "c.jpeg=g", "e.bmp=g" } << guard << jobs;
        }
    }
}

void tst_BatchRunFolders::sameTitle()
{
    QFETCH(QStringList, files);
    QFETCH(bool, overWrite);
    QFETCH(int, jobs);
    // The temporary folder and everything in it is removed when the case returns.
    QTemporaryDir dir;
    const QString in = dir.filePath("in"), out = dir.filePath("out");
    QVERIFY(QDir().mkpath(in) && QDir().mkpath(out));
    QHash<QString, QColor> colour;
    for (const QString& f : files) {
        // "a.jpg=r" splits into the file name and a colour key, and colourOf turns the key into
        // the QColor the picture is filled with.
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
    // With the guard on, the first listed "a" source writes a.jpg and the second is refused, so
    // the first colour survives. With the guard off, the later one overwrites it.
    const QString winner = overWrite ? titleA.first() : titleA.last();

    // The program folder is the temporary root. The test expects every converted output to be 32 x
    // 24.
    BatchRun run(runSettingsFromRecord(smallJpegSettings(in, out, overWrite), dir.path()), m_kit);
    run.setJobs(jobs);
    const BatchSummary s = run.run();

    QCOMPARE(s.total, files.size());
    // Five sources: with the guard on, 4 are converted and 1 is refused. With it off, all 5 are
    // converted and a.jpg is written twice.
    QCOMPARE(s.converted, overWrite ? files.size() - 1 : files.size());
    QCOMPARE(s.refusedByGuard, overWrite ? 1 : 0);
    QVERIFY(s.failed.isEmpty());
    const Decoded a = decode(m_kit, out + "/a.jpg");
    QCOMPARE(a.size, QSize(32, 24));
    QVERIFY2(near(a.centre, colour[winner]), qPrintable(winner + " " + a.centre.name()));
    // Five sources share four titles, so exactly four files are left.
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), files.size() - 1);
    QCOMPARE(m_kit.liveCount(), 0);
}

void tst_BatchRunFolders::identicalOutputsForAnyJobs_data()
{
    QTest::addColumn<bool>("overWrite");
    QTest::newRow("guard off") << false;
    QTest::newRow("guard on") << true;
}

void tst_BatchRunFolders::identicalOutputsForAnyJobs()
{
    QFETCH(bool, overWrite);
    QTemporaryDir dir;
    const QString in = dir.filePath("in");
    QVERIFY(QDir().mkpath(in));
    const QStringList names = { "a.jpg", "a.bmp", "a.b.jpeg", "b.jpg", "c.x.jpg", "c.y.jpg", "d.bmp", "e.jpg",
        "f.jpeg", "F.bmp" };
    // Each source gets its own size (40 + i by 30 + i) and a rotating colour, so comparing bytes
    // catches any output built from the wrong source.
    const QColor colours[] = { kRed, kGreen, kBlue };
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(makePicture(m_kit, in + "/" + names[i], colours[i % 3], 40 + i, 30 + i));
    QHash<int, QHash<QString, QByteArray>> outputs;
    // The same inputs are converted twice, into out1 and out2, with one and then two workers.
    for (int jobs : { 1, 2 }) {
        const QString out = dir.filePath(QStringLiteral("out%1").arg(jobs));
        QVERIFY(QDir().mkpath(out));
        // An existing output makes the guard matter.
        QVERIFY(makePicture(m_kit, out + "/e.jpg", Qt::gray, 8, 8));
        BatchRun run(runSettingsFromRecord(smallJpegSettings(in, out, overWrite), dir.path()), m_kit);
        run.setJobs(jobs);
        // The summary is ignored here; only the folder contents are compared.
        run.run();
        for (const QString& f : QDir(out).entryList(QDir::Files)) {
            QFile file(out + "/" + f);
            QVERIFY(file.open(QIODevice::ReadOnly));
            outputs[jobs][f] = file.readAll();
        }
    }
    QCOMPARE(outputs[1].keys().size(), 7); // a, b, c, d, e, f, F
    // Equal hashes mean the same names with the same bytes, so with two workers the winner of a
    // shared title does not depend on which worker finished first.
    QVERIFY(outputs[1] == outputs[2]);
}

void tst_BatchRunFolders::sameSourceAndTarget_data()
{
    QTest::addColumn<bool>("overWrite");
    QTest::addColumn<int>("jobs");
    QTest::newRow("guard off, 1 worker") << false << 1;
    QTest::newRow("guard off, 2 workers") << false << 2;
    QTest::newRow("guard on, 1 worker") << true << 1;
    QTest::newRow("guard on, 2 workers") << true << 2;
}

void tst_BatchRunFolders::sameSourceAndTarget()
{
    QFETCH(bool, overWrite);
    QFETCH(int, jobs);
    QTemporaryDir dir;
    const QString d = dir.path();
    QVERIFY(makePicture(m_kit, d + "/a.jpg", kRed));
    QVERIFY(makePicture(m_kit, d + "/b.jpeg", kGreen));
    QVERIFY(makePicture(m_kit, d + "/c.bmp", kBlue));

    // Source, target and program folder are all the same directory.
    BatchRun run(runSettingsFromRecord(smallJpegSettings(d, d, overWrite), d), m_kit);
    run.setJobs(jobs);
    const BatchSummary s = run.run();

    // The list was made before anything was written: no output is converted again.
    QCOMPARE(s.total, 3);
    QCOMPARE(s.converted, 2);
    QCOMPARE(s.refusedByGuard, overWrite ? 1 : 0);
    // a.jpg is its own output name: kept as it was, refused by the guard or, without it, failed
    // (the window and the command line do not even start such a run).
    QCOMPARE(s.failed.size(), overWrite ? 0 : 1);
    // a.jpg keeps its source size instead of the 32 x 24 of a converted output, so it was not
    // rewritten.
    QCOMPARE(decode(m_kit, d + "/a.jpg").size, QSize(64, 48));
    QCOMPARE(decode(m_kit, d + "/b.jpg").size, QSize(32, 24));
    QVERIFY(near(decode(m_kit, d + "/b.jpg").centre, kGreen));
    QCOMPARE(decode(m_kit, d + "/c.jpg").size, QSize(32, 24));
    // Converting never removes a source.
    QVERIFY(QFile::exists(d + "/b.jpeg"));
    QVERIFY(QFile::exists(d + "/c.bmp"));
}

void tst_BatchRunFolders::vanishedFileIsSkipped_data()
{
    QTest::addColumn<bool>("duringRun");
    QTest::addColumn<int>("jobs");
    QTest::newRow("deleted while file 1 runs") << true << 1;
    QTest::newRow("deleted after listing, 2 workers") << false << 2;
}

void tst_BatchRunFolders::vanishedFileIsSkipped()
{
    QFETCH(bool, duringRun);
    QFETCH(int, jobs);
    QTemporaryDir dir;
    const QString in = dir.filePath("in"), out = dir.filePath("out");
    QVERIFY(QDir().mkpath(in) && QDir().mkpath(out));
    for (const char* n : { "a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg" })
        QVERIFY(makePicture(m_kit, in + "/" + n, kGreen));

    BatchRun run(runSettingsFromRecord(smallJpegSettings(in, out, false), dir.path()), m_kit);
    run.setJobs(jobs);
    // prepare() lists the sources without converting anything, so the test can pick names from the
    // list before run().
    QCOMPARE(run.prepare(), 5);
    // The third listed file is the one that vanishes; the list still names it.
    const QString victim = run.sources().at(3);
    if (!duringRun)
        QVERIFY(QFile::remove(in + "/" + victim));
    const QString first = run.sources().at(1);
    // The wrapper still converts through ConvertFile. With one worker, the file is deleted while
    // the first file runs, before the victim's turn comes.
    run.setFileStep([&](const RunSettings& rs, const QString& name, ImageKit& kit) {
        if (duringRun && name == first)
            QFile::remove(in + "/" + victim);
        return ConvertFile(rs, name, kit);
    });
    int opened = 0;
    // A run that is not cancelled opens the target folder once, even when a file failed.
    run.setOpenFolder([&](const QString&) { ++opened; });
    const BatchSummary s = run.run();

    QCOMPARE(s.converted, 4);
    QCOMPARE(s.failed.size(), 1);
    QCOMPARE(s.failed.first().sourceName, victim);
    // A file that vanished after listing counts as Unreadable, with a non-empty reason.
    QCOMPARE(s.failed.first().outcome, FileOutcome::Unreadable);
    QVERIFY(!s.failed.first().reason.isEmpty());
    QVERIFY(!s.cancelled);
    QCOMPARE(opened, 1);
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), 4);
}

void tst_BatchRunFolders::cancelDuringThirdFileOneWorker()
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in"), out = dir.filePath("out");
    QVERIFY(QDir().mkpath(in) && QDir().mkpath(out));
    for (int i = 1; i <= 10; ++i)
        QVERIFY(makePicture(m_kit, in + QStringLiteral("/p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), kRed));

    BatchRun run(runSettingsFromRecord(smallJpegSettings(in, out, false), dir.path()), m_kit);
    run.setJobs(1);
    int stepCalls = 0;
    run.setFileStep([&](const RunSettings& rs, const QString& name, ImageKit& kit) {
        // The cancel request comes from inside the third step. That file still finishes, and no
        // fourth step starts.
        if (++stepCalls == 3)
            run.requestCancel(); // pressed while file 3 is being converted
        return ConvertFile(rs, name, kit);
    });
    int opened = 0;
    run.setOpenFolder([&](const QString&) { ++opened; });
    const BatchSummary s = run.run();

    QVERIFY(s.cancelled);
    QCOMPARE(stepCalls, 3);
    QCOMPARE(s.converted, 3);
    // A cancelled run does not open the target folder.
    QCOMPARE(opened, 0);
    for (int i = 1; i <= 10; ++i) {
        // Outputs are named title + ".jpg". Only the first three listed sources may have one.
        const QString output = out + "/" + GetFileTitle(run.sources().at(i)) + ".jpg";
        QCOMPARE(QFile::exists(output), i <= 3);
    }
}

void tst_BatchRunFolders::missingTargetFailsEveryFile()
{
    QTemporaryDir dir;
    for (const char* n : { "a.jpg", "b.jpeg", "c.bmp" })
        QVERIFY(makePicture(m_kit, dir.filePath(n), kRed));
    // Neither this folder nor its parents exist, and the run must not create them.
    const QString out = dir.filePath("no/such/folder");
    BatchRun run(runSettingsFromRecord(smallJpegSettings(dir.path(), out, false), dir.path()), m_kit);
    run.setJobs(2);
    QStringList opened;
    run.setOpenFolder([&](const QString& f) { opened << f; });
    const BatchSummary s = run.run();
    QCOMPARE(s.total, 3);
    QCOMPARE(s.converted, 0);
    QCOMPARE(s.failed.size(), 3);
    QStringList names;
    for (const BatchFailure& f : s.failed) {
        // Every file fails at the write, each with its own reason.
        QCOMPARE(f.outcome, FileOutcome::NotWritten);
        QVERIFY(!f.reason.isEmpty());
        names << f.sourceName;
    }
    QCOMPARE(names, QStringList({ "a.jpg", "b.jpeg", "c.bmp" })); // list order, whatever ran first
    QVERIFY(!s.cancelled);
    QCOMPARE(opened, QStringList { out }); // the run still ends by showing that folder
    QVERIFY(!QFileInfo::exists(out));
    QCOMPARE(m_kit.liveCount(), 0);
}

void tst_BatchRunFolders::oneFileOfImagesPerWorker_data()
{
    QTest::addColumn<int>("jobs");
    QTest::newRow("1 worker") << 1;
    QTest::newRow("2 workers") << 2;
}

void tst_BatchRunFolders::oneFileOfImagesPerWorker()
{
    QFETCH(int, jobs);
    QTemporaryDir dir;
    const QString in = dir.filePath("in"), out = dir.filePath("out");
    QVERIFY(QDir().mkpath(in) && QDir().mkpath(out));
    // i % 3 == 0 gives .bmp (p0, p3, p6, p9) and the rest .jpg, with widths 80 to 91.
    for (int i = 0; i < 12; ++i)
        QVERIFY(makePicture(
            m_kit, in + QStringLiteral("/p%1.%2").arg(i).arg(i % 3 ? "jpg" : "bmp"), kBlue, 80 + i, 60));
    Settings settings = smallJpegSettings(in, out, false);
    // IsSharp and IsHokan are int fields; 1 switches the option on.
    settings.other.IsSharp = 1; // one more image per file
    settings.type.Type = 5; // GIF: and the 256-colour copy
    // Per file at most: source, result, sharpened result, 256-colour copy.
    const int perFile = 4;
    // worst holds the highest live image count that any step saw when it began.
    std::atomic<int> worst { 0 };
    BatchRun run(runSettingsFromRecord(settings, dir.path()), m_kit);
    run.setJobs(jobs);
    run.setFileStep([&](const RunSettings& rs, const QString& name, ImageKit& kit) {
        const int before = kit.liveCount();
        int w = worst.load();
        // On failure, compare_exchange_weak loads the current value into w, so the loop ends once
        // worst is at least before. For example, with worst 2 and before 4, the loop stores 4;
        // with worst 4 and before 3, it stores nothing.
        while (before > w && !worst.compare_exchange_weak(w, before)) { }
        return ConvertFile(rs, name, kit);
    });
    const BatchSummary s = run.run();
    QCOMPARE(s.converted, 12);
    // When a file starts, the other workers hold at most the images of one file each.
    QVERIFY2(worst.load() <= (jobs - 1) * perFile, qPrintable(QString::number(worst.load())));
    QCOMPARE(m_kit.liveCount(), 0);
}

QTEST_GUILESS_MAIN(tst_BatchRunFolders)
#include "tst_BatchRunFolders.moc"

// The run's plan: originals are never replaced, the dry run's list is what the run writes,
// clashes are decided in list order whatever the number of workers, and shooting dates are
// wall-clock times.
#include "BatchRunFixtures.h"
#include "common/DateFormat.h"
#include "engine/BatchRun.h"
#include "engine/OutputName.h"
#include "engine/RunPlan.h"
#include "runsetup/RunSettingsFromRecord.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace BatchRunFixtures;

namespace
{

// Reads the whole file; a missing or unreadable file gives an empty array, so callers compare it
// like an empty file instead of stopping.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below root, relative, with its bytes.
QMap<QString, QByteArray> filesBelow(const QString& root)
{
    // Keys are paths relative to root, so the maps taken before and after a run, or from different
    // output folders, compare by name; QMap keeps them sorted, so keys() gives the same order
    // every time.
    QMap<QString, QByteArray> files;
    // QDir::Hidden makes dot files such as .z.jpg count; folders are never entries, so a folder
    // named x.jpg shows only through the files inside it.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(root).relativeFilePath(path), bytesOf(path));
    }
    return files;
}

// A 40×30 picture of one colour; the parent folders are made first so callers can name files in
// subfolders that do not exist yet, and && skips the save when mkpath fails.
bool makePng(const QString& path, const QColor& c)
{
    QImage img(40, 30, QImage::Format_RGB888);
    img.fill(c);
    return QDir().mkpath(QFileInfo(path).path()) && img.save(path, "PNG");
}

// Same folder making as makePng, then makePicture writes the file; callers pass .jpg, .jpeg and
// .bmp names through it.
bool makeJpeg(ImageKit& kit, const QString& path, const QColor& c = kRed)
{
    return QDir().mkpath(QFileInfo(path).path()) && makePicture(kit, path, c);
}

// A tree run of every source kind into JPEG.
Settings treeSettingsFor(const QString& in, const QString& out)
{
    // Starts from the flat settings with false as the third argument; only Subfolders and
    // ModernSources are changed.
    Settings s = smallJpegSettings(in, out, false);
    s.mivora.Subfolders = 1;
    s.mivora.ModernSources = 1;
    return s;
}

} // namespace

class tst_RunPlan : public QObject
{
    Q_OBJECT

private slots:
    void outputsNeverReplaceSources_data();
    void outputsNeverReplaceSources();
    void convertFileKeepsItsOwnSource();
    void dryRunListIsWhatTheRunWrites_data();
    void dryRunListIsWhatTheRunWrites();
    void fileBeatsFolderWhateverTheJobs();
    void missingTargetIsFoundOnce();
    void undecodableNamesFailByName();
    void shootingDateIsWallClock_data();
    void shootingDateIsWallClock();

private:
    // One kit shared by every slot, handed to each BatchRun, ConvertFile call and fixture helper.
    ImageKit m_kit;
};

void tst_RunPlan::outputsNeverReplaceSources_data()
{
    // layout picks how the target folder reaches src; stopped says whether preflight must report a
    // problem naming a.jpg.
    QTest::addColumn<QString>("layout"); // how the target is reached
    QTest::addColumn<bool>("tree");
    QTest::addColumn<int>("overWrite");
    QTest::addColumn<int>("addNumber");
    QTest::addColumn<QString>("sources");
    QTest::addColumn<bool>("stopped");
    // Only rows where a source would be its own output, with OverWrite and AddNumber both 0,
    // expect a stop; in the bmp row a.bmp's output a.jpg is not a source, because the jpg source
    // is a.jpeg.
    const QString both = "a.jpg b.bmp"; // a.jpg's output is a.jpg itself; b.bmp's is new
    QTest::newRow("same folder") << "same" << false << 0 << 0 << both << true;
    QTest::newRow("same folder, other spelling") << "dots" << false << 0 << 0 << both << true;
    QTest::newRow("through a link to it") << "link" << false << 0 << 0 << both << true;
    QTest::newRow("tree into its own top") << "same" << true << 0 << 0 << both << true;
    QTest::newRow("a bmp meets a jpg source") << "same" << false << 0 << 0 << "a.jpeg a.bmp" << false;
    QTest::newRow("guard refuses instead") << "same" << false << 1 << 0 << both << false;
    QTest::newRow("numbering passes over") << "same" << false << 0 << 1 << both << false;
    QTest::newRow("png to jpeg beside it") << "same" << false << 0 << 0 << "x.png y.png" << false;
    QTest::newRow("other folder") << "other" << false << 0 << 0 << both << false;
}

void tst_RunPlan::outputsNeverReplaceSources()
{
    QFETCH(QString, layout);
    QFETCH(bool, tree);
    QFETCH(int, overWrite);
    QFETCH(int, addNumber);
    QFETCH(QString, sources);
    QFETCH(bool, stopped);
    QTemporaryDir dir;
    const QString src = dir.filePath("src");
    // In a tree run the sources sit one level down, so with the "same" layout the output for
    // src/2024/a.jpg lands on src/2024/a.jpg itself.
    const QString sub = tree ? src + "/2024" : src;
    for (const QString& n : sources.split(' '))
        QVERIFY(n.endsWith(".png") ? makePng(sub + '/' + n, kGreen) : makeJpeg(m_kit, sub + '/' + n));
    QString target = src;
    // The same folder spelt through .. and a trailing ., so the plan must resolve paths rather
    // than compare strings.
    if (layout == "dots")
        target = src + "/../src/.";
    if (layout == "link") {
        target = dir.filePath("link");
        // A link at dir/link pointing at src: the target looks like another folder but is the same
        // one.
        QVERIFY(QFile::link(src, target));
    }
    if (layout == "other") {
        target = dir.filePath("out");
        QVERIFY(QDir().mkpath(target));
    }
    // Taken before any run so every original's bytes can be checked afterwards.
    const QMap<QString, QByteArray> before = filesBelow(src);

    Settings s = tree ? treeSettingsFor(src, target) : smallJpegSettings(src, target, false);
    s.kihon.OverWrite = overWrite;
    // treeSettingsFor already sets this; set again so flat rows read the same sources.
    s.mivora.ModernSources = 1;
    s.mivora.AddNumber = addNumber;
    BatchRun run(runSettingsFromRecord(s, QString()), m_kit);
    const QString problem = run.preflight();
    // An empty string means nothing stops the run; any text is the problem to show.
    QCOMPARE(!problem.isEmpty(), stopped);
    if (stopped)
        QVERIFY2(problem.contains("a.jpg"), qPrintable(problem));

    // Run anyway, as a caller that skipped the check would: not one original changes.
    run.setJobs(2);
    const BatchSummary summary = run.run();
    const QMap<QString, QByteArray> after = filesBelow(src);
    // Only files present before are checked: new outputs such as b.jpg may appear beside them.
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
    if (stopped) {
        // In every stopped row only a.jpg clashes, so exactly one file fails and its reason names
        // it.
        QCOMPARE(summary.converted, 1); // b.bmp into a new b.jpg
        QCOMPARE(summary.failed.size(), 1);
        QVERIFY(summary.failed.first().reason.contains("a.jpg"));
    } else {
        QCOMPARE(summary.failed.size(), 0);
    }
}

void tst_RunPlan::convertFileKeepsItsOwnSource()
{
    // Without a run's plan (the preview, a caller of its own), a file still never replaces
    // itself, also when the folder is spelt otherwise.
    QTemporaryDir dir;
    QVERIFY(makeJpeg(m_kit, dir.filePath("a.jpg")));
    const QByteArray original = bytesOf(dir.filePath("a.jpg"));
    const RunSettings rs
        = runSettingsFromRecord(smallJpegSettings(dir.path(), dir.path() + "/./", false), QString());
    // ConvertFile is called directly, so no BatchRun plan is built; the target is the source
    // folder with a trailing /./ added.
    const FileResult r = ConvertFile(rs, "a.jpg", m_kit);
    // Refused without writing, with a reason, and the original's bytes untouched.
    QCOMPARE(r.outcome, FileOutcome::NotWritten);
    QVERIFY(!r.reason.isEmpty());
    QCOMPARE(bytesOf(dir.filePath("a.jpg")), original);
}

void tst_RunPlan::dryRunListIsWhatTheRunWrites_data()
{
    QTest::addColumn<int>("overWrite");
    QTest::addColumn<int>("addNumber");
    QTest::addColumn<QString>("pattern");
    // "{title}" keeps source titles so a.jpg, a.bmp and a_2.jpg meet and q.jpg, Q.jpg differ only
    // by case; the other patterns rename every output.
    QTest::newRow("replacing") << 0 << 0 << "{title}";
    QTest::newRow("guard") << 1 << 0 << "{title}";
    QTest::newRow("add a number") << 0 << 1 << "{title}";
    QTest::newRow("add a number, counter") << 0 << 1 << "p{counter:2}";
    QTest::newRow("add a number, no folder") << 0 << 1 << "{title}x";
}

void tst_RunPlan::dryRunListIsWhatTheRunWrites()
{
    QFETCH(int, overWrite);
    QFETCH(int, addNumber);
    QFETCH(QString, pattern);
    // Titles that meet (a.jpg, a.bmp, a_2.jpg), names apart only by case, outputs already there
    // (a file, a hidden file, a folder named like an output), and a subfolder.
    QTemporaryDir dir;
    const QString src = dir.filePath("src"), out = dir.filePath("out");
    for (const char* n : { "a.jpg", "a_2.jpg", "q.jpg", "Q.jpg", "k/a.jpg", "k/m.jpg", "z.jpg" })
        QVERIFY(makeJpeg(m_kit, src + '/' + n));
    QVERIFY(makePicture(m_kit, src + "/a.bmp", kBlue));
    QVERIFY(makePicture(m_kit, src + "/k/a.bmp", kBlue));
    // A folder standing exactly where k/m.jpg's output would go.
    QVERIFY(QDir().mkpath(out + "/k/m.jpg"));
    // The temporary QFile opens for writing, which creates an empty file, and closes when the
    // statement ends: one existing output and one hidden one.
    QFile(out + "/a.jpg").open(QIODevice::WriteOnly);
    QFile(out + "/.z.jpg").open(QIODevice::WriteOnly);

    Settings s = smallJpegSettings(src, out, overWrite == 1);
    s.mivora.Subfolders = 1;
    s.mivora.AddNumber = addNumber;
    s.mivora.NamePattern = pattern;
    QStringList planned;
    int writes = 0, refused = 0, clashes = 0;
    {
        BatchRun dry(runSettingsFromRecord(s, QString()), m_kit);
        QCOMPARE(dry.preflight(), QString());
        for (const PlannedFile& f : dry.plan().files) {
            // A file marked ReplacedByLater is still written, then written over by a later one, so
            // its path can appear twice; removeDuplicates below folds it.
            if (f.action == PlannedAction::Write || f.action == PlannedAction::ReplacedByLater)
                planned << QDir(out).relativeFilePath(f.outputPath);
            // A bool adds as 0 or 1, so each file counts toward at most one total.
            writes += f.action == PlannedAction::Write || f.action == PlannedAction::ReplacedByLater;
            refused += f.action == PlannedAction::RefusedByGuard;
            clashes += f.action == PlannedAction::Clash;
        }
    }
    const QMap<QString, QByteArray> before = filesBelow(out);
    BatchRun run(runSettingsFromRecord(s, QString()), m_kit);
    // Three workers, while the plan was made once in list order; the counts and files must still
    // match.
    run.setJobs(3);
    const BatchSummary summary = run.run();
    QCOMPARE(summary.converted, writes);
    QCOMPARE(summary.refusedByGuard, refused);
    // Each Clash in the plan must turn up as one failure in the summary.
    QCOMPARE(int(summary.failed.size()), clashes);

    // Written: the files that were not there or changed.
    const QMap<QString, QByteArray> after = filesBelow(out);
    QStringList written;
    for (auto it = after.constBegin(); it != after.constEnd(); ++it)
        if (before.value(it.key()) != it.value() || !before.contains(it.key()))
            written << it.key();
    // QMap iteration already gives written in sorted key order, so planned is sorted the same way
    // before the lists are compared.
    planned.removeDuplicates();
    planned.sort();
    QCOMPARE(written, planned);
    // With "{title}", q.jpg and Q.jpg must stay two separate outputs.
    QVERIFY(after.contains("q.jpg") || pattern != "{title}");
    QVERIFY(after.contains("Q.jpg") || pattern != "{title}");
}

void tst_RunPlan::fileBeatsFolderWhateverTheJobs()
{
    // x.png's output is x.jpg, a folder x.jpg/ holds photos whose outputs need a folder of that
    // name: the one earlier in the list (the file, listed before subfolders) wins every time.
    QTemporaryDir dir;
    const QString src = dir.filePath("src");
    QVERIFY(makePng(src + "/x.png", kGreen));
    QVERIFY(makeJpeg(m_kit, src + "/x.jpg/a.jpg"));
    QVERIFY(makeJpeg(m_kit, src + "/x.jpg/b.jpg"));
    QVERIFY(makePng(src + "/y/x.png", kGreen));
    QVERIFY(makeJpeg(m_kit, src + "/y/x.jpg/c.jpg"));
    QList<QStringList> outcomes;
    // Worker counts repeat and alternate so an order that depends on scheduling would show as a
    // different result in one of the six runs.
    for (int jobs : { 1, 4, 1, 4, 2, 4 }) {
        // Each run writes into its own folder, out0 to out5, numbered by how many runs came
        // before.
        const QString out = dir.filePath(QStringLiteral("out%1").arg(outcomes.size()));
        QVERIFY(QDir().mkpath(out));
        Settings s = treeSettingsFor(src, out);
        BatchRun run(runSettingsFromRecord(s, QString()), m_kit);
        run.setJobs(jobs);
        const BatchSummary summary = run.run();
        QStringList failed;
        for (const BatchFailure& f : summary.failed)
            failed << f.sourceName;
        // Failures come in list order: the photos inside both x.jpg folders, while the files x.jpg
        // win at both levels.
        QCOMPARE(failed, (QStringList { "x.jpg/a.jpg", "x.jpg/b.jpg", "y/x.jpg/c.jpg" }));
        QVERIFY(summary.failed.first().reason.contains("x.jpg"));
        QVERIFY(QFileInfo(out + "/x.jpg").isFile());
        QVERIFY(QFileInfo(out + "/y/x.jpg").isFile());
        outcomes << filesBelow(out).keys();
    }
    for (const QStringList& o : outcomes)
        QCOMPARE(o, outcomes.first());
}

void tst_RunPlan::missingTargetIsFoundOnce()
{
    QTemporaryDir dir;
    for (const char* n : { "a.jpg", "b.jpg", "c.jpg" })
        QVERIFY(makeJpeg(m_kit, dir.filePath(n)));
    BatchRun run(
        runSettingsFromRecord(smallJpegSettings(dir.path(), dir.filePath("nowhere"), false), QString()),
        m_kit);
    const QString problem = run.preflight();
    // The missing folder is shown with the system's separators.
    QVERIFY(problem.contains(QDir::toNativeSeparators(dir.filePath("nowhere"))));
    // The whole message equals the single no-target text, so three sources give one report, not
    // one per file.
    QCOMPARE(problem, BatchNoTargetText(dir.filePath("nowhere")));
}

void tst_RunPlan::undecodableNamesFailByName()
{
#ifdef Q_OS_UNIX
    // A photo and a folder named in Shift-JIS bytes beside a plain photo: each is named in the
    // summary, escaped, and counted as failed; nothing vanishes.
    QTemporaryDir dir;
    const QString src = dir.filePath("src"), out = dir.filePath("out");
    QVERIFY(makeJpeg(m_kit, src + "/ok.jpg"));
    QVERIFY(QDir().mkpath(out));
    const QByteArray photo = bytesOf(src + "/ok.jpg");
    // The folder's bytes in the local 8-bit encoding, so raw bytes can be appended to build names
    // that QString never saw.
    const QByteArray base = QFile::encodeName(src) + '/';
    // The photo's bytes are a copy of ok.jpg, so only the name can make it fail.
    FILE* f = std::fopen((base + "\x83J\x83\x81\x83\x89.jpg").constData(), "wb");
    QVERIFY(f);
    std::fwrite(photo.constData(), 1, size_t(photo.size()), f);
    std::fclose(f);
    // mkdir returns 0 on success; 0700 limits the folder to its owner.
    QCOMPARE(::mkdir((base + "\x8e\xca\x90^").constData(), 0700), 0);
    f = std::fopen((base + "\x8e\xca\x90^/in.jpg").constData(), "wb");
    QVERIFY(f);
    std::fwrite(photo.constData(), 1, size_t(photo.size()), f);
    std::fclose(f);

    // Flat run: ok.jpg and the raw-named photo, 2 files; tree run: also in.jpg inside the
    // raw-named folder, 3 files.
    for (bool tree : { false, true }) {
        Settings s = smallJpegSettings(src, out, false);
        s.mivora.Subfolders = tree ? 1 : 0;
        BatchRun run(runSettingsFromRecord(s, QString()), m_kit);
        QCOMPARE(run.prepare(), tree ? 3 : 2);
        const BatchSummary summary = run.run();
        // Every listed file is counted, so none vanishes from the total.
        QCOMPARE(summary.total, tree ? 3 : 2);
        QCOMPARE(summary.converted, 1);
        QStringList failed;
        for (const BatchFailure& b : summary.failed) {
            failed << b.sourceName;
            QVERIFY(!b.reason.isEmpty());
        }
        QStringList expected { "\\x83J\\x83\\x81\\x83\\x89.jpg" };
        // In the tree run the folder is reported by its own escaped name, not as in.jpg.
        if (tree)
            expected << u"\\x8eʐ^"_qs;
        QCOMPARE(failed, expected);
    }
#else
    QSKIP("names are UTF-16 on this system");
#endif
}

void tst_RunPlan::shootingDateIsWallClock_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QByteArray>("exif");
    QTest::addColumn<QString>("name");
    // Spring forward: 02:30 never happened on that night's clocks; fall back: 01:30 happened twice.
    QTest::newRow("gap") << QByteArray("America/New_York") << QByteArray("2023:03:12 02:30:00")
                         << "20230312_0230";
    QTest::newRow("overlap") << QByteArray("America/New_York") << QByteArray("2023:11:05 01:30:00")
                             << "20231105_0130";
    QTest::newRow("gap, Europe") << QByteArray("Europe/Berlin") << QByteArray("2024:03:31 02:15:00")
                                 << "20240331_0215";
    QTest::newRow("plain") << QByteArray("Asia/Tokyo") << QByteArray("2024:07:01 12:00:00")
                           << "20240701_1200";
}

void tst_RunPlan::shootingDateIsWallClock()
{
    QFETCH(QByteArray, zone);
    QFETCH(QByteArray, exif);
    QFETCH(QString, name);
    // A camera photo whose EXIF dates are rewritten in place (same length).
    QTemporaryDir dir;
    // Dates are replaced by equal-length text, 19 characters each, e.g. "2008:05:30 15:56:01" and
    // "2023:03:12 02:30:00", so no EXIF offset moves.
    QByteArray photo = bytesOf(QStringLiteral(MIVORA_FIXTURES "/photos/Canon_40D.jpg"));
    // Checked first, so a fixture without this date fails here rather than silently keeping the
    // old date.
    QVERIFY(photo.contains("2008:05:30 15:56:01"));
    photo.replace("2008:05:30 15:56:01", exif);
    QFile f(dir.filePath("p.jpg"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(photo);
    f.close();

    // qgetenv returns a null array when TZ was unset, which the restore below tells apart from an
    // empty value.
    const QByteArray oldZone = qgetenv("TZ");
    qputenv("TZ", zone);
    // tzset makes the C library reread TZ so local-time conversions use the row's zone.
    tzset();
    const QDateTime shot = ShootingDate(m_kit, dir.filePath("p.jpg"));
    Settings s = smallJpegSettings(dir.path(), dir.path(), false);
    s.mivora.NamePattern = "{date:yyyymmdd_hhnn}";
    BatchRun run(runSettingsFromRecord(s, QString()), m_kit);
    // value(0) gives an empty PlannedFile if the plan is empty, so the check below fails instead
    // of crashing.
    const QString planned = run.plan().files.value(0).outputPath;
    // TZ is restored before any QCOMPARE, because a failing compare returns from the slot and
    // would leave the zone set for later tests.
    if (oldZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldZone);
    tzset();
    // The gap row must give 20230312_0230: the hour the camera wrote is kept, even though that
    // night's clocks never showed it.
    QCOMPARE(FormatDate("yyyymmdd_hhnn", shot), name);
    // The planned output name follows the same date, so plan and reading agree.
    QCOMPARE(QFileInfo(planned).fileName(), name + ".jpg");
}

QTEST_MAIN(tst_RunPlan)
#include "tst_RunPlan.moc"

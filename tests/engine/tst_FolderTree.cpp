// Trees of photos: the subfolder list, the mirrored output, name patterns, "add a number" and
// run shares, on folders made here with tiny pictures.
#include "BatchRunFixtures.h"
#include "engine/BatchRun.h"
#include "engine/OutputName.h"
#include "engine/OutputWriter.h"
#ifdef Q_OS_UNIX
#include "runsetup/RunSettingsFromRecord.h"
#include "testutil/ChildProcess.h"

#include <sys/stat.h>
#endif

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace BatchRunFixtures;

namespace
{

// Makes any missing parent folders first, then writes the bytes; false if either step fails or the
// write comes up short. With no bytes given it leaves an empty file, which is enough for listing
// tests that never decode.
bool touch(const QString& path, const QByteArray& bytes = QByteArray())
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// SourceFileList is indexed from 1 up to count(), as the other tests' at(1) and at(10000) show, so
// the loop starts at 1 and includes count().
QStringList namesOf(const SourceFileList& list)
{
    QStringList names;
    for (int i = 1; i <= list.count(); ++i)
        names << list.at(i);
    return names;
}

// Every file below root, relative, sorted, with its bytes.
QMap<QString, QByteArray> filesBelow(const QString& root)
{
    // QMap keeps keys sorted, so callers can compare keys() against a sorted literal list whatever
    // order the iterator walks in.
    QMap<QString, QByteArray> files;
    // QDir::Hidden makes dot-files such as .a_3.jpg show up, so tests can check that they were
    // left alone.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        files.insert(QDir(root).relativeFilePath(path), f.readAll());
    }
    return files;
}

// The third argument of smallJpegSettings is the overwrite guard (addNumberNeverReplaces passes it
// as such); here it is off, and Subfolders = 1 turns the flat folder run into a walk of the tree.
Settings treeSettings(const QString& in, const QString& out)
{
    Settings s = smallJpegSettings(in, out, false);
    s.mivora.Subfolders = 1;
    return s;
}

} // namespace

class tst_FolderTree : public QObject
{
    Q_OBJECT

private slots:
    void listsTreeInOrder();
    void mirrorsTreeUnderTarget_data();
    void mirrorsTreeUnderTarget();
    void unreadableFolderIsReportedOnce();
    void unusualNames_data();
    void unusualNames();
    void tenThousandFilesInFiveHundredFolders();
    void namePattern_data();
    void namePattern();
    void patternNamesMeetUnderSameTitleRule();
    void numberingStem_data();
    void numberingStem();
    void addNumberNeverReplaces_data();
    void addNumberNeverReplaces();
    void sizesThroughTheRun_data();
    void sizesThroughTheRun();
    void sharesTogetherGiveOneRun_data();
    void sharesTogetherGiveOneRun();

private:
    // One kit for every test function; tests that end with liveCount() == 0 use it to show that
    // the run released every image it made.
    ImageKit m_kit;
};

// The expected list leaves out out/e.jpg (inside the target), .hidden/f.jpg and a/.g.jpg (hidden),
// a/notes.txt (not a picture) and everything reached through the two links.
void tst_FolderTree::listsTreeInOrder()
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in");
    // One file per pattern and folder, so the file system's order within a pattern cannot matter.
    for (const char* f : { "top.jpg", "top.bmp", "a/x.jpg", "a/sub/y.jpeg", "B2/c.jpg", "Z/d.jpg",
             "out/e.jpg", ".hidden/f.jpg", "a/.g.jpg", "a/notes.txt" })
        QVERIFY(touch(in + "/" + f));
    // A link to a folder would list a/ twice (and a link to "." forever).
    QVERIFY(QFile::link(in + "/a", in + "/link"));
    // A link inside a/ back to the source root; following it would make the walk endless.
    QVERIFY(QFile::link(in, in + "/a/loop"));

    // Filled by buildForTree with folders it could not open; every folder here is readable, so it
    // must stay empty.
    QStringList unreadable;
    const SourceFileList list = SourceFileList::buildForTree(in, false, in + "/out", &unreadable);
    // Top folder as a flat run lists it; then folders in name order, ignoring case, depth first.
    QCOMPARE(namesOf(list),
        (QStringList { "top.jpg", "top.bmp", "a/x.jpg", "a/sub/y.jpeg", "B2/c.jpg", "Z/d.jpg" }));
    QVERIFY(unreadable.isEmpty());
    // The flat list is unchanged, and the target outside the source changes nothing.
    QCOMPARE(namesOf(SourceFileList::buildForFolder(in)), (QStringList { "top.jpg", "top.bmp" }));
    // With the target elsewhere, out/ is an ordinary subfolder and its e.jpg makes the seventh
    // name; the trailing slash on the root must not change the result.
    QCOMPARE(namesOf(SourceFileList::buildForTree(in + "/", false, dir.filePath("elsewhere"))).size(), 7);
}

// Four rows: one and two workers, each with the guard off and on.
void tst_FolderTree::mirrorsTreeUnderTarget_data()
{
    QTest::addColumn<bool>("guard");
    QTest::addColumn<int>("jobs");
    for (int jobs : { 1, 2 })
        for (bool guard : { false, true })
            QTest::newRow(QByteArray(guard ? "guard on" : "guard off") + " jobs " + QByteArray::number(jobs))
                << guard << jobs;
}

// Four sources, but three of them share the output name p.jpg in different folders or the same
// folder, so the result depends on the same-title rule, on the guard, and on whether the target
// inside the source is read back.
void tst_FolderTree::mirrorsTreeUnderTarget()
{
    QFETCH(bool, guard);
    QFETCH(int, jobs);
    QTemporaryDir dir;
    const QString in = dir.filePath("in");
    // The target inside the source: a second run must not read its outputs back in.
    const QString out = in + "/out";
    QVERIFY(QDir().mkpath(out));
    QVERIFY(makePicture(m_kit, in + "/p.jpg", kGreen));
    QVERIFY(QDir().mkpath(in + "/a") && QDir().mkpath(in + "/b/c"));
    QVERIFY(makePicture(m_kit, in + "/a/p.jpg", kRed));
    QVERIFY(makePicture(m_kit, in + "/a/p.bmp", kBlue)); // same title, same folder: one output
    QVERIFY(makePicture(m_kit, in + "/b/c/p.jpg", kGreen)); // same title elsewhere: its own output

    // Round 0 starts with an empty target; round 1 finds every output in place, which is what
    // makes the guard refuse all four.
    for (int round = 0; round < 2; ++round) {
        Settings s = treeSettings(in, out);
        // OverWrite = 1 is the guard. Worked counts: guard on, round 0 writes p.jpg, a/p.jpg (red)
        // and b/c/p.jpg and refuses a/p.bmp (3 + 1); round 1 refuses all 4. Guard off, both rounds
        // convert all 4 and a/p.bmp replaces a/p.jpg, so it ends blue.
        s.kihon.OverWrite = guard ? 1 : 0;
        BatchRun guarded(runSettingsFromRecord(s, dir.path()), m_kit);
        guarded.setJobs(jobs);
        const BatchSummary sum = guarded.run();
        // Still 4 in round 1: the three outputs under in/out were not listed as new sources.
        QCOMPARE(sum.total, 4);
        QVERIFY(sum.failed.isEmpty());
        // The same-title rule per output folder: with the guard the first (p.jpg) stays.
        QCOMPARE(sum.converted, guard ? (round == 0 ? 3 : 0) : 4);
        QCOMPARE(sum.refusedByGuard, guard ? (round == 0 ? 1 : 4) : 0);
    }
    // Only three files exist although four sources ran: a/p.jpg and a/p.bmp share one output.
    QCOMPARE(QStringList(filesBelow(out).keys()), (QStringList { "a/p.jpg", "b/c/p.jpg", "p.jpg" }));
    QVERIFY(near(decode(m_kit, out + "/a/p.jpg").centre, guard ? kRed : kBlue));
    QVERIFY(near(decode(m_kit, out + "/b/c/p.jpg").centre, kGreen));
    QCOMPARE(m_kit.liveCount(), 0);
}

// Needs a folder that the run cannot open, so the run happens in a child process without
// privileges; the outcome comes back as the child's status.
void tst_FolderTree::unreadableFolderIsReportedOnce()
{
#ifdef Q_OS_UNIX
    // Run as nobody: the superuser reads every folder, and CI runs as root.
    QTemporaryDir dir;
    // 0755 on the temporary root and 0777 on out let the unprivileged child walk the source and
    // write its outputs.
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString in = dir.filePath("in"), out = dir.filePath("out");
    QVERIFY(QDir().mkpath(out));
    QVERIFY(::chmod(QFile::encodeName(out).constData(), 0777) == 0);
    QVERIFY(QDir().mkpath(in + "/a") && QDir().mkpath(in + "/shut/deeper"));
    QVERIFY(makePicture(m_kit, in + "/a/p.jpg", kRed));
    QVERIFY(makePicture(m_kit, in + "/shut/deeper/q.jpg", kRed));
    QVERIFY(makePicture(m_kit, in + "/z.jpg", kGreen));
    // Clearing every bit on shut/ hides shut/deeper as well; the summary must name only shut,
    // once, and still convert a/p.jpg and z.jpg.
    QVERIFY(QFile::setPermissions(in + "/shut", QFileDevice::Permissions()));
    const int status = testutil::runUnprivileged([&] {
        BatchRun run(runSettingsFromRecord(treeSettings(in, out), dir.path()), m_kit);
        const BatchSummary sum = run.run();
        return sum.unreadableFolders == QStringList { in + "/shut" } && sum.converted == 2;
    });
    // Owner rights come back before any QSKIP or QCOMPARE can leave the function, so QTemporaryDir
    // can remove the tree.
    QFile::setPermissions(
        in + "/shut", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (status == testutil::kChildCannotLimit)
        QSKIP("cannot run as an unprivileged user here");
    QCOMPARE(status, 0);
#else
    QSKIP("permission bits are a Unix notion");
#endif
}

// An empty pattern means the output keeps the source's title; the output column is compared with
// the only file found below the target.
void tst_FolderTree::unusualNames_data()
{
    QTest::addColumn<QString>("source"); // relative to the source folder
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("output"); // relative to the target folder
    // Characters code page 932 has no code for, in folders and names.
    QTest::newRow("cp932-less name") << u"𠮷野家🍣.jpg"_qs << u""_qs << u"𠮷野家🍣.jpg"_qs;
    QTest::newRow("cp932-less folder") << u"한국/사진 ①.jpg"_qs << u""_qs << u"한국/사진 ①.jpg"_qs;
    QTest::newRow("cp932-less pattern") << u"x.jpg"_qs << u"🍣{title}"_qs << u"🍣x.jpg"_qs;
    // A path far beyond the 260 characters of old Windows programs.
    const QString deep = QString(60, u'd') + "/" + QString(60, u'e') + "/" + QString(60, u'f') + "/"
        + QString(60, u'g') + "/" + QString(60, u'h');
    // Relative to the source root this path is five 60-character folders, a 150-character title
    // and .jpg: 459 characters, mirrored unchanged under the target.
    QTest::newRow("deep path") << deep + "/" + QString(150, u'n') + ".jpg" << u""_qs
                               << deep + "/" + QString(150, u'n') + ".jpg";
    // A pattern that would overrun a name's 255 bytes is cut at a character boundary.
    QTest::newRow("long pattern cut") << u"x.jpg"_qs << QString(100, u'写') << QString(60, u'写') + ".jpg";
}

// The tree settings mirror the source's folders, so a source in a subfolder must appear at the
// same relative path under out/.
void tst_FolderTree::unusualNames()
{
    QFETCH(QString, source);
    QFETCH(QString, pattern);
    QFETCH(QString, output);
    QTemporaryDir dir;
    const QString in = dir.filePath("in"), out = dir.filePath("out");
    QVERIFY(QDir().mkpath(out) && QDir().mkpath(QFileInfo(in + "/" + source).path()));
    QVERIFY(makePicture(m_kit, in + "/" + source, kRed));
    Settings s = treeSettings(in, out);
    s.mivora.NamePattern = pattern;
    BatchRun run(runSettingsFromRecord(s, dir.path()), m_kit);
    const BatchSummary sum = run.run();
    // value(0) yields an empty reason when there are no failures, so the message is only
    // meaningful when the check fails.
    QVERIFY2(sum.failed.isEmpty(), qPrintable(sum.failed.value(0).reason));
    QCOMPARE(sum.converted, 1);
    QCOMPARE(QStringList(filesBelow(out).keys()), QStringList { output });
}

// Builds the list only from empty files, so it measures listing and name planning, not decoding.
void tst_FolderTree::tenThousandFilesInFiveHundredFolders()
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in");
    for (int f = 0; f < 500; ++f) {
        // Folder f goes to parent f % 25, so parent 00 holds 000, 025, 050 and so on; this is why
        // entries 21 onward start with 00/025 and folder 499 (499 % 25 = 24) comes last.
        const QString folder = in
            + QStringLiteral("/%1/%2").arg(f % 25, 2, 10, QLatin1Char('0')).arg(f, 3, 10, QLatin1Char('0'));
        QVERIFY(QDir().mkpath(folder));
        for (int i = 0; i < 20; ++i) {
            QFile file(folder + QStringLiteral("/IMG_%1.jpg").arg(i));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    // An empty target string, as no run writes anything here.
    const SourceFileList list = SourceFileList::buildForTree(in, true, QString());
    QCOMPARE(list.count(), 10000);
    // Folders in name order: the first 20 names are folder 00/000's, the last 20 folder 24/499's.
    QVERIFY(list.at(1).startsWith(u"00/000/"_qs));
    QVERIFY(list.at(20).startsWith(u"00/000/"_qs));
    QVERIFY(list.at(21).startsWith(u"00/025/"_qs));
    QVERIFY(list.at(10000).startsWith(u"24/499/"_qs));
    // One group per output, as the flat list keeps them.
    Settings s = treeSettings(in, dir.filePath("out"));
    // A five-digit counter gives each of the 10000 sources its own name, so no two share an output
    // group.
    s.mivora.NamePattern = u"{counter:5}"_qs;
    RunSettings rs = runSettingsFromRecord(s, dir.path());
    // Output names are planned before groupByOutput and outputPathOf are asked, as in
    // patternNamesMeetUnderSameTitleRule.
    BatchRun::planOutputNames(rs, list, m_kit);
    QCOMPARE(BatchRun::groupByOutput(rs, list).size(), 10000);
    // The last source takes counter 10000, exactly five digits, and keeps its mirrored folder
    // 24/499.
    QCOMPARE(BatchRun::outputPathOf(rs, list.at(10000)), dir.filePath("out") + "/24/499/10000.jpg");
}

// Each row runs one pattern against one title, folder, shooting time and counter value.
void tst_FolderTree::namePattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QDateTime>("shot");
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("expected");
    // The shooting time used by every dated row: 2019-05-01 09:05 UTC; the era row expects that
    // year as year 01 of its era.
    const QDateTime reiwa(QDate(2019, 5, 1), QTime(9, 5), Qt::UTC);
    const QDateTime none;
    QTest::newRow("title") << "{title}"
                           << "IMG_1"
                           << "" << none << 1 << "IMG_1";
    QTest::newRow("date default") << "{date}_{title}"
                                  << "IMG_1"
                                  << "" << reiwa << 1 << "20190501_IMG_1";
    // In this pattern mm is the month and nn the minutes, so 09:05 gives 0905.
    QTest::newRow("date pattern") << "{date:yyyy-mm-dd hhnn}"
                                  << "x"
                                  << "" << reiwa << 1 << "2019-05-01 0905";
    QTest::newRow("era pattern") << "{date:gggee年mm月dd日}"
                                 << "x"
                                 << "" << reiwa << 1 << "令和01年05月01日";
    QTest::newRow("date slashes replaced") << "{date:yyyy/mm/dd}"
                                           << "x"
                                           << "" << reiwa << 1 << "2019_05_01";
    // With no shooting time, {date} expands to nothing rather than failing.
    QTest::newRow("no date known") << "{date}{title}"
                                   << "x"
                                   << "" << none << 1 << "x";
    QTest::newRow("counter") << "{title}-{counter}"
                             << "x"
                             << "" << none << 42 << "x-42";
    QTest::newRow("counter width") << "{counter:4}"
                                   << "x"
                                   << "" << none << 42 << "0042";
    // Width only pads; a wider number is kept whole.
    QTest::newRow("counter wider than width") << "{counter:2}"
                                              << "x"
                                              << "" << none << 1234 << "1234";
    // The slash in the folder turns into an underscore, as the slashes of a date do.
    QTest::newRow("folder") << "{folder}_{title}"
                            << "x"
                            << "2024/06" << none << 1 << "2024_06_x";
    QTest::newRow("folder at top") << "{folder}{title}"
                                   << "x"
                                   << "" << none << 1 << "x";
    QTest::newRow("unknown token kept") << "{size}{title}"
                                        << "x"
                                        << "" << none << 1 << "{size}x";
    QTest::newRow("unclosed brace kept") << "{title"
                                         << "x"
                                         << "" << none << 1 << "{title";
    QTest::newRow("forbidden characters") << "a:b*c?\"<>|\\{title}"
                                          << "x"
                                          << "" << none << 1 << "a_b_c______x";
    QTest::newRow("trailing dots and blanks") << "{title}. ."
                                              << "x"
                                              << "" << none << 1 << "x";
    // A pattern that expands to nothing yields a single underscore, never an empty name.
    QTest::newRow("empty result") << "{date}"
                                  << "x"
                                  << "" << none << 1 << "_";
    // A reserved device name gains a leading underscore.
    QTest::newRow("device name") << "con"
                                 << "x"
                                 << "" << none << 1 << "_con";
}

// The four values passed match the title, folder, shot and counter columns.
void tst_FolderTree::namePattern()
{
    QFETCH(QString, pattern);
    QFETCH(QString, title);
    QFETCH(QString, folder);
    QFETCH(QDateTime, shot);
    QFETCH(int, counter);
    QFETCH(QString, expected);
    QCOMPARE(ExpandNamePattern(pattern, { title, folder, shot, counter }), expected);
}

// Runs the same two sources (a/p.jpg red, b/p.jpg blue) under three patterns and checks where
// their outputs land.
void tst_FolderTree::patternNamesMeetUnderSameTitleRule()
{
    // "{folder}" flattens a/p.jpg and b/p.jpg apart; a pattern without it makes them meet, and
    // then the later one wins (guard off) as two sources of one title do.
    QTemporaryDir dir;
    const QString in = dir.filePath("in"), out = dir.filePath("out");
    QVERIFY(QDir().mkpath(out) && QDir().mkpath(in + "/a") && QDir().mkpath(in + "/b"));
    QVERIFY(makePicture(m_kit, in + "/a/p.jpg", kRed));
    QVERIFY(makePicture(m_kit, in + "/b/p.jpg", kBlue));
    Settings s = treeSettings(in, out);
    s.mivora.Subfolders = 1;
    s.mivora.NamePattern = u"{title}"_qs; // the tree mirrored: two folders, no meeting
    // Mirroring keeps the two p outputs in separate folders, so both convert.
    QCOMPARE(BatchRun(runSettingsFromRecord(s, dir.path()), m_kit).run().converted, 2);
    QCOMPARE(filesBelow(out).size(), 2);

    const QString flat = dir.filePath("flat");
    QVERIFY(QDir().mkpath(flat));
    // A new, empty target, so the next runs are not affected by the outputs of the first.
    s.kihon.ExportFolder = flat;
    s.mivora.NamePattern = u"{folder}-{title}"_qs;
    BatchRun named(runSettingsFromRecord(s, dir.path()), m_kit);
    RunSettings rs = runSettingsFromRecord(s, dir.path());
    // prepare() fills sources(), which planOutputNames needs before outputPathOf can answer.
    named.prepare();
    BatchRun::planOutputNames(rs, named.sources(), m_kit);
    // {folder} adds the folder to the name, but the output is still placed in the mirrored folder
    // a/.
    QCOMPARE(BatchRun::outputPathOf(rs, u"a/p.jpg"_qs), flat + "/a/a-p.jpg");
    s.mivora.NamePattern = u"photo"_qs; // every source one name
    BatchRun same(runSettingsFromRecord(s, dir.path()), m_kit);
    // With two workers, the names that stay apart in their mirrored folders must still give two
    // outputs.
    same.setJobs(2);
    const BatchSummary sum = same.run();
    QCOMPARE(sum.converted, 2);
    QCOMPARE(QStringList(filesBelow(flat).keys()), (QStringList { "a/photo.jpg", "b/photo.jpg" }));
}

// Rows show that only a trailing _ followed by ASCII digits is stripped, repeatedly, and only when
// something comes before the underscore.
void tst_FolderTree::numberingStem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stem");
    QTest::newRow("plain") << "a"
                           << "a";
    QTest::newRow("numbered") << "a_2"
                              << "a";
    QTest::newRow("numbered twice") << "a_2_13"
                                    << "a";
    QTest::newRow("digits without underscore") << "IMG2"
                                               << "IMG2";
    QTest::newRow("underscore alone") << "_2"
                                      << "_2";
    QTest::newRow("camera name") << "IMG_0001"
                                 << "IMG";
    QTest::newRow("full-width digits stay") << u"a_２"_qs << u"a_２"_qs;
}

void tst_FolderTree::numberingStem()
{
    QFETCH(QString, name);
    QFETCH(QString, stem);
    QCOMPARE(NumberingStem(name), stem);
}

// The same checks run with one worker and with two.
void tst_FolderTree::addNumberNeverReplaces_data()
{
    QTest::addColumn<int>("jobs");
    QTest::newRow("one worker") << 1;
    QTest::newRow("two workers") << 2;
}

// a.jpg and a.bmp share the title a, and a_2.jpg has the stem a as well, so three sources compete
// for the numbers of a.
void tst_FolderTree::addNumberNeverReplaces()
{
    QFETCH(int, jobs);
    QTemporaryDir dir;
    const QString in = dir.filePath("in"), out = dir.filePath("out");
    QVERIFY(QDir().mkpath(in) && QDir().mkpath(out));
    // a.jpg is taken already; a source a_2 competes with the numbers a's second copy would take.
    QVERIFY(touch(out + "/a.jpg", "kept"));
    // A hidden file in the number sequence of a; it must survive with its bytes unchanged.
    QVERIFY(touch(out + "/.a_3.jpg", "hidden, kept"));
    for (const char* f : { "a.jpg", "a.bmp", "a_2.jpg", "b.jpg", "c.jpg", "d.jpg" })
        QVERIFY(makePicture(m_kit, in + "/" + f, kGreen));
    // Two runs into the same target, the second with the guard on: each must still write six new
    // files.
    for (bool guard : { false, true }) {
        Settings s = smallJpegSettings(in, out, guard);
        s.mivora.AddNumber = 1; // wins over the guard either way: nothing is replaced, nothing refused
        BatchRun run(runSettingsFromRecord(s, dir.path()), m_kit);
        run.setJobs(jobs);
        const BatchSummary sum = run.run();
        QCOMPARE(sum.converted, 6);
        QCOMPARE(sum.refusedByGuard, 0);
    }
    const QMap<QString, QByteArray> files = filesBelow(out);
    QCOMPARE(files.value("a.jpg"), QByteArray("kept"));
    QCOMPARE(files.value(".a_3.jpg"), QByteArray("hidden, kept"));
    // Two runs of six sources: twelve new files beside the two that were there. Which "a" gets
    // which number follows the file system's order of a.jpg and a_2.jpg; every one is somewhere.
    QCOMPARE(files.size(), 14);
    for (const char* name : { "b.jpg", "b_2.jpg", "c.jpg", "c_2.jpg", "d.jpg", "d_2.jpg", "a_2.jpg" })
        QVERIFY2(files.contains(name), name);
    // Every file written by the runs decodes at the preset's 32 x 24; a.jpg is skipped because it
    // still holds the text written before the runs.
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        if (!it.key().startsWith(u'.') && it.key() != u"a.jpg"_qs)
            QCOMPARE(decode(m_kit, out + "/" + it.key()).size, QSize(32, 24));
    QCOMPARE(m_kit.liveCount(), 0);
}

// Mode 0 is the box, 1 a long side and 2 a short side of the given length; side 0 leaves the
// preset's length alone.
void tst_FolderTree::sizesThroughTheRun_data()
{
    // Landscape 64 x 48 and portrait 30 x 40 sources, box 32 x 24 with keep and trim (the preset
    // default), no safe zone.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("noEnlarge");
    QTest::addColumn<QSize>("landscape");
    QTest::addColumn<QSize>("portrait");
    QTest::newRow("box") << 0 << 0 << false << QSize(32, 24) << QSize(32, 24);
    QTest::newRow("box, never enlarge") << 0 << 0 << true << QSize(32, 24) << QSize(32, 24);
    // Long side 40: 64 x 48 scales by 40/64 to 40 x 30; the portrait's long side is already 40.
    QTest::newRow("long side 40") << 1 << 40 << false << QSize(40, 30) << QSize(30, 40);
    // Short side 36: the landscape shrinks by 36/48 to 48 x 36, while the portrait grows by 36/30
    // to 36 x 48.
    QTest::newRow("short side 36") << 2 << 36 << false << QSize(48, 36) << QSize(36, 48);
    // Long side 50: 48 x 50/64 = 37.5 gives a height of 38; the 30 x 40 portrait would need
    // enlarging, so it stays as it is.
    QTest::newRow("long side 50, never enlarge") << 1 << 50 << true << QSize(50, 38) << QSize(30, 40);
}

void tst_FolderTree::sizesThroughTheRun()
{
    QFETCH(int, mode);
    QFETCH(int, side);
    QFETCH(bool, noEnlarge);
    QFETCH(QSize, landscape);
    QFETCH(QSize, portrait);
    QTemporaryDir dir;
    const QString in = dir.filePath("in"), out = dir.filePath("out");
    QVERIFY(QDir().mkpath(in) && QDir().mkpath(out));
    QVERIFY(makePicture(m_kit, in + "/l.jpg", kRed, 64, 48));
    QVERIFY(makePicture(m_kit, in + "/p.jpg", kBlue, 30, 40));
    Settings s = smallJpegSettings(in, out, false);
    s.mivora.SizeMode = mode;
    if (side > 0)
        s.mivora.SideLength = side;
    s.mivora.NoEnlarge = noEnlarge ? 1 : 0;
    // Colour checks at the centre show that each output came from its own source.
    QCOMPARE(BatchRun(runSettingsFromRecord(s, dir.path()), m_kit).run().converted, 2);
    const Decoded l = decode(m_kit, out + "/l.jpg"), p = decode(m_kit, out + "/p.jpg");
    QCOMPARE(l.size, landscape);
    QCOMPARE(p.size, portrait);
    QVERIFY(near(l.centre, kRed));
    QVERIFY(near(p.centre, kBlue));
}

// Each row compares one whole run against the same run split into shares; 40 shares leaves most
// shares with nothing to do.
void tst_FolderTree::sharesTogetherGiveOneRun_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("addNumber");
    QTest::addColumn<int>("shares");
    QTest::newRow("titles, 3 shares") << "" << false << 3;
    QTest::newRow("counter, 4 shares") << "{counter:3}-{title}" << false << 4;
    QTest::newRow("one name for all, 2 shares") << "same" << false << 2;
    QTest::newRow("add a number, 3 shares") << "" << true << 3;
    QTest::newRow("more shares than files") << "" << false << 40;
}

// Ten sources in three folder levels, including same-title pairs and a title that looks numbered,
// so counters, numbering and the same-title rule all have to agree across shares.
void tst_FolderTree::sharesTogetherGiveOneRun()
{
    QFETCH(QString, pattern);
    QFETCH(bool, addNumber);
    QFETCH(int, shares);
    QTemporaryDir dir;
    const QString in = dir.filePath("in");
    // Same titles within a folder (a/p.jpg a/p.bmp) and a number-like title (a/p_2.jpg).
    const char* files[] = { "p.jpg=r", "q.jpg=g", "a/p.jpg=r", "a/p.bmp=b", "a/p_2.jpg=g", "a/r.jpg=b",
        "b/p.jpg=g", "b/s.bmp=r", "b/c/t.jpg=b", "b/c/u.jpg=r" };
    for (const char* f : files) {
        // Each entry is "path=colour letter"; colourOf turns the letter into the picture's colour.
        const QStringList kv = QString::fromUtf8(f).split('=');
        QVERIFY(QDir().mkpath(QFileInfo(in + "/" + kv[0]).path()));
        QVERIFY(makePicture(m_kit, in + "/" + kv[0], colourOf(kv[1])));
    }
    auto settingsTo = [&](const QString& out) {
        Settings s = treeSettings(in, out);
        s.mivora.NamePattern = pattern;
        s.mivora.AddNumber = addNumber ? 1 : 0;
        return s;
    };
    const QString whole = dir.filePath("whole"), split = dir.filePath("split");
    QVERIFY(QDir().mkpath(whole) && QDir().mkpath(split));
    BatchRun one(runSettingsFromRecord(settingsTo(whole), dir.path()), m_kit);
    QCOMPARE(one.run().total, 10);

    int total = 0;
    // Last share first: shares run in any order, at once or one after another.
    for (int k = shares; k >= 1; --k) {
        BatchRun part(runSettingsFromRecord(settingsTo(split), dir.path()), m_kit);
        part.setShard(k, shares);
        part.setJobs(2);
        total += part.run().total;
    }
    // The share totals add up to 10 only if every source falls into exactly one share.
    QCOMPARE(total, 10);
    const QMap<QString, QByteArray> a = filesBelow(whole), b = filesBelow(split);
    QCOMPARE(QStringList(b.keys()), QStringList(a.keys()));
    // Byte-equal files show that names and contents do not depend on how the run was split.
    for (const QString& name : a.keys())
        QVERIFY2(a.value(name) == b.value(name), qPrintable(name));
}

QTEST_GUILESS_MAIN(tst_FolderTree)
#include "tst_FolderTree.moc"

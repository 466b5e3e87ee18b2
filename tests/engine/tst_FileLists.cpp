/*
 * Checks how photo file lists are built and ordered: folder and tree listings through
 * SourceFileList, raw searches through searchFiles, name matching through wildcardMatch, name
 * ordering through nameLessNtfs, the frame list kept by CGetFileList and its colFileList, and
 * GetFileTitle. initTestCase fills two shared folders once, and the tests that read m_src and
 * m_frames only read them. Tests that need other contents make their own folders under m_dir, so
 * no test changes what another sees. Unix-only cases create pipes, raw byte names or locked
 * folders and skip elsewhere.
 */
#include "common/FileTitle.h"
#include "common/NameOrder.h"
#include "engine/CGetFileList.h"
#include "engine/SourceFileList.h"
#include "platform/DirectorySearch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include "testutil/ChildProcess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

// Writes one byte so the file is not empty. A failed QVERIFY2 here returns only from this helper,
// but it still marks the test failed.
void touch(const QString& path)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write("x");
}

// List positions are 1-based, so the loop runs from 1 to count inclusive.
QStringList namesOf(const SourceFileList& list)
{
    QStringList names;
    for (int i = 1; i <= list.count(); ++i)
        names << list.at(i);
    return names;
}

// Takes its argument by value so callers can compare lists whose order is not fixed.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class tst_FileLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void sourceListOrderAndFilter();
    void modernSourcesFollowInOrder();
    void trailingSeparatorIsHarmless();
    void japaneseFolder();
    void emptyAndMissingFolders();
    void appendKeepsAndCounts();
    void positionsOutOfRange();
    void searchOfAnExactName();
    void unreadableFolder();
    void specialFilesAreNotListed();
    void wildcard_data();
    void wildcard();
    void ntfsOrder_data();
    void ntfsOrder();
    void eachGroupInNtfsOrder();
    void copiesMadeInOtherOrdersListAlike();
    void undecodableNamesAreNamed();

    void frameListTitles();
    void getFilesTwiceListsTwice();
    void getFilesOnMissingFolderKeepsEntries();
    void collectionBounds();
    void collectionRemoveAndClear();

    void fileTitle_data();
    void fileTitle();

private:
    QTemporaryDir m_dir;
    // Of the entries made in initTestCase, six are listed. The hidden file, d.jpgx, e.jpg.bak,
    // f.png, the folders x.jpg and y.bmp, linkdir.jpg (a link to a folder) and broken.jpg (a
    // dangling link) must stay out.
    QString m_src; // a.jpg b.jpeg c.bmp X.JPG 写真.jpg link.jpg and what must not be listed
    // Only the hidden .h.bmp is left out, giving three; a.b.bmp and a.c.bmp share the title a.
    QString m_frames; // a.b.bmp a.c.bmp z.bmp .h.bmp
};

void tst_FileLists::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_src = m_dir.filePath(u"src"_qs);
    m_frames = m_dir.filePath(u"frames"_qs);
    QVERIFY(QDir().mkpath(m_src));
    QVERIFY(QDir().mkpath(m_frames));
    for (const QString& n : { u"a.jpg"_qs, u"b.jpeg"_qs, u"c.bmp"_qs, u"X.JPG"_qs, u"写真.jpg"_qs,
             u".hidden.jpg"_qs, u"d.jpgx"_qs, u"e.jpg.bak"_qs, u"f.png"_qs })
        touch(m_src + u'/' + n);
    QVERIFY(QDir(m_src).mkdir(u"x.jpg"_qs));
    QVERIFY(QDir(m_src).mkdir(u"y.bmp"_qs));
    // A link to a file is that file; a link to a folder is a folder.
    QVERIFY(QFile::link(m_src + u"/a.jpg"_qs, m_src + u"/link.jpg"_qs));
    QVERIFY(QFile::link(m_src + u"/x.jpg"_qs, m_src + u"/linkdir.jpg"_qs));
    QVERIFY(QFile::link(m_src + u"/gone.jpg"_qs, m_src + u"/broken.jpg"_qs));
    for (const QString& n : { u"a.b.bmp"_qs, u"a.c.bmp"_qs, u"z.bmp"_qs, u".h.bmp"_qs })
        touch(m_frames + u'/' + n);
}

void tst_FileLists::sourceListOrderAndFilter()
{
    const SourceFileList list = SourceFileList::buildForFolder(m_src);
    const QStringList names = namesOf(list);
    // Six: four jpg matches (a.jpg, X.JPG, 写真.jpg and link.jpg, the link counted as the file it
    // points to), then b.jpeg, then c.bmp.
    QCOMPARE(list.count(), 6);
    // Every *.jpg match (in the file system's order) before *.jpeg, before *.bmp.
    QCOMPARE(sorted(names.mid(0, 4)), sorted({ u"a.jpg"_qs, u"X.JPG"_qs, u"写真.jpg"_qs, u"link.jpg"_qs }));
    QCOMPARE(names.at(4), u"b.jpeg"_qs);
    QCOMPARE(names.at(5), u"c.bmp"_qs);
}

void tst_FileLists::modernSourcesFollowInOrder()
{
    // Each kind after the three of the original list, one wildcard at a time; a hidden file,
    // an unlisted kind and a folder stay out, and the original list is unchanged without it.
    const QString folder = m_dir.filePath(u"modern"_qs);
    QVERIFY(QDir().mkpath(folder));
    for (const QString& n :
        { u"z.tiff"_qs, u"y.tif"_qs, u"x.png"_qs, u"w.webp"_qs, u"v.avif"_qs, u"u.heif"_qs, u"t.HEIC"_qs,
            u"s.bmp"_qs, u"r.jpeg"_qs, u"q.jpg"_qs, u".p.heic"_qs, u"o.gif"_qs, u"n.jxl"_qs })
        touch(folder + u'/' + n);
    QVERIFY(QDir(folder).mkdir(u"m.png"_qs));
    // With the second argument true, the modern kinds follow jpg, jpeg and bmp, one group at a
    // time: HEIC, heif, avif, webp, png, tif, tiff, then jxl. o.gif, the hidden .p.heic and the
    // folder m.png are absent.
    QCOMPARE(namesOf(SourceFileList::buildForFolder(folder, true)),
        (QStringList { u"q.jpg"_qs, u"r.jpeg"_qs, u"s.bmp"_qs, u"t.HEIC"_qs, u"u.heif"_qs, u"v.avif"_qs,
            u"w.webp"_qs, u"x.png"_qs, u"y.tif"_qs, u"z.tiff"_qs, u"n.jxl"_qs }));
    QCOMPARE(namesOf(SourceFileList::buildForFolder(folder, false)),
        (QStringList { u"q.jpg"_qs, u"r.jpeg"_qs, u"s.bmp"_qs }));
}

void tst_FileLists::trailingSeparatorIsHarmless()
{
    QCOMPARE(namesOf(SourceFileList::buildForFolder(m_src + u'/')),
        namesOf(SourceFileList::buildForFolder(m_src)));
    QStringList names;
    // A doubled separator before the name still finds the file.
    QVERIFY(searchFiles(m_src + u"//c.bmp"_qs, names));
    QCOMPARE(names, QStringList { u"c.bmp"_qs });
    // The root typed as "/" and joined with "/": still the root.
    QVERIFY(searchFiles(u"//*.no-such-ending"_qs, names));
    QVERIFY(searchFiles(u"/*.no-such-ending"_qs, names));
}

void tst_FileLists::japaneseFolder()
{
    const QString folder = m_dir.filePath(u"写真フォルダ"_qs);
    QVERIFY(QDir().mkpath(folder));
    touch(folder + u"/夏休み.JPG"_qs);
    touch(folder + u"/ｶﾒﾗ.bmp"_qs);
    const SourceFileList list = SourceFileList::buildForFolder(folder);
    QCOMPARE(namesOf(list), (QStringList { u"夏休み.JPG"_qs, u"ｶﾒﾗ.bmp"_qs }));
}

void tst_FileLists::emptyAndMissingFolders()
{
    const QString empty = m_dir.filePath(u"empty"_qs);
    QVERIFY(QDir().mkpath(empty));
    QCOMPARE(SourceFileList::buildForFolder(empty).count(), 0);
    QCOMPARE(SourceFileList::buildForFolder(m_dir.filePath(u"missing"_qs)).count(), 0);
    QCOMPARE(SourceFileList::buildForFolder(m_src + u"/a.jpg"_qs).count(), 0); // a file, not a folder

    // The stale entry shows that a successful search with no matches replaces the output rather
    // than appending to it.
    QStringList names { u"stale"_qs };
    QVERIFY(searchFiles(empty + u"/*.jpg"_qs, names));
    QVERIFY(names.isEmpty());
    // A folder that does not exist makes the search return false.
    QVERIFY(!searchFiles(m_dir.filePath(u"missing/*.jpg"_qs), names));
    QVERIFY(names.isEmpty());
}

void tst_FileLists::appendKeepsAndCounts()
{
    SourceFileList list;
    // The first argument clears the list first. The return value counts only this search's
    // matches, not the list total.
    QCOMPARE(list.AppendFileList(true, m_src + u"/*.bmp"_qs), 1);
    // *.BMP finds c.bmp again because matching ignores case, and nothing removes the repeat.
    QCOMPARE(list.AppendFileList(false, m_src + u"/*.BMP"_qs), 1); // duplicates stay
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.AppendFileList(false, m_dir.filePath(u"missing/*.jpg"_qs)), 0);
    QCOMPARE(list.count(), 2); // a failed search keeps what was there
    QCOMPARE(list.AppendFileList(true, m_src + u"/*.jpeg"_qs), 1);
    QCOMPARE(namesOf(list), QStringList { u"b.jpeg"_qs });
    // Clearing happens before the search, so a failed search with clear set leaves the list empty.
    QCOMPARE(list.AppendFileList(true, m_dir.filePath(u"missing/*.jpg"_qs)), 0);
    QCOMPARE(list.count(), 0); // cleared first, then the search failed
}

void tst_FileLists::positionsOutOfRange()
{
    const SourceFileList list = SourceFileList::buildForFolder(m_src);
    // at() returns an empty string outside 1..count instead of failing, including at 0 and at
    // negative positions.
    QVERIFY(list.at(0).isEmpty());
    QVERIFY(list.at(-1).isEmpty());
    QVERIFY(list.at(list.count() + 1).isEmpty());
    QVERIFY(!list.at(list.count()).isEmpty());
}

void tst_FileLists::searchOfAnExactName()
{
    QStringList names;
    QVERIFY(searchFiles(m_src + u"/a.jpg"_qs, names));
    QCOMPARE(names, QStringList { u"a.jpg"_qs });
    // Matching ignores case, and the name returned is the spelling stored on disk, a.jpg, not the
    // spelling asked for.
    QVERIFY(searchFiles(m_src + u"/A.JPG"_qs, names));
    QCOMPARE(names, QStringList { u"a.jpg"_qs });
    // An exact name that is a folder, or a hidden file, still counts as a successful search with
    // nothing found.
    QVERIFY(searchFiles(m_src + u"/y.bmp"_qs, names)); // a folder
    QVERIFY(names.isEmpty());
    QVERIFY(searchFiles(m_src + u"/.hidden.jpg"_qs, names));
    QVERIFY(names.isEmpty());
    QVERIFY(searchFiles(m_src + u"/写真.JPG"_qs, names));
    QCOMPARE(names, QStringList { u"写真.jpg"_qs });
}

void tst_FileLists::unreadableFolder()
{
#ifdef Q_OS_UNIX
    // Checked as nobody: the superuser reads every folder, and CI runs as root.
    QVERIFY(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755) == 0);
    const QString locked = m_dir.filePath(u"locked"_qs);
    QVERIFY(QDir().mkpath(locked));
    touch(locked + u"/a.jpg"_qs);
    // Only the write bits stay on locked, so the child can neither list nor enter it.
    QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner | QFileDevice::WriteOther));
    // The lambda runs in a child as another user; status 0 means it returned true. The search must
    // report failure and leave names empty.
    const int status = testutil::runUnprivileged([&] {
        QStringList names;
        const bool found = searchFiles(locked + u"/*.jpg"_qs, names);
        return !found && names.isEmpty();
    });
    // Restores the bits before any early exit below, so QTemporaryDir can still delete the folder.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (status == testutil::kChildCannotLimit)
        QSKIP("cannot run as an unprivileged user here");
    QCOMPARE(status, 0);
#else
    QSKIP("permission bits are a Unix notion");
#endif
}

void tst_FileLists::specialFilesAreNotListed()
{
#ifdef Q_OS_UNIX
    // A pipe named like a photo would block the decoder that opens it.
    const QString folder = m_dir.filePath(u"pipes"_qs);
    QVERIFY(QDir().mkpath(folder));
    // The pipe is only created, never opened by the test. Both searchFiles and buildForTree must
    // leave it out while listing the regular q.jpg.
    QCOMPARE(::mkfifo(QFile::encodeName(folder + u"/p.jpg"_qs).constData(), 0600), 0);
    touch(folder + u"/q.jpg"_qs);
    QStringList names;
    QVERIFY(searchFiles(folder + u"/*.jpg"_qs, names));
    QCOMPARE(names, QStringList { u"q.jpg"_qs });
    QCOMPARE(namesOf(SourceFileList::buildForTree(folder, true, QString())), QStringList { u"q.jpg"_qs });
#else
    QSKIP("named pipes in folders are a Unix notion");
#endif
}

void tst_FileLists::wildcard_data()
{
    QTest::addColumn<QString>("wildcard");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("match");
    QTest::newRow("star ext") << u"*.jpg"_qs << u"a.jpg"_qs << true;
    QTest::newRow("case") << u"*.jpg"_qs << u"A.JPG"_qs << true;
    QTest::newRow("case, non-ASCII") << u"ü*"_qs << u"Ü.jpg"_qs << true;
    QTest::newRow("longer ext") << u"*.jpg"_qs << u"a.jpeg"_qs << false;
    QTest::newRow("ext continues") << u"*.jpg"_qs << u"a.jpgx"_qs << false;
    QTest::newRow("double ext") << u"*.jpg"_qs << u"a.jpg.bak"_qs << false;
    // The star must give up its shortest match: it takes a.jpg, so the name still ends in .jpg.
    QTest::newRow("ends in .jpg twice") << u"*.jpg"_qs << u"a.jpg.jpg"_qs << true;
    QTest::newRow("question mark") << u"a?c"_qs << u"abc"_qs << true;
    QTest::newRow("question needs a char") << u"?.jpg"_qs << u".jpg"_qs << false;
    QTest::newRow("question is one char") << u"?.jpg"_qs << u"ab.jpg"_qs << false;
    // Square brackets are literal characters, not a character class, so [a].jpg matches only
    // itself.
    QTest::newRow("brackets literal") << u"[a].jpg"_qs << u"[a].jpg"_qs << true;
    QTest::newRow("brackets no class") << u"[a].jpg"_qs << u"a.jpg"_qs << false;
    QTest::newRow("parentheses") << u"WWL_(Polaroid)_ION230.jpg"_qs << u"wwl_(polaroid)_ion230.JPG"_qs
                                 << true;
    QTest::newRow("Japanese") << u"*.JPG"_qs << u"写真.jpg"_qs << true;
    // Each star must retry longer spans. Here the stars take x, y and zbq before the final c;
    // without that c the match fails.
    QTest::newRow("backtracking") << u"*a*b*c"_qs << u"xaybzbqc"_qs << true;
    QTest::newRow("backtracking fails") << u"*a*b*c"_qs << u"xaybzbq"_qs << false;
    // A lone star matches an empty name, but an empty wildcard matches nothing, not even a
    // non-empty name.
    QTest::newRow("star matches empty") << u"*"_qs << QString() << true;
    QTest::newRow("empty wildcard") << QString() << u"a"_qs << false;
}

void tst_FileLists::wildcard()
{
    QFETCH(QString, wildcard);
    QFETCH(QString, name);
    QFETCH(bool, match);
    QCOMPARE(wildcardMatch(wildcard, name), match);
}

void tst_FileLists::ntfsOrder_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("case ignored") << u"a.jpg"_qs << u"B.jpg"_qs;
    // Comparison is on upper-cased letters, so z counts as Z (0x5A), which comes before _ (0x5F);
    // comparing lowercase z (0x7A) would put it after.
    QTest::newRow("capitals before underscore") << u"z.jpg"_qs << u"_a.jpg"_qs; // Z 0x5A < _ 0x5F
    QTest::newRow("digits by code, not by value") << u"IMG10.jpg"_qs << u"IMG9.jpg"_qs;
    QTest::newRow("shorter first") << u"a"_qs << u"a.jpg"_qs;
    // The dot (0x2E) sorts before the underscore (0x5F), so a.jpg precedes a_b.jpg.
    QTest::newRow("dot before letters") << u"a.jpg"_qs << u"a_b.jpg"_qs;
    // é upper-cases to É (0xC9), which is above F (0x46). Likewise, full-width ａ upper-cases to
    // U+FF21, above Z.
    QTest::newRow("accented capital after ASCII") << u"F.jpg"_qs << u"é.jpg"_qs;
    QTest::newRow("kana before kanji, by code") << u"か.jpg"_qs << u"写.jpg"_qs;
    QTest::newRow("full-width after ASCII") << u"Z.jpg"_qs << u"ａ.jpg"_qs;
    // When names differ only by case, the capital comes first as a tie-break, so the order stays
    // strict.
    QTest::newRow("only case differs: capital first") << u"Q.jpg"_qs << u"q.jpg"_qs;
}

void tst_FileLists::ntfsOrder()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    // The three checks together require a strict ordering: first before second, not the reverse,
    // and no name before itself.
    QVERIFY(nameLessNtfs(first, second));
    QVERIFY(!nameLessNtfs(second, first));
    QVERIFY(!nameLessNtfs(first, first));
}

void tst_FileLists::eachGroupInNtfsOrder()
{
    const QString folder = m_dir.filePath(u"order"_qs);
    QVERIFY(QDir().mkpath(folder));
    for (const QString& n : { u"b.JPG"_qs, u"_x.jpg"_qs, u"A.jpg"_qs, u"IMG9.jpg"_qs, u"IMG10.jpg"_qs,
             u"c.bmp"_qs, u"B.bmp"_qs, u"z.jpeg"_qs, u"a.png"_qs, u"Z.heic"_qs, u"é.jpg"_qs })
        touch(folder + u'/' + n);
    // With modern kinds on, each wildcard group is sorted by nameLessNtfs. The jpg group runs A,
    // b, IMG10, IMG9, _x, é, then come z.jpeg, then B.bmp and c.bmp, then Z.heic, then a.png.
    QCOMPARE(namesOf(SourceFileList::buildForFolder(folder, true)),
        (QStringList { u"A.jpg"_qs, u"b.JPG"_qs, u"IMG10.jpg"_qs, u"IMG9.jpg"_qs, u"_x.jpg"_qs, u"é.jpg"_qs,
            u"z.jpeg"_qs, u"B.bmp"_qs, u"c.bmp"_qs, u"Z.heic"_qs, u"a.png"_qs }));
}

void tst_FileLists::copiesMadeInOtherOrdersListAlike()
{
    // The same tree made twice, names created in opposite orders: one list, in NTFS order,
    // files before subfolders.
    const QStringList files { u"m.jpg"_qs, u"B.jpg"_qs, u"a.jpg"_qs, u"_.jpg"_qs, u"Sub/x.jpg"_qs,
        u"Sub/W.jpg"_qs, u"sub2/k.bmp"_qs, u"sub2/J.jpg"_qs, u"_d/q.jpg"_qs, u"A1/r.jpg"_qs };
    QList<QStringList> lists;
    for (bool reversed : { false, true }) {
        const QString root = m_dir.filePath(reversed ? u"copy2"_qs : u"copy1"_qs);
        QStringList order = files;
        if (reversed)
            std::reverse(order.begin(), order.end());
        for (const QString& n : order) {
            // Each entry's parent folder is made before the file, because touch does not create
            // folders.
            QVERIFY(QDir().mkpath(QFileInfo(root + u'/' + n).path()));
            touch(root + u'/' + n);
        }
        // Entries are paths relative to the root, using / between parts.
        lists << namesOf(SourceFileList::buildForTree(root, false, QString()));
    }
    QCOMPARE(lists.at(0), lists.at(1));
    // Root files come first. Subfolders follow in NTFS order: A1, then Sub before sub2 as the
    // shorter prefix, and _d last because the underscore sorts after capitals.
    QCOMPARE(lists.at(0),
        (QStringList { u"a.jpg"_qs, u"B.jpg"_qs, u"m.jpg"_qs, u"_.jpg"_qs, u"A1/r.jpg"_qs, u"Sub/W.jpg"_qs,
            u"Sub/x.jpg"_qs, u"sub2/J.jpg"_qs, u"sub2/k.bmp"_qs, u"_d/q.jpg"_qs }));
}

void tst_FileLists::undecodableNamesAreNamed()
{
#ifdef Q_OS_UNIX
    // Shift-JIS names, as a card formatted on Windows holds them: カメラ.jpg and a folder 写真
    // (whose last bytes happen to form a UTF-8 letter, shown as such).
    const QString folder = m_dir.filePath(u"sjis"_qs);
    QVERIFY(QDir().mkpath(folder));
    const QByteArray base = QFile::encodeName(folder) + '/';
    // The name is passed to open as raw bytes because a QString path would be re-encoded on the
    // way to the file system.
    const int fd = ::open((base + "\x83J\x83\x81\x83\x89.jpg").constData(), O_CREAT | O_WRONLY, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
    QCOMPARE(::mkdir((base + "\x8e\xca\x90^").constData(), 0700), 0);
    touch(folder + u"/ok.jpg"_qs);
    touch(folder + u"/note.txt"_qs);

    // The flat listing takes only ok.jpg. note.txt does not appear in unlisted(), so unlisted()
    // holds names that cannot be decoded, not every entry that was skipped.
    const SourceFileList flat = SourceFileList::buildForFolder(folder);
    QCOMPARE(namesOf(flat), QStringList { u"ok.jpg"_qs });
    QCOMPARE(flat.unlisted().size(), 1);
    // Bytes that do not decode are shown as \x escapes, while bytes in the ASCII range, such as J,
    // stay as they are.
    QCOMPARE(flat.unlisted().at(0).shownName, u"\\x83J\\x83\\x81\\x83\\x89.jpg"_qs);
    QVERIFY(!flat.unlisted().at(0).folder);

    // The tree listing also walks folders, so it reports the undecodable folder as well, second
    // and with its folder flag set.
    const SourceFileList tree = SourceFileList::buildForTree(folder, false, QString());
    QCOMPARE(tree.unlisted().size(), 2);
    QCOMPARE(tree.unlisted().at(1).shownName, u"\\x8eʐ^"_qs);
    QVERIFY(tree.unlisted().at(1).folder);
#else
    QSKIP("names are UTF-16 on this system");
#endif
}

void tst_FileLists::frameListTitles()
{
    CGetFileList list;
    // GetFiles returns the number of entries now held; the hidden .h.bmp is not counted.
    QCOMPARE(list.GetFiles(m_frames + u"/*.bmp"_qs), 3);
    QStringList paths, titles;
    for (const clsFileList& e : list.Files()) {
        paths << e.FullPath;
        titles << e.FileName;
        // FullPath holds the bare file name, without the folder, as the sorted comparison below
        // shows. FileName is its title, so two entries can share the title a.
        QCOMPARE(e.FileName, GetFileTitle(e.FullPath));
    }
    QCOMPARE(sorted(paths), sorted({ u"a.b.bmp"_qs, u"a.c.bmp"_qs, u"z.bmp"_qs }));
    QCOMPARE(sorted(titles), sorted({ u"a"_qs, u"a"_qs, u"z"_qs }));
}

void tst_FileLists::getFilesTwiceListsTwice()
{
    CGetFileList list;
    QCOMPARE(list.GetFiles(m_frames + u"/*.bmp"_qs), 3);
    // A second call appends rather than replaces, so the count is 6. Entries 4 to 6 repeat 1 to 3
    // in the same order.
    QCOMPARE(list.GetFiles(m_frames + u"/*.bmp"_qs), 6);
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(list.Files().Item(i + 3)->FullPath, list.Files().Item(i)->FullPath);
}

void tst_FileLists::getFilesOnMissingFolderKeepsEntries()
{
    CGetFileList list;
    QCOMPARE(list.GetFiles(m_dir.filePath(u"missing/*.bmp"_qs)), 0);
    QCOMPARE(list.GetFiles(m_frames + u"/*.bmp"_qs), 3);
    // A failed search adds nothing and keeps the three entries already held; the return value is
    // the total held.
    QCOMPARE(list.GetFiles(m_dir.filePath(u"missing/*.bmp"_qs)), 3);
}

void tst_FileLists::collectionBounds()
{
    CGetFileList list;
    list.GetFiles(m_frames + u"/*.bmp"_qs);
    colFileList& files = list.Files();
    // Item is 1-based and returns nullptr outside 1..Count. Remove returns false out of range and
    // leaves the count unchanged.
    QVERIFY(files.Item(0) == nullptr);
    QVERIFY(files.Item(-1) == nullptr);
    QVERIFY(files.Item(files.Count() + 1) == nullptr);
    QVERIFY(files.Item(files.Count()) != nullptr);
    QVERIFY(!files.Remove(0));
    QVERIFY(!files.Remove(files.Count() + 1));
    QCOMPARE(files.Count(), 3);

    // Add appends a default entry with empty paths and returns a reference to it, and that entry
    // sits at the new last position.
    clsFileList& added = files.Add();
    QVERIFY(added.FullPath.isEmpty());
    QVERIFY(added.FileName.isEmpty());
    QCOMPARE(files.Count(), 4);
    QCOMPARE(files.Item(4), &added);
}

void tst_FileLists::collectionRemoveAndClear()
{
    colFileList files;
    for (const QString& n : { u"one"_qs, u"two"_qs, u"three"_qs })
        files.Add().FullPath = n;
    clsFileList* third = files.Item(3);
    QVERIFY(files.Remove(1));
    QCOMPARE(files.Count(), 2);
    QCOMPARE(files.Item(1)->FullPath, u"two"_qs);
    // After Remove(1) the old third entry moves to position 2 at the same address, so pointers
    // taken earlier stay valid.
    QCOMPARE(files.Item(2), third); // entries survive the removal of others
    QStringList order;
    for (const clsFileList& e : std::as_const(files))
        order << e.FullPath;
    QCOMPARE(order, (QStringList { u"two"_qs, u"three"_qs }));
    files.Clear();
    QCOMPARE(files.Count(), 0);
    // After Clear, iterating visits nothing.
    QVERIFY(files.begin() == files.end());
}

void tst_FileLists::fileTitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("camera name") << u"IMG_0012.JPG"_qs << u"IMG_0012"_qs;
    // The title is the part of the last path component before its first dot, so my.photo.jpg gives
    // my.
    QTest::newRow("two dots") << u"my.photo.jpg"_qs << u"my"_qs;
    QTest::newRow("a.b.bmp") << u"a.b.bmp"_qs << u"a"_qs;
    QTest::newRow("a.c.bmp") << u"a.c.bmp"_qs << u"a"_qs;
    // A leading dot leaves nothing before it, so the title is empty. A trailing separator leaves
    // an empty last component, and the title is empty too.
    QTest::newRow("hidden") << u".hidden"_qs << QString();
    QTest::newRow("no dot") << u"noext"_qs << u"noext"_qs;
    QTest::newRow("folder with dot") << u"/a/b.c/d.e.f"_qs << u"d"_qs;
    QTest::newRow("backslash path") << u"C:\\x.y\\photo.jpg"_qs << u"photo"_qs;
    QTest::newRow("mixed separators") << u"a/b\\c.jpg"_qs << u"c"_qs;
    QTest::newRow("trailing separator") << u"dir/"_qs << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("Japanese") << u"/写真/夏.休み.JPG"_qs << u"夏"_qs;
}

void tst_FileLists::fileTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(GetFileTitle(path), title);
}

QTEST_GUILESS_MAIN(tst_FileLists)
#include "tst_FileLists.moc"

// The one writer of files: temporary names a later run recognises, names claimed in the same
// step as the write, links never written through (presets follow them, pictures never do),
// the system's reason in every failure, and the removal of stale temporaries that never
// touches anything else, nor a temporary another writer holds.
#include "platform/AtomicFileWriter.h"
#include "platform/TemporaryFile.h"
#include "platform/TemporaryName.h"
#include "testutil/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using testutil::readBytes;
using testutil::writeBytes;

// Lists every entry, including dotted, hidden and system ones, then sorts the names so two
// snapshots compare equal regardless of the order the directory returns.
QStringList everything(const QString& folder)
{
    QStringList names
        = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// Runs fn in a forked child and hands back the text it returned; the child dies with _exit, as
// a killed run would, without any destructor of ours.
QString inChild(const std::function<QString()>& fn)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return QStringLiteral("no pipe");
    // Flushed so the child starts with an empty stdout buffer.
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // SIGALRM ends a child that hangs, so the read loop below still reaches end of file.
        alarm(60);
        const QByteArray text = fn().toUtf8();
        // The result is not checked; a short or failed write shows up as a shorter or empty text
        // in the parent.
        [[maybe_unused]] const ssize_t n = ::write(fds[1], text.constData(), size_t(text.size()));
        _exit(0);
    }
    ::close(fds[1]);
    QByteArray text;
    char buffer[512];
    // Read until end of file, which comes only when the child's write end closes at exit; the
    // parent closed its own copy first, or end of file would never arrive.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(buffer, n);
    }
    ::close(fds[0]);
    // The child is reaped so no zombie is left; its status is not looked at.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return QString::fromUtf8(text);
}

} // namespace

class tst_AtomicFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void temporaryNames_data();
    void temporaryNames();
    void claimNeverReplaces_data();
    void claimNeverReplaces();
    void concurrentClaimsGetOneNameEach();
    void presetWriteFollowsLinkPictureReplacesIt();
    void failureSaysTheSystemsReason();
    void staleTemporariesRemovedOthersKept();
    void temporaryOfLiveWriterKept();
    void temporaryOfKilledWriterRemoved();
};

// clang-format off
void tst_AtomicFileWriter::temporaryNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "IMG_0001.jpg";
    QTest::newRow("hidden") << ".a.jpg";
    QTest::newRow("Japanese") << "写真 1.jpg";
    // 251 x's plus ".tif" is 255 bytes, the longest usual name, so the temporary name must be
    // shortened to stay within 255 bytes.
    QTest::newRow("longest name") << QString(251, u'x') + ".tif";
    // 84 characters of 3 UTF-8 bytes each plus ".png" is 256 bytes; the limit counts encoded
    // bytes, not characters.
    QTest::newRow("long Japanese name") << QString(84, u'写') + ".png";
}
// clang-format on

void tst_AtomicFileWriter::temporaryNames()
{
    QFETCH(QString, name);
    const QString tmp = temporaryName(name);
    QVERIFY2(isTemporaryName(tmp), qPrintable(tmp));
    QVERIFY(tmp.startsWith(u'.'));
    QVERIFY(QFile::encodeName(tmp).size() <= 255);
    // Two calls for the same name give different temporaries.
    QVERIFY(temporaryName(name) != tmp);
    // A file of that name can really be made.
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.filePath(tmp), "x"));
    // What the user may have: never taken for ours.
    const QString undotted = QString(tmp).remove(QRegularExpression(QStringLiteral("^\\.+")));
    // The original name, a ".bak" suffix, the name without leading dots, one character chopped,
    // and one replaced by "-" must all be rejected as not ours.
    for (const QString& other : { name, tmp + ".bak", undotted, tmp.chopped(1), tmp.chopped(1) + "-" })
        QVERIFY2(!isTemporaryName(other), qPrintable(other));
}

// clang-format off
void tst_AtomicFileWriter::claimNeverReplaces_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("file") << "file";
    QTest::newRow("hidden file") << "hidden";
    QTest::newRow("folder") << "folder";
    QTest::newRow("dangling link") << "dangling";
    QTest::newRow("link to a file") << "link";
}
// clang-format on

void tst_AtomicFileWriter::claimNeverReplaces()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString name = kind == QLatin1String("hidden") ? ".a.jpg" : "a.jpg";
    const QString path = dir.filePath(name);
    const QString outside = dir.filePath("outside.jpg");
    QVERIFY(writeBytes(outside, "outside"));
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    else if (kind == QLatin1String("dangling"))
        QVERIFY(QFile::link(dir.filePath("gone.jpg"), path));
    else if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(outside, path));
    else
        QVERIFY(writeBytes(path, "old"));
    // Each kind counts as taken, including a dangling link whose target does not exist.
    QVERIFY(nameInUse(path));
    const QStringList before = everything(dir.path());

    QString why;
    // With NameInUse::Keep and no nextName, the write is refused and nothing in the folder or
    // behind the link changes.
    const WrittenFile refused = writeFileAtomically(FileTarget(path, NameInUse::Keep), "new", &why);
    QCOMPARE(int(refused.outcome), int(WrittenFile::NameTaken));
    QCOMPARE(everything(dir.path()), before);
    QCOMPARE(readBytes(outside), QByteArray("outside"));

    FileTarget numbered(path, NameInUse::Keep);
    // nextName(n) gives a_<n+1>.jpg; getting a_2.jpg rather than a_1.jpg shows the first number
    // asked for is 1.
    numbered.nextName = [&](int n) { return dir.filePath(QStringLiteral("a_%1.jpg").arg(n + 1)); };
    const WrittenFile next = writeFileAtomically(numbered, "new", &why);
    QCOMPARE(int(next.outcome), int(WrittenFile::Written));
    QCOMPARE(next.path, dir.filePath("a_2.jpg"));
    QCOMPARE(readBytes(next.path), QByteArray("new"));
    QCOMPARE(readBytes(outside), QByteArray("outside"));
}

void tst_AtomicFileWriter::concurrentClaimsGetOneNameEach()
{
    // Eight writers at once on one name, each numbering on a clash: eight names, eight contents.
    QTemporaryDir dir;
    constexpr int kWriters = 8;
    std::vector<WrittenFile> results(kWriters);
    // A start barrier: each thread counts down and spins until all eight are ready, so the claims
    // really overlap.
    std::atomic<int> waiting { kWriters };
    std::vector<std::thread> threads;
    for (int i = 0; i < kWriters; ++i) {
        threads.emplace_back([&, i] {
            FileTarget target(dir.filePath("a.jpg"), NameInUse::Keep);
            target.nextName = [&](int n) { return dir.filePath(QStringLiteral("a_%1.jpg").arg(n + 1)); };
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();
            results[size_t(i)] = writeFileAtomically(target, QByteArray::number(i), nullptr);
        });
    }
    for (std::thread& t : threads)
        t.join();
    QStringList names;
    for (int i = 0; i < kWriters; ++i) {
        QCOMPARE(int(results[size_t(i)].outcome), int(WrittenFile::Written));
        QCOMPARE(readBytes(results[size_t(i)].path), QByteArray::number(i));
        names << QFileInfo(results[size_t(i)].path).fileName();
    }
    // Exactly eight entries means no name was written twice and no temporary was left behind.
    QCOMPARE(everything(dir.path()).size(), kWriters);
    names.sort();
    QCOMPARE(names, everything(dir.path()));
}

void tst_AtomicFileWriter::presetWriteFollowsLinkPictureReplacesIt()
{
    QTemporaryDir dir;
    const QString real = dir.filePath("real.pro");
    QVERIFY(writeBytes(real, "old"));
    QVERIFY(QFile::link(real, dir.filePath("mine.pro")));
    // A preset kept behind a link (a dotfiles folder) is written where it lives.
    QVERIFY(writeFileAtomically(dir.filePath("mine.pro"), "preset"));
    QCOMPARE(readBytes(real), QByteArray("preset"));
    QVERIFY(QFileInfo(dir.filePath("mine.pro")).isSymLink());
    // A replacing picture write replaces the link, not what it names.
    QVERIFY(QFile::link(real, dir.filePath("a.jpg")));
    // A FileTarget with only a path replaces what is there; here that is the link itself, while
    // real.pro keeps "preset".
    QCOMPARE(int(writeFileAtomically(FileTarget(dir.filePath("a.jpg")), "picture", nullptr).outcome),
        int(WrittenFile::Written));
    QCOMPARE(readBytes(real), QByteArray("preset"));
    QVERIFY(!QFileInfo(dir.filePath("a.jpg")).isSymLink());
    QCOMPARE(readBytes(dir.filePath("a.jpg")), QByteArray("picture"));
    // No temporary remains after either write.
    QCOMPARE(everything(dir.path()), (QStringList { "a.jpg", "mine.pro", "real.pro" }));
}

void tst_AtomicFileWriter::failureSaysTheSystemsReason()
{
    // A file-size limit makes write() fail with EFBIG, as a full disk makes it fail with ENOSPC.
    QTemporaryDir dir;
    const QString path = dir.filePath("big.tif");
    QVERIFY(writeBytes(path, "kept"));
    // Run in a child because setrlimit would otherwise limit this test process too.
    const QString why = inChild([&] {
        // Ignoring SIGXFSZ makes an oversized write() fail with EFBIG instead of killing the
        // process.
        std::signal(SIGXFSZ, SIG_IGN);
        // The 1000-byte limit is below the 4096 bytes written, so the write must fail.
        const rlimit rl { 1000, 1000 };
        if (setrlimit(RLIMIT_FSIZE, &rl) != 0)
            return QStringLiteral("no limit");
        QString reason;
        return writeFileAtomically(path, QByteArray(4096, 'x'), &reason) ? QStringLiteral("written") : reason;
    });
    if (why == QLatin1String("no limit"))
        QSKIP("this machine refuses a file-size limit");
    // The reason carries both the system's text for EFBIG and the program's own message.
    QVERIFY2(why.contains(qt_error_string(EFBIG)), qPrintable(why));
    QVERIFY2(why.contains(QStringLiteral("ﾌｧｲﾙが大きすぎます")), qPrintable(why));
    // After the failure, the old file keeps its bytes and no temporary is left.
    QCOMPARE(readBytes(path), QByteArray("kept"));
    QCOMPARE(everything(dir.path()), QStringList { "big.tif" });
}

void tst_AtomicFileWriter::staleTemporariesRemovedOthersKept()
{
    QTemporaryDir dir;
    const QString d = dir.path() + u'/';
    const QString outside = dir.filePath("outside");
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(writeBytes(outside + "/victim.jpg", "victim"));
    // A real temporary name written as a plain file that no writer holds: a stale leftover.
    const QString stale = temporaryName("a.jpg");
    QVERIFY(writeBytes(d + stale, "half a picture"));
    QVERIFY(writeBytes(d + temporaryName("b.tif"), ""));
    // Anything else, however alike, stays: the user's files, links, FIFOs and folders.
    const QStringList kept = { "a.jpg", ".a.jpg.mivora-tmp-12345", "a.jpg.mivora-tmp-ABCDEF",
        ".a.jpg.mivora-tmp-ABCDEF.bak", ".c.jpg.mivora-tmp-LINK01", ".d.jpg.mivora-tmp-FIFO01",
        ".e.jpg.mivora-tmp-DIR001", ".f.jpg.mivora-tmp-DANGLE" };
    for (const QString& name : kept.mid(0, 4))
        QVERIFY(writeBytes(d + name, "mine"));
    QVERIFY(QFile::link(outside + "/victim.jpg", d + kept[4]));
    QVERIFY(::mkfifo(QFile::encodeName(d + kept[5]).constData(), 0600) == 0);
    QVERIFY(QDir().mkpath(d + kept[6]));
    QVERIFY(QFile::link(outside + "/gone.jpg", d + kept[7]));

    // Exactly the two real temporaries are removed, the empty one included.
    QCOMPARE(removeStaleTemporaries(dir.path()), 2);
    QStringList expected = kept + QStringList { "outside" };
    expected.sort();
    QCOMPARE(everything(dir.path()), expected);
    // The link into outside was removed or left, but never written through.
    QCOMPARE(readBytes(outside + "/victim.jpg"), QByteArray("victim"));
    for (const QString& name : kept.mid(0, 4))
        QCOMPARE(readBytes(d + name), QByteArray("mine"));
}

void tst_AtomicFileWriter::temporaryOfLiveWriterKept()
{
    // Another run's file in flight: created and locked, not yet placed.
    QTemporaryDir dir;
    {
        TemporaryFile inFlight;
        QVERIFY(inFlight.create(dir.path(), "a.jpg"));
        QVERIFY(inFlight.write("so far"));
        QCOMPARE(everything(dir.path()).size(), 1);
        // The temporary is held by a live TemporaryFile, so nothing is removed.
        QCOMPARE(removeStaleTemporaries(dir.path()), 0);
        QCOMPARE(everything(dir.path()).size(), 1);
        // Placing the temporary renames it to a.jpg, leaving one entry with the written bytes.
        QCOMPARE(int(inFlight.placeAs(dir.filePath("a.jpg"), false)), int(TemporaryFile::Placed::Yes));
    }
    QCOMPARE(everything(dir.path()), QStringList { "a.jpg" });
    QCOMPARE(readBytes(dir.filePath("a.jpg")), QByteArray("so far"));
}

void tst_AtomicFileWriter::temporaryOfKilledWriterRemoved()
{
    QTemporaryDir dir;
    const QString left = inChild([&] {
        static TemporaryFile killed; // never destroyed: the child ends as if killed
        if (!killed.create(dir.path(), "a.jpg") || !killed.write(QByteArray(100000, 'x')))
            return QStringLiteral("failed");
        return QStringLiteral("left");
    });
    QCOMPARE(left, QStringLiteral("left"));
    // The child died holding the temporary, so exactly one temporary-named file is left.
    const QStringList leftover = everything(dir.path());
    QCOMPARE(leftover.size(), 1);
    QVERIFY(isTemporaryName(leftover.first()));
    // With its writer gone, the leftover counts as stale and is removed.
    QCOMPARE(removeStaleTemporaries(dir.path()), 1);
    QVERIFY(everything(dir.path()).isEmpty());
}

QTEST_GUILESS_MAIN(tst_AtomicFileWriter)
#include "tst_AtomicFileWriter.moc"

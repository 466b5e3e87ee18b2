// Faults while writing: a full disk, a target folder that disappears, a read-only target, an
// output name taken by a folder, a source cut short or swapped for a FIFO after listing,
// temporaries a killed run left, and failed saves of presets and of the window position file.
// Each must end normally, convert what it can, say why a file failed, leave no partial or
// temporary file, and keep what was on disk before byte-for-byte.
//
// The full disk is a file-size limit (RLIMIT_FSIZE, with SIGXFSZ ignored so write() fails with
// EFBIG) set in a forked child; the read-only target runs in a child that drops to an
// unprivileged user, since root ignores permission bits.
#include "engine/BatchRun.h"
#include "engine/ConvertFile.h"
#include "engine/kit/ImageKit.h"
#include "platform/ProgramFolder.h"
#include "platform/TemporaryName.h"
#include "runsetup/RunSettingsFromRecord.h"
#include "settings/WindowPosition.h"
#include "settings/basIO.h"
#include "testutil/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <mutex>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using testutil::kChildCannotLimit;
using testutil::runInChild;

namespace
{

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Every entry of a folder, hidden ones included, sorted: a leftover temporary file shows here.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// A JPEG source: a smooth gradient compresses to a few kilobytes; noise to hundreds.
void makeJpeg(ImageKit& kit, const QString& path, int w, int h, bool noisy)
{
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(42);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = noisy ? (rng.generate() | 0xff000000u) : qRgb(x * 255 / w, y * 255 / h, 128);
    }
    const ImageHandle handle = kit.adopt(img);
    QVERIFY(handle != 0);
    QVERIFY(kit.IKJpegFileSave(path, handle, false, 95, 2));
    kit.IKFreeMemory(handle);
}

// The result of one run as a small number a child can return as its exit status.
int encodeSummary(const BatchSummary& s)
{
    return s.converted + 10 * int(s.failed.size());
}

} // namespace

class tst_WriteFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void fullDisk_data();
    void fullDisk();
    void targetFolderRemovedDuringRun();
    void readOnlyTarget();
    void outputNameTakenByFolder();
    void sourceTruncatedAfterListing_data();
    void sourceTruncatedAfterListing();
    void sourceSwappedForFifoAfterListing();
    void fullDiskSaysWhy();
    void staleTemporariesRemovedAtStart();

    void presetSaveOnFullDisk();
    void presetSaveIntoReadOnlyFolder();
    void windowPositionSaveOnFullDisk();

private:
    // Three sources a.jpg, b.jpg, c.jpg; b is noise (a large output) when noisyB.
    void makeSources(bool noisyB);
    Settings runSettings() const;
    BatchSummary runBatch(const BatchFileStep& step = {});

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_src, m_dst;
    ImageKit m_kit;
    int m_outputWidth = 640;
    const QByteArray m_oldOutput = QByteArray("an earlier b.jpg that must survive\n");
};

void tst_WriteFaults::init()
{
    m_outputWidth = 640;
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // An unprivileged child must reach the sandbox.
    QVERIFY(chmod(QFile::encodeName(m_dir->path()).constData(), 0755) == 0);
    m_src = m_dir->filePath(QStringLiteral("src"));
    m_dst = m_dir->filePath(QStringLiteral("dst"));
    QVERIFY(QDir().mkpath(m_src));
    QVERIFY(QDir().mkpath(m_dst));
}

void tst_WriteFaults::makeSources(bool noisyB)
{
    makeJpeg(m_kit, m_src + QStringLiteral("/a.jpg"), 160, 120, false);
    makeJpeg(m_kit, m_src + QStringLiteral("/b.jpg"), 640, 480, noisyB);
    makeJpeg(m_kit, m_src + QStringLiteral("/c.jpg"), 160, 120, false);
}

Settings tst_WriteFaults::runSettings() const
{
    Settings s;
    s.kihon.InportFolder = m_src;
    s.kihon.ExportFolder = m_dst;
    s.kihon.NewWidth = m_outputWidth;
    s.kihon.NewHeight = m_outputWidth * 3 / 4;
    s.type.Type = 0;
    s.type.JpegQuality = 100;
    s.type.JpegDownSamp = 0;
    return s;
}

BatchSummary tst_WriteFaults::runBatch(const BatchFileStep& step)
{
    BatchRun run(runSettingsFromRecord(runSettings(), m_dir->path()), m_kit);
    run.setJobs(1); // list order, so a step can act between two files
    if (step)
        run.setFileStep(step);
    return run.run();
}

void tst_WriteFaults::fullDisk_data()
{
    QTest::addColumn<int>("size"); // output W (H is 3/4 of it)
    QTest::addColumn<int>("limitBytes");
    QTest::addColumn<QStringList>("converted");
    // The gradients' outputs fit under the limit; the noise's does not.
    QTest::newRow("large output over the limit") << 640 << 200 * 1024 << QStringList { "a.jpg", "c.jpg" };
    // Small outputs stay in the file's write buffer until it is closed: the failure shows
    // only then, and must still keep the earlier file.
    QTest::newRow("small outputs over the limit") << 64 << 400 << QStringList {};
}

void tst_WriteFaults::fullDisk()
{
    QFETCH(int, size);
    QFETCH(int, limitBytes);
    QFETCH(QStringList, converted);
    makeSources(true);
    QVERIFY(writeAll(m_dst + QStringLiteral("/b.jpg"), m_oldOutput));
    m_outputWidth = size;
    const int status = runInChild({ limitBytes, false }, [&] { return encodeSummary(runBatch()); });
    if (status == kChildCannotLimit)
        QSKIP("this machine refuses a file-size limit");
    QCOMPARE(status, int(converted.size()) + 10 * (3 - int(converted.size())));
    QStringList expected = converted + QStringList { "b.jpg" };
    expected.sort();
    QCOMPARE(entriesOf(m_dst), expected);
    QCOMPARE(readAll(m_dst + QStringLiteral("/b.jpg")), m_oldOutput);
    for (const QString& name : converted)
        QCOMPARE(QImage(m_dst + QLatin1Char('/') + name).size(), QSize(size, size * 3 / 4));
}

void tst_WriteFaults::targetFolderRemovedDuringRun()
{
    makeSources(false);
    // The folder vanishes before the second file (a card pulled out) and is back, empty,
    // before the third. The list keeps the directory's order, so count rather than name.
    QStringList order;
    const BatchSummary s = runBatch([&](const RunSettings& rs, const QString& name, ImageKit& kit) {
        order << name;
        if (order.size() == 2)
            QDir(m_dst).removeRecursively();
        if (order.size() == 3)
            QDir().mkpath(m_dst);
        return ConvertFile(rs, name, kit);
    });
    QCOMPARE(s.total, 3);
    QCOMPARE(order.size(), 3);
    QCOMPARE(s.converted, 2);
    QCOMPARE(s.failed.size(), 1);
    QCOMPARE(s.failed.at(0).sourceName, order.at(1));
    QCOMPARE(s.failed.at(0).outcome, FileOutcome::NotWritten);
    QCOMPARE(entriesOf(m_dst), QStringList { order.at(2) });
    // Nothing was written beside the lost folder either.
    QCOMPARE(entriesOf(m_dir->path()), (QStringList { "dst", "src" }));
    QCOMPARE(m_kit.liveCount(), 0);
}

void tst_WriteFaults::readOnlyTarget()
{
    makeSources(false);
    QVERIFY(writeAll(m_dst + QStringLiteral("/b.jpg"), m_oldOutput));
    QVERIFY(chmod(QFile::encodeName(m_dst).constData(), 0555) == 0);
    const int status = runInChild({ -1, true }, [&] { return encodeSummary(runBatch()); });
    chmod(QFile::encodeName(m_dst).constData(), 0755);
    if (status == kChildCannotLimit)
        QSKIP("cannot run as an unprivileged user here");
    QCOMPARE(status, 0 + 10 * 3);
    QCOMPARE(entriesOf(m_dst), QStringList { "b.jpg" });
    QCOMPARE(readAll(m_dst + QStringLiteral("/b.jpg")), m_oldOutput);
}

void tst_WriteFaults::outputNameTakenByFolder()
{
    makeSources(false);
    QVERIFY(QDir().mkpath(m_dst + QStringLiteral("/b.jpg")));
    QVERIFY(writeAll(m_dst + QStringLiteral("/b.jpg/inside.txt"), m_oldOutput));
    const BatchSummary s = runBatch();
    QCOMPARE(s.converted, 2);
    QCOMPARE(s.failed.size(), 1);
    QCOMPARE(s.failed.at(0).sourceName, QStringLiteral("b.jpg"));
    QCOMPARE(s.failed.at(0).outcome, FileOutcome::NotWritten);
    QCOMPARE(entriesOf(m_dst), (QStringList { "a.jpg", "b.jpg", "c.jpg" }));
    QCOMPARE(entriesOf(m_dst + QStringLiteral("/b.jpg")), QStringList { "inside.txt" });
    QCOMPARE(readAll(m_dst + QStringLiteral("/b.jpg/inside.txt")), m_oldOutput);
}

void tst_WriteFaults::sourceTruncatedAfterListing_data()
{
    QTest::addColumn<int>("keepBytes");
    QTest::newRow("empty") << 0;
    QTest::newRow("start of image only") << 2;
    QTest::newRow("inside the headers") << 100;
}

void tst_WriteFaults::sourceTruncatedAfterListing()
{
    QFETCH(int, keepBytes);
    makeSources(false);
    QVERIFY(writeAll(m_dst + QStringLiteral("/b.jpg"), m_oldOutput));
    const BatchSummary s = runBatch([&](const RunSettings& rs, const QString& name, ImageKit& kit) {
        if (name == QLatin1String("b.jpg"))
            QFile::resize(m_src + QStringLiteral("/b.jpg"), keepBytes);
        return ConvertFile(rs, name, kit);
    });
    QCOMPARE(s.converted, 2);
    QCOMPARE(s.failed.size(), 1);
    QCOMPARE(s.failed.at(0).sourceName, QStringLiteral("b.jpg"));
    QCOMPARE(s.failed.at(0).outcome, FileOutcome::Unreadable);
    QCOMPARE(entriesOf(m_dst), (QStringList { "a.jpg", "b.jpg", "c.jpg" }));
    QCOMPARE(readAll(m_dst + QStringLiteral("/b.jpg")), m_oldOutput);
    QCOMPARE(m_kit.liveCount(), 0);
}

void tst_WriteFaults::sourceSwappedForFifoAfterListing()
{
    makeSources(false);
    const QByteArray fifo = QFile::encodeName(m_src + QStringLiteral("/b.jpg"));
    // The guard: should a decoder block in open() on the FIFO, a writer opened after a while
    // releases it, and the test fails instead of hanging.
    std::mutex mutex;
    std::condition_variable ended;
    bool runEnded = false;
    bool released = false;
    std::thread guard([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (ended.wait_for(lock, std::chrono::seconds(30), [&] { return runEnded; }))
            return;
        const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        released = fd >= 0;
        if (fd >= 0)
            ::close(fd);
    });
    const BatchSummary s = runBatch([&](const RunSettings& rs, const QString& name, ImageKit& kit) {
        if (name == QLatin1String("b.jpg"))
            (void)(QFile::remove(m_src + QStringLiteral("/b.jpg")) && ::mkfifo(fifo.constData(), 0600) == 0);
        return ConvertFile(rs, name, kit);
    });
    {
        std::lock_guard<std::mutex> lock(mutex);
        runEnded = true;
    }
    ended.notify_all();
    guard.join();
    QVERIFY2(!released, "the run waited on the FIFO");
    QCOMPARE(s.converted, 2);
    QCOMPARE(s.failed.size(), 1);
    QCOMPARE(s.failed.at(0).sourceName, QStringLiteral("b.jpg"));
    QCOMPARE(s.failed.at(0).outcome, FileOutcome::Unreadable);
    QVERIFY2(s.failed.at(0).reason.contains(QStringLiteral("FIFO")), qPrintable(s.failed.at(0).reason));
    QCOMPARE(entriesOf(m_dst), (QStringList { "a.jpg", "c.jpg" }));
    QCOMPARE(m_kit.liveCount(), 0);
}

void tst_WriteFaults::fullDiskSaysWhy()
{
    // The reason of each failure comes back from the child through a pipe.
    makeSources(true);
    int fds[2];
    QVERIFY(::pipe(fds) == 0);
    const int status = runInChild({ 200 * 1024, false }, [&] {
        ::close(fds[0]);
        const BatchSummary s = runBatch();
        QByteArray text;
        for (const BatchFailure& f : s.failed)
            text += f.sourceName.toUtf8() + ": " + f.reason.toUtf8() + '\n';
        [[maybe_unused]] const ssize_t n = ::write(fds[1], text.constData(), size_t(text.size()));
        return encodeSummary(s);
    });
    ::close(fds[1]);
    QByteArray text;
    char buffer[1024];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(fds[0]);
    if (status == kChildCannotLimit)
        QSKIP("this machine refuses a file-size limit");
    QCOMPARE(status, 2 + 10 * 1);
    // The file-size limit stands for a full disk: EFBIG here, ENOSPC there.
    const QString reasons = QString::fromUtf8(text);
    QVERIFY2(reasons.startsWith(QStringLiteral("b.jpg: ")), qPrintable(reasons));
    QVERIFY2(reasons.contains(qt_error_string(EFBIG)), qPrintable(reasons));
    QVERIFY2(!reasons.contains(QStringLiteral("Unknown error"))
            && !reasons.contains(QStringLiteral("未知のエラー")),
        qPrintable(reasons));
}

void tst_WriteFaults::staleTemporariesRemovedAtStart()
{
    makeSources(false);
    // Left by killed runs: one in the target, one with the name of an output to come.
    const QString stale1 = temporaryName(QStringLiteral("a.jpg"));
    const QString stale2 = temporaryName(QStringLiteral("old.tif"));
    QVERIFY(writeAll(m_dst + u'/' + stale1, QByteArray(5000, 'x')));
    QVERIFY(writeAll(m_dst + u'/' + stale2, QByteArray()));
    // Another run's file in flight (its lock is held), and a user's file that only looks alike.
    const QString inFlight = temporaryName(QStringLiteral("c.jpg"));
    QVERIFY(writeAll(m_dst + u'/' + inFlight, "in flight"));
    const int held = ::open(QFile::encodeName(m_dst + u'/' + inFlight).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    QVERIFY(::flock(held, LOCK_EX) == 0);
    const QString userFile = QStringLiteral("a.jpg.mivora-tmp-notes");
    QVERIFY(writeAll(m_dst + u'/' + userFile, "mine"));

    const BatchSummary s = runBatch();
    ::close(held);
    QCOMPARE(s.converted, 3);
    QStringList expected = { "a.jpg", "b.jpg", "c.jpg", inFlight, userFile };
    expected.sort();
    QStringList found = entriesOf(m_dst);
    found.sort();
    QCOMPARE(found, expected);
    QCOMPARE(readAll(m_dst + u'/' + userFile), QByteArray("mine"));
}

void tst_WriteFaults::presetSaveOnFullDisk()
{
    // A short hand-made preset: the save must grow it key by key, and the limit stops it
    // after the first few keys.
    const QString path = m_dir->filePath(QStringLiteral("mine.pro"));
    const QByteArray before("; my preset\r\n[Kihon]\r\nNewWidth=800\r\nNewHeight=600\r\n");
    QVERIFY(writeAll(path, before));
    Settings s = runSettings();
    s.kihon.NewWidth = 1024;
    int errorCode = 0;
    const int status = runInChild({ before.size() + 60, false }, [&] {
        int code = 0;
        return SavePreset(s, path, code) ? 1 : 0;
    });
    if (status == kChildCannotLimit)
        QSKIP("this machine refuses a file-size limit");
    QCOMPARE(status, 0);
    QCOMPARE(readAll(path), before);
    QCOMPARE(entriesOf(m_dir->path()), (QStringList { "dst", "mine.pro", "src" }));
    // Without the limit the same save succeeds: the failure was the disk's.
    QVERIFY(SavePreset(s, path, errorCode));
}

void tst_WriteFaults::presetSaveIntoReadOnlyFolder()
{
    const QString path = m_dst + QStringLiteral("/mine.pro");
    Settings old = runSettings();
    int errorCode = 0;
    QVERIFY(SavePreset(old, path, errorCode));
    const QByteArray before = readAll(path);
    QVERIFY(chmod(QFile::encodeName(m_dst).constData(), 0555) == 0);
    Settings changed = old;
    changed.kihon.NewWidth = 1024;
    const int status = runInChild({ -1, true }, [&] {
        int code = 0;
        return SavePreset(changed, path, code) ? 1 : 0;
    });
    chmod(QFile::encodeName(m_dst).constData(), 0755);
    if (status == kChildCannotLimit)
        QSKIP("cannot run as an unprivileged user here");
    QCOMPARE(status, 0);
    QCOMPARE(readAll(path), before);
    QCOMPARE(entriesOf(m_dst), QStringList { "mine.pro" });
}

void tst_WriteFaults::windowPositionSaveOnFullDisk()
{
    setProgramFolder(m_dir->path());
    setProgramBaseName(QStringLiteral("mivora"));
    const QString path = WindowPosition::filePath();
    const QByteArray before("[Main]\r\nTop=1200\r\nLeft=3000\r\n");
    QVERIFY(writeAll(path, before));
    // Room for the new section and its Top, not for its Left.
    const int status = runInChild({ before.size() + 30, false },
        [&] { return WindowPosition::store(QStringLiteral("Progress"), QPoint(100, 80), 96) ? 1 : 0; });
    setProgramFolder(QString());
    setProgramBaseName(QString());
    if (status == kChildCannotLimit)
        QSKIP("this machine refuses a file-size limit");
    QCOMPARE(status, 0);
    QCOMPARE(readAll(path), before);
    QCOMPARE(entriesOf(m_dir->path()), (QStringList { "dst", "mivora.ini", "src" }));
}

QTEST_MAIN(tst_WriteFaults)
#include "tst_WriteFaults.moc"

// A run whose worker threads the system will not start (an address-space limit leaves no room
// for their stacks, as `ulimit -v` does): it converts every file on fewer workers instead of
// aborting. The limit is set in a forked child, just above what the process already maps.
#include "engine/BatchRun.h"
#include "engine/kit/ImageKit.h"
#include "runsetup/RunSettingsFromRecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int kChildCannotLimit = 77;

// Bytes of address space the process maps now (/proc/self/statm counts pages).
long long mappedBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
}

} // namespace

class tst_ThreadLimit : public QObject
{
    Q_OBJECT

private slots:
    void workersThatCannotStartLeaveFewer();
};

void tst_ThreadLimit::workersThatCannotStartLeaveFewer()
{
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer reserves terabytes of address space for its shadow: under the limit it is
    // the sanitizer that cannot start a thread's stack, not the run.
    QSKIP("an address-space limit stops AddressSanitizer itself");
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString src = dir.filePath(QStringLiteral("src")), dst = dir.filePath(QStringLiteral("dst"));
    QVERIFY(QDir().mkpath(src) && QDir().mkpath(dst));
    ImageKit kit;
    QImage img(32, 24, QImage::Format_RGB32);
    img.fill(qRgb(200, 40, 40));
    const ImageHandle h = kit.adopt(img);
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg", "d.jpg" })
        QVERIFY(kit.IKJpegFileSave(src + '/' + QLatin1String(name), h, false, 90, 2));
    kit.IKFreeMemory(h);
    Settings s;
    s.kihon.InportFolder = src;
    s.kihon.ExportFolder = dst;
    s.kihon.NewWidth = 16;
    s.kihon.NewHeight = 12;

    QThreadPool::globalInstance()->waitForDone(); // no pool thread may be copied into the child
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        alarm(120);
        // Room for the small pictures, none for another thread's stack (2 to 8 MB).
        const long long now = mappedBytes();
        const rlimit rl { rlim_t(now + 1024 * 1024), rlim_t(now + 1024 * 1024) };
        if (now <= 0 || setrlimit(RLIMIT_AS, &rl) != 0)
            _exit(kChildCannotLimit);
        // Stacks of threads that ended earlier are kept for reuse and need no new room: held
        // threads take them all, until the limit stops one, so the run's workers find none.
        std::mutex lock;
        std::condition_variable wake;
        bool release = false;
        std::vector<std::thread> held;
        try {
            for (int i = 0; i < 64; ++i)
                held.emplace_back([&] {
                    std::unique_lock<std::mutex> l(lock);
                    wake.wait(l, [&] { return release; });
                });
        } catch (const std::system_error&) {
        }
        const auto letGo = [&] {
            {
                std::lock_guard<std::mutex> l(lock);
                release = true;
            }
            wake.notify_all();
            for (std::thread& t : held)
                t.join();
        };
        if (held.size() == 64) { // the limit stops no thread: the test would prove nothing
            letGo();
            _exit(kChildCannotLimit);
        }
        ImageKit childKit;
        BatchRun run(runSettingsFromRecord(s, dir.path()), childKit);
        run.setJobs(2);
        const BatchSummary summary = run.run();
        letGo();
        _exit(summary.converted == 4 && summary.failed.isEmpty() ? 0 : 1);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        QCOMPARE(errno, EINTR);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kChildCannotLimit)
        QSKIP("an address-space limit does not stop threads here");
    QVERIFY2(
        WIFEXITED(status), qPrintable(QStringLiteral("the run died of signal %1").arg(WTERMSIG(status))));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(QDir(dst).entryList(QDir::Files).size(), 4);
}

QTEST_GUILESS_MAIN(tst_ThreadLimit)
#include "tst_ThreadLimit.moc"

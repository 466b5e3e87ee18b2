// Memory under load: mivora-cli over 200 photos must peak no higher than over 20, within a
// small margin. A run that kept anything per file (images, buffers, list entries that grow)
// would show it here. Each run is its own process, so its peak (ru_maxrss) is its own.
#include "engine/kit/ImageKit.h"
#include "settings/basIO.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// The two file counts are compared: a per-file leak over 200 files would show against 20.
constexpr int kFewFiles = 20;
constexpr int kManyFiles = 200;
constexpr int kPhotoW = 1600;
constexpr int kPhotoH = 1200;

// A photo-like picture: smooth light with fine texture, so the JPEG is neither trivial nor noise.
QImage makePhoto(int seed)
{
    QImage img(kPhotoW, kPhotoH, QImage::Format_RGB32);
    for (int y = 0; y < kPhotoH; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < kPhotoW; ++x) {
            // t stays within 0..31 because of & 31; the seed shifts it so each file differs.
            const int t = ((x * 7 + y * 13 + seed * 31) ^ (x * y)) & 31;
            // Each channel is masked to 0..255 and may wrap: at x=1599 red is 199+t+seed, which
            // passes 255 for larger seeds.
            line[x] = qRgb((x * 200 / kPhotoW + t + seed) & 255, (y * 200 / kPhotoH + t) & 255,
                (128 + t * 2 + seed * 3) & 255);
        }
    }
    return img;
}

// exitCode stays -1 when fork or wait4 fails, and the caller's QCOMPARE against 0 then fails.
struct RunFigures {
    int exitCode = -1;
    long maxRssKb = 0;
};

// Runs mivora-cli and returns its exit status and its own peak resident size.
RunFigures runCli(const QStringList& args)
{
    // fork and execv are used instead of QProcess so that wait4 returns the rusage of this one
    // child.
    const QByteArray program = QByteArray(MIVORA_BIN_DIR) + "/mivora-cli";
    // storage keeps the byte arrays alive while argv points into them; argv[0] is the program
    // path, and execv needs the final nullptr.
    QList<QByteArray> storage { program };
    for (const QString& a : args)
        storage << QFile::encodeName(a);
    std::vector<char*> argv;
    for (QByteArray& a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    RunFigures f;
    // Output the test has buffered so far is written before the child starts.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0)
        return f;
    if (pid == 0) {
        execv(program.constData(), argv.data());
        // This is reached only when execv fails; _exit skips the parent's atexit handlers and
        // stdio buffers, and 127 becomes the exit code.
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    // An interrupted wait is retried; any other error leaves exitCode at -1.
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            return f;
    }
    // A signal death maps to 128 plus the signal number, so SIGKILL gives 137, which is never 0.
    f.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // On Linux, ru_maxrss is in kilobytes.
    f.maxRssKb = usage.ru_maxrss;
    return f;
}

} // namespace

class tst_MemoryLoad : public QObject
{
    Q_OBJECT

private slots:
    void peakMemoryStaysFlat();
};

void tst_MemoryLoad::peakMemoryStaysFlat()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("under AddressSanitizer the peak measures its quarantine, not the program");
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString many = dir.filePath(QStringLiteral("many"));
    const QString few = dir.filePath(QStringLiteral("few"));
    QVERIFY(QDir().mkpath(many));
    QVERIFY(QDir().mkpath(few));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("out-few"))));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("out-many"))));

    ImageKit kit;
    // 200 distinct JPEGs are written; the first 20 are linked or, failing that, copied into few/,
    // so both runs read identical files.
    for (int i = 0; i < kManyFiles; ++i) {
        const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        const ImageHandle h = kit.adopt(makePhoto(i));
        QVERIFY(h != 0);
        QVERIFY(kit.IKJpegFileSave(many + QLatin1Char('/') + name, h, false, 90, 0));
        // Each handle is freed right away, so the test process does not hold 200 full-size
        // pictures.
        kit.IKFreeMemory(h);
        if (i < kFewFiles)
            QVERIFY(QFile::link(many + QLatin1Char('/') + name, few + QLatin1Char('/') + name)
                || QFile::copy(many + QLatin1Char('/') + name, few + QLatin1Char('/') + name));
    }

    // Every step that holds pixels: resize, frame, sharpening, and a JPEG written per file.
    Settings s;
    s.kihon.NewWidth = 800;
    s.kihon.NewHeight = 600;
    s.type.Type = 0;
    s.type.JpegQuality = 90;
    s.frame.IsFrame = 1;
    s.frame.FrameSize = 0;
    s.frame.Frame = QStringLiteral("classic43");
    s.other.IsSharp = 1;
    s.other.Sharp = 30;
    const QString preset = dir.filePath(QStringLiteral("load.pro"));
    int errorCode = 0;
    // The preset holds the settings listed above, and both runs read the same file.
    QVERIFY(SavePreset(s, preset, errorCode));

    // Both runs share --jobs 2, so they differ only in the number of files.
    const QStringList common { QStringLiteral("--quiet"), QStringLiteral("--jobs"), QStringLiteral("2") };
    const RunFigures f20 = runCli(QStringList { preset, QStringLiteral("--input"), few,
                                      QStringLiteral("--output"), dir.filePath("out-few") }
        + common);
    const RunFigures f200 = runCli(QStringList { preset, QStringLiteral("--input"), many,
                                       QStringLiteral("--output"), dir.filePath("out-many") }
        + common);
    QCOMPARE(f20.exitCode, 0);
    QCOMPARE(f200.exitCode, 0);
    // The output counts show that every file was really processed before the peaks are compared.
    QCOMPARE(QDir(dir.filePath("out-few")).entryList(QDir::Files).size(), kFewFiles);
    QCOMPARE(QDir(dir.filePath("out-many")).entryList(QDir::Files).size(), kManyFiles);

    // The allowance is 10% of the small run's peak plus 8 MiB: with a peak of 150000 KiB the limit
    // is 150000+15000+8192=173192 KiB.
    const long marginKb = f20.maxRssKb / 10 + 8 * 1024;
    qInfo("peak RSS after %d files: %ld KiB; after %d files: %ld KiB (allowed up to %ld KiB)", kFewFiles,
        f20.maxRssKb, kManyFiles, f200.maxRssKb, f20.maxRssKb + marginKb);
    QVERIFY2(f200.maxRssKb <= f20.maxRssKb + marginKb,
        qPrintable(QStringLiteral("peak grew from %1 KiB to %2 KiB").arg(f20.maxRssKb).arg(f200.maxRssKb)));
}

QTEST_MAIN(tst_MemoryLoad)
#include "tst_MemoryLoad.moc"

// Two and three mivora-cli runs of one source folder into one target, started at the same
// moment, in every output format: with the overwrite guard exactly one run writes each name
// and the others count it as refused; with AddNumber every run keeps all its outputs under
// names of their own. Nothing is lost, nothing is counted twice, and no temporary is left.
#include "engine/kit/ImageKit.h"
#include "testutil/ExamplePreset.h"
#include "testutil/FileBytes.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int kSources = 12;

// How often each case is repeated: MIVORA_PARALLEL_REPEATS, default 2 (the race shows in most
// repetitions when the names are not claimed in one step).
int repeats()
{
    const int n = qEnvironmentVariableIntValue("MIVORA_PARALLEL_REPEATS");
    return n > 0 ? n : 2;
}

int countAfter(const QString& text, const QString& label)
{
    const QRegularExpression re(QRegularExpression::escape(label) + QStringLiteral(" (\\d+)"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

struct Outcome {
    int code = -1;
    int converted = -1;
    int refused = -1;
    QString out;
};

// Starts `runs` mivora-cli behind one barrier: each waits in the shell's `read` on a FIFO the
// test holds open; once all have said they are ready, one write releases them together.
std::vector<Outcome> runTogether(const QString& fifo, const QString& preset, int runs)
{
    std::vector<Outcome> results(static_cast<size_t>(runs));
    const int gate = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_CLOEXEC);
    if (gate < 0)
        return results;
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < runs; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"), QStringLiteral("echo ready; read go < \"$0\"; exec \"$@\""), fifo,
                QStringLiteral(MIVORA_BIN_DIR "/mivora-cli"), QStringLiteral("--lang"), QStringLiteral("ja"),
                QStringLiteral("--jobs"), QStringLiteral("2"), preset });
        procs.push_back(std::move(p));
    }
    std::vector<QByteArray> out(static_cast<size_t>(runs));
    bool allReady = true;
    for (int i = 0; i < runs; ++i) {
        QProcess& p = *procs[size_t(i)];
        while (!out[size_t(i)].startsWith("ready\n") && p.state() != QProcess::NotRunning
            && p.waitForReadyRead(30000))
            out[size_t(i)] += p.readAllStandardOutput();
        allReady = allReady && out[size_t(i)].startsWith("ready\n");
    }
    // One line per run in one write: every `read` ends at its own line.
    const QByteArray lines(qsizetype(runs), '\n');
    const bool released = allReady && ::write(gate, lines.constData(), size_t(lines.size())) == lines.size();
    for (int i = 0; i < runs; ++i) {
        QProcess& p = *procs[size_t(i)];
        if (!released)
            p.kill();
        if (!p.waitForFinished(120000))
            p.kill();
        out[size_t(i)] += p.readAllStandardOutput() + p.readAllStandardError();
        Outcome& r = results[size_t(i)];
        r.code = released && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(out[size_t(i)]);
        r.converted = countAfter(r.out, QStringLiteral("変換:"));
        r.refused = countAfter(r.out, QStringLiteral("上書き禁止で変換せず:"));
    }
    ::close(gate);
    return results;
}

} // namespace

class tst_ParallelRuns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyOutputKept_data();
    void everyOutputKept();

private:
    QTemporaryDir m_dir;
    QString m_in;
};

void tst_ParallelRuns::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_in = m_dir.filePath(QStringLiteral("in"));
    QVERIFY(QDir().mkpath(m_in));
    ImageKit kit;
    for (int i = 0; i < kSources; ++i) {
        QImage img(48, 36, QImage::Format_RGB32);
        img.fill(QColor(20 * i, 200 - 10 * i, 90));
        const ImageHandle h = kit.adopt(img);
        QVERIFY(kit.IKJpegFileSave(
            m_in + QStringLiteral("/p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), h, false, 90, 2));
        kit.IKFreeMemory(h);
    }
}

void tst_ParallelRuns::everyOutputKept_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("addNumber");
    const char* const extensions[]
        = { ".jpg", ".jpg", ".bmp", ".tif", ".tif", ".gif", ".png", ".webp", ".avif" };
    for (int type = 0; type < 9; ++type) {
        for (const bool addNumber : { false, true })
            QTest::addRow("Type=%d %s", type, addNumber ? "AddNumber" : "guard")
                << type << QString::fromLatin1(extensions[type]) << addNumber;
    }
}

void tst_ParallelRuns::everyOutputKept()
{
    QFETCH(int, type);
    QFETCH(QString, extension);
    QFETCH(bool, addNumber);
    const QString fifo = m_dir.filePath(QStringLiteral("gate"));
    if (!QFileInfo::exists(fifo))
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QString out = m_dir.filePath(QStringLiteral("out"));
    const QString preset = m_dir.filePath(QStringLiteral("run.pro"));
    QVERIFY(testutil::writeBytes(preset,
        testutil::examplePresetWithValues(
            { { "InportFolder", m_in.toUtf8() }, { "ExportFolder", out.toUtf8() }, { "NewWidth", "32" },
                { "NewHeight", "24" }, { "IsSafeZone", "0" }, { "FontName", "" },
                { "Type", QByteArray::number(type) }, { "OverWrite", addNumber ? "0" : "1" },
                { "AddNumber", addNumber ? "1" : "0" }, { "AvifSpeed", "9" } })));

    for (const int runs : { 2, 3 }) {
        for (int rep = 0; rep < repeats(); ++rep) {
            QDir(out).removeRecursively();
            QVERIFY(QDir().mkpath(out));
            const std::vector<Outcome> results = runTogether(fifo, preset, runs);
            int converted = 0, refused = 0;
            for (const Outcome& r : results) {
                QVERIFY2(r.code == 0, qPrintable(r.out));
                converted += r.converted;
                refused += r.refused;
                if (addNumber)
                    QCOMPARE(r.converted, kSources);
            }
            const QString where = QStringLiteral("%1 runs, repetition %2").arg(runs).arg(rep + 1);
            QVERIFY2(converted == (addNumber ? runs * kSources : kSources), qPrintable(where));
            QVERIFY2(refused == (addNumber ? 0 : (runs - 1) * kSources), qPrintable(where));
            // Every name once: p00, p00_2, p00_3... with AddNumber; nothing hidden beside them.
            QStringList expected;
            for (int i = 0; i < kSources; ++i) {
                const QString title = QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0'));
                expected << title + extension;
                for (int n = 2; addNumber && n <= runs; ++n)
                    expected << title + QStringLiteral("_%1").arg(n) + extension;
            }
            expected.sort();
            QStringList found = QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            found.sort();
            QCOMPARE(found, expected);
            for (const QString& name : found)
                QVERIFY2(QFileInfo(out + u'/' + name).size() > 0, qPrintable(name));
        }
    }
}

QTEST_GUILESS_MAIN(tst_ParallelRuns)
#include "tst_ParallelRuns.moc"

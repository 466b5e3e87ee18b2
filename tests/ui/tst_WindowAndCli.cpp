// The window and the command line convert the same preset the same way: the window's record
// after its start goes through the batch run, the command line (a copy of mivora-cli in the same
// program folder) reads the same file, and their outputs are compared byte for byte.
#include "MainWindowSandbox.h"
#include "engine/BatchRun.h"
#include "platform/ProgramFolder.h"
#include "runsetup/RunSettingsFromRecord.h"
#include "testutil/ExamplePreset.h"
#include "testutil/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QtTest>

class tst_WindowAndCli : public QObject
{
    Q_OBJECT

private slots:
    void sameOutputs_data();
    void sameOutputs();
};

// clang-format off
void tst_WindowAndCli::sameOutputs_data()
{
    QTest::addColumn<QByteArray>("isFrame");
    QTest::addColumn<QByteArray>("frame");      // the preset's Frame value
    QTest::addColumn<QByteArray>("frameSize");
    QTest::newRow("frame off") << QByteArray("0") << QByteArray("") << QByteArray("0");
    QTest::newRow("frame on, none named: the first listed") << QByteArray("1") << QByteArray("") << QByteArray("0");
    QTest::newRow("frame on, an unknown one: the first listed") << QByteArray("1") << QByteArray("gone") << QByteArray("1");
    QTest::newRow("upper-case file name") << QByteArray("1") << QByteArray("UPPER") << QByteArray("0");
    QTest::newRow("name with two dots") << QByteArray("1") << QByteArray("flower") << QByteArray("1");
}
// clang-format on

void tst_WindowAndCli::sameOutputs()
{
    QFETCH(QByteArray, isFrame);
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, frameSize);
    MainWindowSandbox sb;
    const QString cli = sb.path(QStringLiteral("mivora-cli"));
    QVERIFY(QFile::copy(QStringLiteral(MIVORA_BIN_DIR "/mivora-cli"), cli));
    QVERIFY(QFile(cli).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    // Frames whose file names are not title + ".bmp": a purple border around a white (key) window.
    QVERIFY(QDir().mkpath(sb.path(QStringLiteral("Frame"))));
    for (const char* name : { "UPPER.BMP", "flower.spring.bmp" }) {
        QImage img(60, 40, QImage::Format_RGB32);
        img.fill(qRgb(120, 0, 120));
        QPainter(&img).fillRect(6, 6, 48, 28, Qt::white);
        QVERIFY(img.save(sb.path(QStringLiteral("Frame/")) + QLatin1String(name), "BMP"));
    }
    const QString in = sb.path(QStringLiteral("in")), outWindow = sb.path(QStringLiteral("window")),
                  outCli = sb.path(QStringLiteral("cli"));
    for (const QString& d : { in, outWindow, outCli })
        QVERIFY(QDir().mkpath(d));
    for (const char* photo : { "Canon_40D.jpg", "hopper.jpg" })
        QVERIFY(QFile::copy(QStringLiteral(MIVORA_FIXTURES "/photos/") + QLatin1String(photo),
            in + u'/' + QLatin1String(photo)));

    // The default preset, so that the window loads it at start as the command line does.
    const QByteArray preset = testutil::examplePresetWithValues({ { "InportFolder", in.toUtf8() },
        { "ExportFolder", outCli.toUtf8() }, { "NewWidth", "96" }, { "NewHeight", "72" }, { "Type", "6" },
        { "IsFrame", isFrame }, { "Frame", frame }, { "FrameSize", frameSize } });
    QVERIFY(testutil::writeBytes(sb.defaultPreset(), preset));

    QProcess p;
    p.start(cli, { sb.defaultPreset() });
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardOutput().constData());

    auto w = sb.start();
    Settings settings = w->settings();
    settings.kihon.ExportFolder = outWindow;
    ImageKit kit;
    BatchRun run(runSettingsFromRecord(settings, programFolder()), kit);
    run.setJobs(1);
    const BatchSummary summary = run.run();
    QCOMPARE(summary.converted, 2);

    const QStringList names = QDir(outCli).entryList(QDir::Files);
    QCOMPARE(names, QStringList({ "Canon_40D.png", "hopper.png" }));
    QCOMPARE(QDir(outWindow).entryList(QDir::Files), names);
    for (const QString& n : names)
        QVERIFY2(testutil::readBytes(outWindow + u'/' + n) == testutil::readBytes(outCli + u'/' + n),
            qPrintable(n));
    // With a frame, its border lies over the picture's corner.
    const QImage corner(outCli + QStringLiteral("/hopper.png"));
    QCOMPARE(corner.pixel(0, 0) == qRgb(120, 0, 120), isFrame == "1");
}

QTEST_MAIN(tst_WindowAndCli)
#include "tst_WindowAndCli.moc"

// The run settings as computed once from the settings record.
#include "engine/RunSettings.h"
#include "runsetup/RunSettingsFromRecord.h"

#include <QtTest>

class tst_RunSettings : public QObject
{
    Q_OBJECT

private slots:
    void formatKey_data();
    void formatKey();
    void downSampling_data();
    void downSampling();
    void backgroundColour_data();
    void backgroundColour();
    void safeZoneClamp_data();
    void safeZoneClamp();
    void opacityByte_data();
    void opacityByte();
    void fontSize_data();
    void fontSize();
    void checkStates_data();
    void checkStates();
    void framePath_data();
    void framePath();
};

// clang-format off
void tst_RunSettings::formatKey_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("key");
    // Type indexes 0 to 9 map to codec keys; 10 has no codec, so format is null and the key
    // compares as empty.
    QTest::newRow("JPEG") << 0 << "JPEG1";
    QTest::newRow("progressive") << 1 << "JPEG2";
    QTest::newRow("BMP") << 2 << "BMP";
    QTest::newRow("TIFF") << 3 << "TIFF1";
    QTest::newRow("TIFF LZW") << 4 << "TIFF2";
    QTest::newRow("GIF") << 5 << "GIF";
    QTest::newRow("PNG") << 6 << "PNG";
    QTest::newRow("WebP") << 7 << "WEBP";
    QTest::newRow("AVIF") << 8 << "AVIF";
    QTest::newRow("JPEG XL") << 9 << "JXL";
    QTest::newRow("out of range") << 10 << "";
}
// clang-format on

void tst_RunSettings::formatKey()
{
    QFETCH(int, type);
    QFETCH(QString, key);
    Settings s;
    s.type.Type = type;
    // "/p" is the program folder; its value does not matter for the format.
    const RunSettings r = runSettingsFromRecord(s, "/p");
    // format is null for an out-of-range type, so it is checked before key is read.
    QCOMPARE(r.output.format ? QString::fromLatin1(r.output.format->key) : QString(), key);
}

// clang-format off
void tst_RunSettings::downSampling_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("code");
    // The code runs opposite to the choice: 0→2, 1→1, 2→0, that is code = 2 − choice.
    QTest::newRow("1x1 (none)") << 0 << 2;
    QTest::newRow("2x1") << 1 << 1;
    QTest::newRow("2x2") << 2 << 0;
}
// clang-format on

void tst_RunSettings::downSampling()
{
    QFETCH(int, choice);
    QFETCH(int, code);
    Settings s;
    s.type.JpegDownSamp = choice;
    QCOMPARE(runSettingsFromRecord(s, "/p").output.downSampCode, code);
}

// clang-format off
void tst_RunSettings::backgroundColour_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QColor>("colour");
    // Only choice 2 takes the stored Red, Green and Blue; they are set in every row, so white and
    // black prove those fields are ignored.
    QTest::newRow("white") << 0 << QColor(255, 255, 255);
    QTest::newRow("black") << 1 << QColor(0, 0, 0);
    QTest::newRow("custom") << 2 << QColor(12, 34, 56);
}
// clang-format on

void tst_RunSettings::backgroundColour()
{
    QFETCH(int, choice);
    QFETCH(QColor, colour);
    Settings s;
    s.backImage.BackColor = choice;
    s.backImage.Red = 12;
    s.backImage.Green = 34;
    s.backImage.Blue = 56;
    const ResizeSettings f = runSettingsFromRecord(s, "/p").resize;
    QCOMPARE(QColor(f.red, f.green, f.blue), colour);
}

// clang-format off
void tst_RunSettings::safeZoneClamp_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("used");
    // SafeZone is clamped to 50…100: 30 and −5 become 50, 101 becomes 100, values inside pass
    // unchanged.
    QTest::newRow("below") << 30 << 50;
    QTest::newRow("negative") << -5 << 50;
    QTest::newRow("50") << 50 << 50;
    QTest::newRow("80") << 80 << 80;
    QTest::newRow("100") << 100 << 100;
    QTest::newRow("above") << 101 << 100;
}
// clang-format on

void tst_RunSettings::safeZoneClamp()
{
    QFETCH(int, stored);
    QFETCH(int, used);
    Settings s;
    s.backImage.SafeZone = stored;
    QCOMPARE(runSettingsFromRecord(s, "/p").resize.percent, used);
}

// clang-format off
void tst_RunSettings::opacityByte_data()
{
    QTest::addColumn<int>("trans");
    QTest::addColumn<int>("opacity");
    // Opacity is Trans × 2.55 rounded half to even: 50 gives 127.5 → 128, 30 gives 76.5 → 76, 1
    // gives 2.55 → 3.
    QTest::newRow("100") << 100 << 255;
    QTest::newRow("50, half to even up") << 50 << 128;   // 127.5
    QTest::newRow("30, half to even down") << 30 << 76;  // 76.5
    QTest::newRow("10") << 10 << 26;                     // 25.5
    QTest::newRow("1") << 1 << 3;                        // 2.55
    QTest::newRow("0") << 0 << 0;
}
// clang-format on

void tst_RunSettings::opacityByte()
{
    QFETCH(int, trans);
    QFETCH(int, opacity);
    Settings s;
    s.frame.Trans = trans;
    QCOMPARE(runSettingsFromRecord(s, "/p").frame.opacity, opacity);
}

// clang-format off
void tst_RunSettings::fontSize_data()
{
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("whole");
    // Point sizes round half to even: 9.5 → 10, 10.5 → 10, but 10.51 → 11.
    QTest::newRow("9") << 9.0 << 9;
    QTest::newRow("9.5 up to even") << 9.5 << 10;
    QTest::newRow("10.5 down to even") << 10.5 << 10;
    QTest::newRow("10.51") << 10.51 << 11;
    QTest::newRow("72.25") << 72.25 << 72;
}
// clang-format on

void tst_RunSettings::fontSize()
{
    QFETCH(double, points);
    QFETCH(int, whole);
    Settings s;
    s.timeStamp.FontSize = points;
    QCOMPARE(runSettingsFromRecord(s, "/p").stamp.look.text.pointSize, whole);
}

// clang-format off
void tst_RunSettings::checkStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("flag");
    // State 2 counts as set for every flag except overWrite, which needs exactly 1.
    QTest::addColumn<bool>("overWrite");  // only state exactly 1 guards
    QTest::newRow("0") << 0 << false << false;
    QTest::newRow("1") << 1 << true << true;
    QTest::newRow("2 (grey)") << 2 << true << false;
}
// clang-format on

void tst_RunSettings::checkStates()
{
    QFETCH(int, state);
    QFETCH(bool, flag);
    QFETCH(bool, overWrite);
    Settings s;
    // Chained assignment gives every check field the same state, so one row tests them all.
    s.kihon.Keep = s.kihon.Trimming = s.kihon.OverWrite = state;
    s.backImage.IsSafeZone = s.timeStamp.IsTimeStamp = s.frame.IsFrame = s.frame.FrameSize = state;
    s.other.IsHokan = s.other.IsSharp = state;
    const RunSettings r = runSettingsFromRecord(s, "/p");
    QCOMPARE(r.stamp.enabled, flag);
    QCOMPARE(r.frame.enabled, flag);
    QCOMPARE(r.frame.takeFrameSize, flag);
    QCOMPARE(r.finish.sharpen, flag);
    QCOMPARE(r.output.overWrite, overWrite);
    const ResizeSettings& f = r.resize;
    QCOMPARE(f.keep, flag);
    QCOMPARE(f.trim, flag);
    QCOMPARE(f.safeZone, flag);
    QCOMPARE(f.interpolate, flag);
}

// clang-format off
void tst_RunSettings::framePath_data()
{
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("path");
    // The path is program folder + "/Frame/" + title + ".bmp": a root folder gives "/Frame/f.bmp"
    // without a doubled slash, non-ASCII titles pass unchanged, and an empty title gives an empty
    // path.
    QTest::newRow("plain") << "/opt/mivora" << "flower" << "/opt/mivora/Frame/flower.bmp";
    QTest::newRow("japanese title") << "/opt/mivora" << "桜" << "/opt/mivora/Frame/桜.bmp";
    QTest::newRow("empty title: no frame") << "/opt/mivora" << "" << "";
    QTest::newRow("root program folder") << "/" << "f" << "/Frame/f.bmp";
}
// clang-format on

void tst_RunSettings::framePath()
{
    QFETCH(QString, programFolder);
    QFETCH(QString, frame);
    QFETCH(QString, path);
    Settings s;
    s.frame.Frame = frame;
    QCOMPARE(runSettingsFromRecord(s, programFolder).frame.path, path);
}

// No application object is created; only settings records are converted.
QTEST_APPLESS_MAIN(tst_RunSettings)
#include "tst_RunSettings.moc"

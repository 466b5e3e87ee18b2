// Presets: the exact bytes a save produces, round trips, the rules per key, partial loads and
// the error codes of loads and saves.
#include "platform/Cp932.h"
#include "settings/basIO.h"
#include "testutil/ExamplePreset.h"
#include "testutil/FileBytes.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>

namespace
{

using testutil::examplePreset;
using testutil::readBytes;
using testutil::writeBytes;

Settings exampleRecord()
{
    Settings s;
    s.kihon.InportFolder = QStringLiteral("C:\\Photo\\Inport");
    s.kihon.ExportFolder = QStringLiteral("C:\\Photo\\Export");
    s.kihon.NewWidth = 640;
    s.kihon.NewHeight = 480;
    s.timeStamp.FontName = QStringLiteral("ＭＳ ゴシック");
    s.timeStamp.FontSize = 9.0;
    return s;
}

// Every field differs from exampleRecord() and from the defaults, both colour triples apart.
Settings distinctRecord()
{
    Settings s;
    s.kihon = { QStringLiteral("/写真/入力 表"), QStringLiteral("/写真/出力"), 1, 1234, 987, 0, 0, 0 };
    s.type = { 5, 37, 2 };
    s.backImage = { 2, 11, 22, 33, 0, 66 };
    s.timeStamp.IsTimeStamp = 1;
    s.timeStamp.Format = QStringLiteral("yyyy.mm.dd");
    s.timeStamp.FontName = QStringLiteral("ＭＳ 明朝");
    s.timeStamp.FontBold = true;
    s.timeStamp.FontItalic = true;
    s.timeStamp.FontSize = 10.5;
    s.timeStamp.FontColor = 0x123456;
    s.timeStamp.PosH = 1;
    s.timeStamp.PosV = 0;
    s.timeStamp.MarginH = 7;
    s.timeStamp.MarginV = 999;
    s.frame = { 1, QStringLiteral("枠B"), 45, 44, 55, 0, 0 };
    s.other = { 0, 1, 73 };
    s.mivora.ModernSources = 1;
    return s;
}

// Compares every field of the table, naming the first that differs.
void compareRecords(Settings a, Settings b)
{
    for (const SettingsField& f : settingsFields()) {
        const QByteArray what = QByteArray(f.section) + '.' + f.key;
        if (f.intRef)
            QVERIFY2(*f.intRef(a) == *f.intRef(b), what);
        if (f.textRef)
            QVERIFY2(*f.textRef(a) == *f.textRef(b),
                what + ": " + f.textRef(a)->toUtf8() + " / " + f.textRef(b)->toUtf8());
        if (f.boolRef)
            QVERIFY2(*f.boolRef(a) == *f.boolRef(b), what);
        if (f.doubleRef)
            QVERIFY2(*f.doubleRef(a) == *f.doubleRef(b), what);
    }
}

} // namespace

class tst_Presets : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void newFileSaveIsTheExample();
    void loadExampleAndSaveAgainIsIdentical();
    void defaultPresetIsTheExampleWithEmptyFolders();
    void presetWithoutOwnSectionLoadsAsBefore();
    void roundTripRestoresEveryField();
    void saveKeepsOtherSections();
    void typeNineStopsAfterKihon();
    void missingFolderKeysDefault();
    void formatRules_data();
    void formatRules();
    void frameRules_data();
    void frameRules();
    void fontSizeRules_data();
    void fontSizeRules();
    void integersAreClamped_data();
    void integersAreClamped();
    void flagsAndChoicesOutOfRange_data();
    void flagsAndChoicesOutOfRange();
    void lowerCaseKeysLoad();
    void missingFileGivesMissingValues();
    void saveToMissingFolderFails();
    void saveRefusesUnstorableValue_data();
    void saveRefusesUnstorableValue();
    void fontSizeWithoutIntegerFormIsRefused();
    void appliedFiresInKeyOrder();
    void hostileFiles();

private:
    QTemporaryDir m_dir;
    PresetLoadContext m_ctx;
    QString path(const QString& name) const { return m_dir.filePath(name); }
};

void tst_Presets::init()
{
    m_ctx = PresetLoadContext();
    m_ctx.programFolder = QStringLiteral("/opt/mivora");
    m_ctx.frameTitles = { QStringLiteral("枠A"), QStringLiteral("枠B"), QStringLiteral("枠C") };
}

void tst_Presets::newFileSaveIsTheExample()
{
    const QString file = path("new.pro");
    int code = -7;
    QVERIFY(SavePreset(exampleRecord(), file, code));
    QCOMPARE(code, -7); // untouched on success
    QCOMPARE(readBytes(file), examplePreset());
}

void tst_Presets::loadExampleAndSaveAgainIsIdentical()
{
    const QString original = path("example.pro");
    const QString copy = path("example-copy.pro");
    QVERIFY(writeBytes(original, examplePreset()));
    QVERIFY(writeBytes(copy, examplePreset()));
    Settings s;
    int code = 0;
    QVERIFY(LoadPreset(s, original, code, m_ctx));
    compareRecords(s, exampleRecord());
    QVERIFY(SavePreset(s, copy, code));
    QCOMPARE(readBytes(copy), examplePreset());
    QCOMPARE(readBytes(original), examplePreset()); // loading never writes
}

void tst_Presets::defaultPresetIsTheExampleWithEmptyFolders()
{
    const QString file = QStringLiteral(MIVORA_SOURCE_DIR "/resources/program/標準設定.pro");
    const QByteArray expected = examplePreset({ { "InportFolder=C:\\Photo\\Inport", "InportFolder=" },
        { "ExportFolder=C:\\Photo\\Export", "ExportFolder=" }, { "ModernSources=0", "ModernSources=1" } });
    QCOMPARE(readBytes(file), expected);
    Settings s;
    int code = 0;
    QVERIFY(LoadPreset(s, file, code, m_ctx));
    QCOMPARE(s.kihon.InportFolder, QStringLiteral("/opt/mivora/Inport"));
    QCOMPARE(s.kihon.ExportFolder, QStringLiteral("/opt/mivora/Export"));
    QCOMPARE(s.timeStamp.FontName, QStringLiteral("ＭＳ ゴシック"));
    QCOMPARE(s.mivora.ModernSources, 1); // the shipped default reads the newer kinds
}

void tst_Presets::presetWithoutOwnSectionLoadsAsBefore()
{
    // A preset written before [Mivora] existed means JPEG and BMP only, whatever was set.
    const QString file = path("old.pro");
    QVERIFY(writeBytes(
        file, examplePreset({ { "[Mivora]", QByteArray() }, { "ModernSources=0", QByteArray() } })));
    Settings s;
    s.mivora.ModernSources = 1;
    int code = 0;
    QVERIFY(LoadPreset(s, file, code, m_ctx));
    QCOMPARE(s.mivora.ModernSources, 0);
    // Saving it adds the section with its value, after the six of the original layout.
    QVERIFY(SavePreset(s, file, code));
    QCOMPARE(readBytes(file), examplePreset());
}

void tst_Presets::roundTripRestoresEveryField()
{
    const QString file = path("distinct.pro");
    int code = 0;
    QVERIFY(SavePreset(distinctRecord(), file, code));
    Settings s = exampleRecord();
    QVERIFY(LoadPreset(s, file, code, m_ctx));
    compareRecords(s, distinctRecord());
    // And a second save of the loaded record writes the same bytes.
    const QByteArray first = readBytes(file);
    QVERIFY(SavePreset(s, file, code));
    QCOMPARE(readBytes(file), first);
}

void tst_Presets::saveKeepsOtherSections()
{
    const QString file = path("shared.ini");
    const QByteArray before
        = "; kept\r\n[Main]\r\nTop=1230\r\nLeft=2475\r\n[Kihon]\r\nNewWidth=1\r\nMine=x\r\n"
          "[Zeta]\r\nk=v\r\n";
    QVERIFY(writeBytes(file, before));
    int code = 0;
    QVERIFY(SavePreset(exampleRecord(), file, code));
    const QByteArray after = readBytes(file);
    QVERIFY(after.startsWith(
        "; kept\r\n[Main]\r\nTop=1230\r\nLeft=2475\r\n[Kihon]\r\nNewWidth=640\r\nMine=x\r\nInportFolder="));
    QVERIFY(after.contains(
        "Mine=x\r\nInportFolder=C:\\Photo\\Inport\r\nExportFolder=C:\\Photo\\Export\r\nOverWrite=0\r\n"
        "NewHeight=480\r\nFix43=1\r\nKeep=1\r\nTrimming=1\r\n[Zeta]\r\nk=v\r\n[Type]\r\n"));
    QVERIFY(
        after.endsWith("[Other]\r\nIsHokan=1\r\nIsSharp=0\r\nSharp=10\r\n[Mivora]\r\nModernSources=0\r\n"));
    Settings s;
    QVERIFY(LoadPreset(s, file, code, m_ctx));
    compareRecords(s, exampleRecord());
}

void tst_Presets::typeNineStopsAfterKihon()
{
    const QString file = path("type9.pro");
    QVERIFY(writeBytes(file, examplePreset({ { "Type=0", "Type=9" }, { "NewWidth=640", "NewWidth=800" } })));
    Settings s = distinctRecord();
    int code = 0;
    QVERIFY(!LoadPreset(s, file, code, m_ctx));
    QCOMPARE(code, 1009);
    const SettingsField* typeField = findSettingsField("Type", "Type");
    QVERIFY(typeField);
    QCOMPARE(code, typeField->errorCode);
    // Kihon took the file's values; Type and everything after kept theirs.
    Settings expected = distinctRecord();
    expected.kihon = exampleRecord().kihon;
    expected.kihon.NewWidth = 800;
    compareRecords(s, expected);
}

void tst_Presets::missingFolderKeysDefault()
{
    const QString file = path("nofolder.pro");
    QVERIFY(writeBytes(file, examplePreset({ { "InportFolder=C:\\Photo\\Inport", QByteArray() } })));
    Settings s;
    int code = 0;
    QVERIFY(LoadPreset(s, file, code, m_ctx));
    QCOMPARE(s.kihon.InportFolder, QStringLiteral("/opt/mivora/Inport"));
    QCOMPARE(s.kihon.ExportFolder, QStringLiteral("C:\\Photo\\Export"));
}

void tst_Presets::formatRules_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unknown pattern kept") << QByteArray("Format=yyyy.mm.dd") << "yyyy.mm.dd";
    QTest::newRow("offered later pattern") << QByteArray("Format=gee\x94\x4Emm\x8C\x8E"
                                                         "dd\x93\xFA  hh:nn")
                                           << "gee年mm月dd日  hh:nn";
    QTest::newRow("empty -> first pattern") << QByteArray("Format=") << "yyyy/mm/dd";
    QTest::newRow("missing -> first pattern") << QByteArray() << "yyyy/mm/dd";
    QTest::newRow("case kept") << QByteArray("Format=YYYY/MM/DD") << "YYYY/MM/DD";
}

void tst_Presets::formatRules()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, expected);
    const QString file = path("format.pro");
    QVERIFY(writeBytes(file, examplePreset({ { "Format=yyyy/mm/dd", line } })));
    Settings s;
    s.timeStamp.Format = QStringLiteral("before");
    int code = 0;
    QVERIFY(LoadPreset(s, file, code, m_ctx));
    QCOMPARE(s.timeStamp.Format, expected);
}

void tst_Presets::frameRules_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first title selected over another") << QStringLiteral("枠A") << QStringLiteral("枠A");
    QTest::newRow("last title") << QStringLiteral("枠C") << QStringLiteral("枠C");
    QTest::newRow("unknown keeps selection") << QStringLiteral("枠Z") << QStringLiteral("枠B");
    QTest::newRow("case differs keeps selection") << QStringLiteral("枠a") << QStringLiteral("枠B");
    QTest::newRow("empty keeps selection") << QString() << QStringLiteral("枠B");
}

void tst_Presets::frameRules()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QByteArray bytes;
    QVERIFY(Cp932::encode("Frame=" + stored, bytes));
    const QString file = path("frame.pro");
    QVERIFY(writeBytes(file, examplePreset({ { "Frame=", bytes } })));
    Settings s;
    s.frame.Frame = QStringLiteral("枠B");
    int code = 0;
    QVERIFY(LoadPreset(s, file, code, m_ctx));
    QCOMPARE(s.frame.Frame, expected);
}

void tst_Presets::fontSizeRules_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<double>("loaded");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("9 pt") << QByteArray("FontSize=900") << 9.0 << QByteArray("FontSize=900");
    QTest::newRow("10.5 pt") << QByteArray("FontSize=1050") << 10.5 << QByteArray("FontSize=1050");
    QTest::newRow("two decimals") << QByteArray("FontSize=1234") << 12.34 << QByteArray("FontSize=1234");
    QTest::newRow("missing -> 0") << QByteArray() << 0.0 << QByteArray("FontSize=0");
    QTest::newRow("negative kept") << QByteArray("FontSize=-300") << -3.0 << QByteArray("FontSize=-300");
}

void tst_Presets::fontSizeRules()
{
    QFETCH(QByteArray, line);
    QFETCH(double, loaded);
    QFETCH(QByteArray, saved);
    const QString file = path("fontsize.pro");
    QVERIFY(writeBytes(file, examplePreset({ { "FontSize=900", line } })));
    Settings s;
    int code = 0;
    QVERIFY(LoadPreset(s, file, code, m_ctx));
    QCOMPARE(s.timeStamp.FontSize, loaded);
    const QString out = path("fontsize-out.pro");
    QFile::remove(out);
    QVERIFY(SavePreset(s, out, code));
    QVERIFY(readBytes(out).contains("\r\n" + saved + "\r\n"));
}

void tst_Presets::integersAreClamped_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("expected");
    QTest::newRow("width 0") << QByteArray("NewWidth=640") << QByteArray("NewWidth=0")
                             << QByteArray("NewWidth") << 1;
    QTest::newRow("width 9999") << QByteArray("NewWidth=640") << QByteArray("NewWidth=9999")
                                << QByteArray("NewWidth") << 5000;
    QTest::newRow("height -5") << QByteArray("NewHeight=480") << QByteArray("NewHeight=-5")
                               << QByteArray("NewHeight") << 1;
    QTest::newRow("quality 101") << QByteArray("JpegQuality=100") << QByteArray("JpegQuality=101")
                                 << QByteArray("JpegQuality") << 100;
    QTest::newRow("safe zone 10") << QByteArray("SafeZone=80") << QByteArray("SafeZone=10")
                                  << QByteArray("SafeZone") << 50;
    QTest::newRow("margin 1000") << QByteArray("MarginH=20") << QByteArray("MarginH=1000")
                                 << QByteArray("MarginH") << 999;
    QTest::newRow("sharp -1") << QByteArray("Sharp=10") << QByteArray("Sharp=-1") << QByteArray("Sharp") << 0;
    QTest::newRow("wrapped huge") << QByteArray("Trans=100") << QByteArray("Trans=4294967297")
                                  << QByteArray("Trans") << 1;
    QTest::newRow("in range kept") << QByteArray("Trans=100") << QByteArray("Trans=37") << QByteArray("Trans")
                                   << 37;
}

void tst_Presets::integersAreClamped()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QByteArray, key);
    QFETCH(int, expected);
    const QString file = path("clamp.pro");
    QVERIFY(writeBytes(file, examplePreset({ { from, to } })));
    Settings s;
    int code = 0;
    QVERIFY(LoadPreset(s, file, code, m_ctx));
    const SettingsField* f = nullptr;
    for (const SettingsField& candidate : settingsFields())
        if (key == candidate.key && candidate.intRef && !f)
            f = &candidate;
    QVERIFY(f);
    QCOMPARE(*f->intRef(s), expected);
}

void tst_Presets::flagsAndChoicesOutOfRange_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<int>("code");
    QTest::newRow("flag 2") << QByteArray("OverWrite=0") << QByteArray("OverWrite=2") << 1003;
    QTest::newRow("flag -1") << QByteArray("Keep=1") << QByteArray("Keep=-1") << 1007;
    QTest::newRow("flag 2 late") << QByteArray("IsSharp=0") << QByteArray("IsSharp=2") << 1038;
    QTest::newRow("choice -1") << QByteArray("BackColor=0") << QByteArray("BackColor=-1") << 1012;
    QTest::newRow("choice 3") << QByteArray("PosV=2") << QByteArray("PosV=3") << 1026;
    QTest::newRow("down-sampling 3") << QByteArray("JpegDownSamp=0") << QByteArray("JpegDownSamp=3") << 1011;
    QTest::newRow("own flag 2") << QByteArray("ModernSources=0") << QByteArray("ModernSources=2") << 1040;
}

void tst_Presets::flagsAndChoicesOutOfRange()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(int, code);
    const QString file = path("range.pro");
    QVERIFY(writeBytes(file, examplePreset({ { from, to } })));
    Settings s;
    int got = 0;
    QVERIFY(!LoadPreset(s, file, got, m_ctx));
    QCOMPARE(got, code);
}

void tst_Presets::lowerCaseKeysLoad()
{
    // An ASCII font name, so that lowering the bytes cannot touch a double-byte character.
    const QByteArray lower = examplePreset(
        { { "FontName=\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E",
            "FontName=Arial" } }).toLower();
    QVERIFY(lower.contains("[timestamp]\r\nistimestamp=0\r\n"));
    const QString file = path("lower.pro");
    QVERIFY(writeBytes(file, lower));
    Settings s = distinctRecord();
    int code = 0;
    QVERIFY(LoadPreset(s, file, code, m_ctx));
    Settings expected = exampleRecord();
    expected.kihon.InportFolder = QStringLiteral("c:\\photo\\inport");
    expected.kihon.ExportFolder = QStringLiteral("c:\\photo\\export");
    expected.timeStamp.FontName = QStringLiteral("arial");
    expected.frame.Frame = distinctRecord().frame.Frame; // an empty Frame keeps the selection
    compareRecords(s, expected);
}

void tst_Presets::missingFileGivesMissingValues()
{
    const QString file = path("absent.pro");
    Settings s = distinctRecord();
    int code = 0;
    QVERIFY(LoadPreset(s, file, code, m_ctx));
    QVERIFY(!QFile::exists(file));
    QCOMPARE(s.kihon.InportFolder, QStringLiteral("/opt/mivora/Inport"));
    QCOMPARE(s.kihon.ExportFolder, QStringLiteral("/opt/mivora/Export"));
    QCOMPARE(s.kihon.OverWrite, 0);
    QCOMPARE(s.kihon.NewWidth, 1); // 0 clamped into 1..5000
    QCOMPARE(s.type.Type, 0);
    QCOMPARE(s.backImage.SafeZone, 50);
    QCOMPARE(s.backImage.Red, 0);
    QCOMPARE(s.timeStamp.Format, QStringLiteral("yyyy/mm/dd"));
    QCOMPARE(s.timeStamp.FontName, distinctRecord().timeStamp.FontName);
    QCOMPARE(s.timeStamp.FontSize, 0.0);
    QCOMPARE(s.timeStamp.FontBold, false);
    QCOMPARE(s.frame.Frame, distinctRecord().frame.Frame);
    QCOMPARE(s.frame.Blue, 0);
    QCOMPARE(s.other.Sharp, 0);
}

void tst_Presets::saveToMissingFolderFails()
{
    const QString file = path("missing/sub/x.pro");
    int code = 0;
    QVERIFY(!SavePreset(exampleRecord(), file, code));
    QCOMPARE(code, 3001);
    QVERIFY(!QFile::exists(file));
    QVERIFY(!SavePreset(exampleRecord(), m_dir.path(), code)); // a folder is no file
    QCOMPARE(code, 3001);
}

void tst_Presets::saveRefusesUnstorableValue_data()
{
    QTest::addColumn<int>("field"); // position in the table, from 0
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("code");
    QTest::newRow("line break in export folder") << 1 << "/a\nb" << 2002;
    QTest::newRow("CR in format") << 18 << "yyyy\r" << 2019;
    QTest::newRow("emoji in font name") << 19 << QStringLiteral("Font😀") << 2020;
    QTest::newRow("no CP932 form in frame") << 29 << QStringLiteral("枠€") << 2030;
}

void tst_Presets::saveRefusesUnstorableValue()
{
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(int, code);
    Settings s = distinctRecord();
    *settingsFields()[size_t(field)].textRef(s) = value;
    const QString file = path("existing.pro");
    QVERIFY(writeBytes(file, examplePreset()));
    int got = 0;
    QVERIFY(!SavePreset(s, file, got));
    QCOMPARE(got, code);
    QCOMPARE(readBytes(file), examplePreset());
    const QString fresh = path("fresh-refused.pro");
    QVERIFY(!SavePreset(s, fresh, got));
    QVERIFY(!QFile::exists(fresh));
}

void tst_Presets::fontSizeWithoutIntegerFormIsRefused()
{
    const QString file = path("existing-size.pro");
    QVERIFY(writeBytes(file, examplePreset()));
    for (double size :
        { 1e300, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity() }) {
        Settings s = exampleRecord();
        s.timeStamp.FontSize = size;
        int code = 0;
        QVERIFY(!SavePreset(s, file, code));
        QCOMPARE(code, 2023);
        QCOMPARE(readBytes(file), examplePreset());
    }
    // Halves of a hundredth go to even.
    Settings s = exampleRecord();
    s.timeStamp.FontSize = 10.125; // 1012.5 hundredths
    int code = 0;
    QVERIFY(SavePreset(s, file, code));
    QVERIFY(readBytes(file).contains("\r\nFontSize=1012\r\n"));
}

void tst_Presets::appliedFiresInKeyOrder()
{
    const QString file = path("order.pro");
    QVERIFY(writeBytes(file, examplePreset({ { "NewHeight=480", "NewHeight=321" } })));
    Settings s;
    QStringList seen;
    bool heightVisible = false;
    m_ctx.applied = [&](const SettingsField& f) {
        seen << QString::fromLatin1(f.section) + '.' + QString::fromLatin1(f.key);
        if (QByteArray(f.key) == "NewHeight")
            heightVisible = s.kihon.NewHeight == 321; // applied before the call
    };
    int code = 0;
    QVERIFY(LoadPreset(s, file, code, m_ctx));
    QStringList expected;
    for (const SettingsField& f : settingsFields())
        if (f.kind != FieldKind::Constant)
            expected << QString::fromLatin1(f.section) + '.' + QString::fromLatin1(f.key);
    QCOMPARE(expected.size(), 39); // 38 of the original layout, then [Mivora] ModernSources
    QCOMPARE(seen, expected);
    QVERIFY(heightVisible);

    // A failing key gets no call; the keys before it did.
    QVERIFY(writeBytes(file, examplePreset({ { "JpegDownSamp=0", "JpegDownSamp=7" } })));
    seen.clear();
    QVERIFY(!LoadPreset(s, file, code, m_ctx));
    QCOMPARE(seen, expected.mid(0, 10));
}

void tst_Presets::hostileFiles()
{
    int code = 0;
    // A folder as the preset: every key missing, no error.
    Settings s;
    QVERIFY(LoadPreset(s, m_dir.path(), code, m_ctx));
    QCOMPARE(s.kihon.InportFolder, QStringLiteral("/opt/mivora/Inport"));

    // A 10 MB font name comes back cut to 127 bytes.
    const QString big = path("big.pro");
    QVERIFY(writeBytes(big,
        examplePreset({ { "FontName=\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E",
            "FontName=" + QByteArray(10 * 1024 * 1024, 'F') } })));
    QVERIFY(LoadPreset(s, big, code, m_ctx));
    QCOMPARE(s.timeStamp.FontName, QString(127, QLatin1Char('F')));

    // Random bytes and invalid CP932: whatever loads, nothing crashes and the file is untouched.
    const QString junkFile = path("junk.pro");
    QRandomGenerator rng(3);
    for (int round = 0; round < 40; ++round) {
        QByteArray junk = examplePreset();
        for (int i = 0; i < 30; ++i)
            junk[int(rng.bounded(junk.size()))] = char(rng.bounded(256));
        QVERIFY(writeBytes(junkFile, junk));
        Settings t;
        LoadPreset(t, junkFile, code, m_ctx);
        QCOMPARE(readBytes(junkFile), junk);
    }
}

QTEST_GUILESS_MAIN(tst_Presets)
#include "tst_Presets.moc"

// Presets: the exact bytes a save produces, round trips, the rules per key, partial loads and
// the error codes of loads and saves; long values, a byte-order mark, missing keys and the CP932
// look-alikes in folder names.
#include "platform/Cp932.h"
#include "settings/basIO.h"
#include "testutil/ExamplePreset.h"
#include "testutil/FileBytes.h"

#include <QDir>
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

// Tests the preset reader and writer (LoadPreset, SavePreset) with Qt Test. Each check is made
// against files built by examplePreset, which takes pairs of a line and its replacement. Records
// are compared field by field through the settingsFields table, whose accessors also let a test
// reach a field by its position. One temporary folder serves every test. init resets the shared
// load context before each run, setting the program folder to /opt/mivora and listing four frame
// titles. Most tests write a file, load it into a record seeded with other values, and then check
// which fields changed.
Settings exampleRecord()
{
    // Every field not set here keeps its Settings default; together they make the record whose
    // save gives the examplePreset bytes exactly, as newFileSaveIsTheExample checks.
    Settings s;
    // The backslashes are doubled only for the C++ literal; the value holds single ones, matching
    // the InportFolder=C:\Photo\Inport line that other tests replace.
    s.kihon.InportFolder = QStringLiteral("C:\\Photo\\Inport");
    s.kihon.ExportFolder = QStringLiteral("C:\\Photo\\Export");
    s.kihon.NewWidth = 640;
    s.kihon.NewHeight = 480;
    s.timeStamp.FontName = QStringLiteral("ＭＳ ゴシック");
    // The file stores hundredths of a point, so 9.0 is the FontSize=900 line of the example.
    s.timeStamp.FontSize = 9.0;
    return s;
}

// Every field differs from exampleRecord() and from the defaults, both colour triples apart.
Settings distinctRecord()
{
    // Used as the starting record of loads, so any field a load leaves alone stays visibly
    // different from the file's value.
    Settings s;
    // Brace lists assign members in declaration order, so reordering a settings struct would move
    // these values onto other fields without a compile error.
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
    // Walks the field table, so a field added to it is compared here without any change to this
    // helper; each entry's non-null accessors decide which comparisons run.
    for (const SettingsField& f : settingsFields()) {
        // The message names the field as Section.Key, for example TimeStamp.FontSize.
        const QByteArray what = QByteArray(f.section) + '.' + f.key;
        if (f.intRef)
            QVERIFY2(*f.intRef(a) == *f.intRef(b), what);
        // Text mismatches also print both values in UTF-8, so the differing characters can be
        // seen.
        if (f.textRef)
            QVERIFY2(*f.textRef(a) == *f.textRef(b),
                what + ": " + f.textRef(a)->toUtf8() + " / " + f.textRef(b)->toUtf8());
        if (f.boolRef)
            QVERIFY2(*f.boolRef(a) == *f.boolRef(b), what);
        // Doubles are compared exactly, so a font size must come back bit for bit, such as 10.5
        // from 1050 hundredths.
        if (f.doubleRef)
            QVERIFY2(*f.doubleRef(a) == *f.doubleRef(b), what);
    }
}

} // namespace

// QtTest runs the private slots in declaration order, and each xxx_data slot fills the rows that
// its namesake is run once for.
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
    void ownNumbersHoldNumbers_data();
    void ownNumbersHoldNumbers();
    void lowerCaseKeysLoad();
    void missingFileGivesMissingValues();
    void saveToMissingFolderFails();
    void saveRefusesUnstorableValue_data();
    void saveRefusesUnstorableValue();
    void fontSizeWithoutIntegerFormIsRefused();
    void appliedFiresInKeyOrder();
    void hostileFiles();
    void longValuesLoadWhole_data();
    void longValuesLoadWhole();
    void valueThatCannotBeReadWholeStopsLoad_data();
    void valueThatCannotBeReadWholeStopsLoad();
    void byteOrderMarkKeepsFirstSection_data();
    void byteOrderMarkKeepsFirstSection();
    void missingNumberTakesShippedDefault_data();
    void missingNumberTakesShippedDefault();
    void missingValuesAreTheShippedPreset();
    void sizeThatCannotBeRead_data();
    void sizeThatCannotBeRead();
    void lookAlikeFoldersComeBack_data();
    void lookAlikeFoldersComeBack();
    void valueThatWouldComeBackChangedIsRefused_data();
    void valueThatWouldComeBackChangedIsRefused();

private:
    // One temporary folder for the whole object. Tests reuse file names in it, so each one writes
    // its file before loading it, or removes it first as fontSizeRules does.
    QTemporaryDir m_dir;
    // Passed to every LoadPreset call; tests change frameTitles or applied on it, so init resets
    // it.
    PresetLoadContext m_ctx;
    QString path(const QString& name) const { return m_dir.filePath(name); }
};

void tst_Presets::init()
{
    // Assigning a fresh context drops any applied callback and any extra titles that a previous
    // test added.
    m_ctx = PresetLoadContext();
    // Empty or missing folder keys load as this folder plus /Inport or /Export, as several tests
    // check.
    m_ctx.programFolder = QStringLiteral("/opt/mivora");
    // The titles a Frame value must match. The fourth holds a character that CP932 stores under a
    // look-alike's code, for the look-alike rows of frameRules.
    m_ctx.frameTitles
        = { QStringLiteral("枠A"), QStringLiteral("枠B"), QStringLiteral("枠C"), QStringLiteral("枠〜D") };
}

void tst_Presets::newFileSaveIsTheExample()
{
    const QString file = path("new.pro");
    // Starts at a value that no save result uses, so the check after the save can tell an
    // untouched code from a written one.
    int code = -7;
    QVERIFY(SavePreset(exampleRecord(), file, code));
    QCOMPARE(code, -7); // untouched on success
    // A fresh file must match the example byte for byte, including section order and CRLF line
    // ends.
    QCOMPARE(readBytes(file), examplePreset());
}

void tst_Presets::loadExampleAndSaveAgainIsIdentical()
{
    const QString original = path("example.pro");
    const QString copy = path("example-copy.pro");
    // Two identical copies: the first is only loaded and the second is saved over, so each claim
    // is checked on its own file.
    QVERIFY(writeBytes(original, examplePreset()));
    QVERIFY(writeBytes(copy, examplePreset()));
    Settings s;
    int code = 0;
    QVERIFY(LoadPreset(s, original, code, m_ctx));
    compareRecords(s, exampleRecord());
    // A save into an existing file rewrites values where they stand, so this round trip must
    // reproduce every byte.
    QVERIFY(SavePreset(s, copy, code));
    QCOMPARE(readBytes(copy), examplePreset());
    QCOMPARE(readBytes(original), examplePreset()); // loading never writes
}

void tst_Presets::defaultPresetIsTheExampleWithEmptyFolders()
{
    // MIVORA_SOURCE_DIR must expand to a string literal, because it is joined to the rest of the
    // path by adjacent-literal concatenation.
    const QString file = QStringLiteral(MIVORA_SOURCE_DIR "/resources/program/標準設定.pro");
    // The shipped file differs from the example only in these four lines: the two folders are
    // empty and two own options are switched on.
    const QByteArray expected = examplePreset({ { "InportFolder=C:\\Photo\\Inport", "InportFolder=" },
        { "ExportFolder=C:\\Photo\\Export", "ExportFolder=" }, { "ModernSources=0", "ModernSources=1" },
        { "Metadata=0", "Metadata=1" } });
    QCOMPARE(readBytes(file), expected);
    Settings s;
    int code = 0;
    QVERIFY(LoadPreset(s, file, code, m_ctx));
    // Empty folder values load as the program folder plus a fixed name, not as empty strings.
    QCOMPARE(s.kihon.InportFolder, QStringLiteral("/opt/mivora/Inport"));
    QCOMPARE(s.kihon.ExportFolder, QStringLiteral("/opt/mivora/Export"));
    QCOMPARE(s.timeStamp.FontName, QStringLiteral("ＭＳ ゴシック"));
    QCOMPARE(s.mivora.ModernSources, 1); // the shipped default reads the newer kinds
}

void tst_Presets::presetWithoutOwnSectionLoadsAsBefore()
{
    // A preset written before [Mivora] existed means JPEG and BMP only, whatever was set.
    const QString file = path("old.pro");
    // Builds a replacement list from the example's lines. Once [Mivora] is reached, it and every
    // line after it map to an empty replacement, which drops them from the file.
    QList<QPair<QByteArray, QByteArray>> withoutOwnSection;
    for (const char* line : testutil::kExamplePresetLines)
        if (withoutOwnSection.size() > 0 || QByteArray(line) == "[Mivora]")
            withoutOwnSection.append({ QByteArray(line), QByteArray() });
    QVERIFY(writeBytes(file, examplePreset(withoutOwnSection)));
    Settings s;
    // Own options are set to nonzero values first, so the checks below prove the load reset them
    // rather than left them alone.
    s.mivora.ModernSources = 1;
    s.mivora.Subfolders = 1;
    s.mivora.SizeMode = 2;
    s.mivora.SideLength = 99;
    s.mivora.NoEnlarge = 1;
    s.mivora.NamePattern = QStringLiteral("{counter}");
    s.mivora.AddNumber = 1;
    int code = 0;
    QVERIFY(LoadPreset(s, file, code, m_ctx));
    QCOMPARE(s.mivora.ModernSources, 0);
    // One flat folder, the W x H box, the title, the overwrite guard as set.
    QCOMPARE(s.mivora.Subfolders, 0);
    QCOMPARE(s.mivora.SizeMode, 0);
    QCOMPARE(s.mivora.NoEnlarge, 0);
    QCOMPARE(s.mivora.NamePattern, QStringLiteral("{title}"));
    QCOMPARE(s.mivora.AddNumber, 0);
    // Saving it adds the section with its value, after the six of the original layout.
    QVERIFY(SavePreset(s, file, code));
    // Equal bytes show that the reset values are exactly the example's own section, and that the
    // save appended the section where the example has it.
    QCOMPARE(readBytes(file), examplePreset());
}

void tst_Presets::roundTripRestoresEveryField()
{
    const QString file = path("distinct.pro");
    int code = 0;
    QVERIFY(SavePreset(distinctRecord(), file, code));
    // Loading into exampleRecord rather than a default record means any field left unread keeps a
    // value that fails the comparison.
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
    // An existing file holding a comment line and a foreign [Main] section. Its [Kihon] holds one
    // known key and an unknown key, Mine, and a foreign [Zeta] follows it.
    const QByteArray before
        = "; kept\r\n[Main]\r\nTop=1230\r\nLeft=2475\r\n[Kihon]\r\nNewWidth=1\r\nMine=x\r\n"
          "[Zeta]\r\nk=v\r\n";
    QVERIFY(writeBytes(file, before));
    int code = 0;
    QVERIFY(SavePreset(exampleRecord(), file, code));
    const QByteArray after = readBytes(file);
    // Everything before the first replaced value survives, and NewWidth=1 is replaced on its own
    // line by 640.
    QVERIFY(after.startsWith(
        "; kept\r\n[Main]\r\nTop=1230\r\nLeft=2475\r\n[Kihon]\r\nNewWidth=640\r\nMine=x\r\nInportFolder="));
    // Kihon keys not yet in the file are added after the section's last line, Mine=x, and before
    // [Zeta]. Sections absent from the file start after [Zeta].
    QVERIFY(after.contains(
        "Mine=x\r\nInportFolder=C:\\Photo\\Inport\r\nExportFolder=C:\\Photo\\Export\r\nOverWrite=0\r\n"
        "NewHeight=480\r\nFix43=1\r\nKeep=1\r\nTrimming=1\r\n[Zeta]\r\nk=v\r\n[Type]\r\n"));
    // The added sections end with [Other] and then the own section, eleven keys from ModernSources
    // to RawEmbeddedPreview.
    QVERIFY(after.endsWith(
        "[Other]\r\nIsHokan=1\r\nIsSharp=0\r\nSharp=10\r\n[Mivora]\r\nModernSources=0\r\n"
        "Subfolders=0\r\nSizeMode=0\r\nSideLength=1600\r\nNoEnlarge=0\r\nNamePattern={title}\r\n"
        "AddNumber=0\r\nMetadata=0\r\nWebpLossless=0\r\nAvifSpeed=9\r\nRawEmbeddedPreview=0\r\n"));
    Settings s;
    // The foreign keys and sections do not disturb a load of the merged file.
    QVERIFY(LoadPreset(s, file, code, m_ctx));
    compareRecords(s, exampleRecord());
}

void tst_Presets::typeNineStopsAfterKihon()
{
    const QString file = path("type9.pro");
    // Type=9 is out of range, and NewWidth=800 marks that Kihon, read before Type, was applied.
    QVERIFY(writeBytes(file, examplePreset({ { "Type=0", "Type=9" }, { "NewWidth=640", "NewWidth=800" } })));
    Settings s = distinctRecord();
    int code = 0;
    QVERIFY(!LoadPreset(s, file, code, m_ctx));
    // 1009 is the Type field's own errorCode, the link that the next lines check through
    // findSettingsField.
    QCOMPARE(code, 1009);
    const SettingsField* typeField = findSettingsField("Type", "Type");
    QVERIFY(typeField);
    QCOMPARE(code, typeField->errorCode);
    // Kihon took the file's values; Type and everything after kept theirs.
    Settings expected = distinctRecord();
    // Kihon comes from the example except for the width changed in the file; everything else stays
    // as in distinctRecord.
    expected.kihon = exampleRecord().kihon;
    expected.kihon.NewWidth = 800;
    compareRecords(s, expected);
}

void tst_Presets::missingFolderKeysDefault()
{
    const QString file = path("nofolder.pro");
    // An empty replacement drops the whole InportFolder line and leaves ExportFolder in place.
    QVERIFY(writeBytes(file, examplePreset({ { "InportFolder=C:\\Photo\\Inport", QByteArray() } })));
    Settings s;
    int code = 0;
    QVERIFY(LoadPreset(s, file, code, m_ctx));
    // A missing folder key takes the program folder plus /Inport, just as an empty value does.
    QCOMPARE(s.kihon.InportFolder, QStringLiteral("/opt/mivora/Inport"));
    QCOMPARE(s.kihon.ExportFolder, QStringLiteral("C:\\Photo\\Export"));
}

void tst_Presets::formatRules_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("expected");
    // A pattern not in any offered list still loads unchanged.
    QTest::newRow("unknown pattern kept") << QByteArray("Format=yyyy.mm.dd") << "yyyy.mm.dd";
    // Raw file bytes. The literal is split before dd because d is a hex digit and would otherwise
    // extend the last escape.
    QTest::newRow("offered later pattern") << QByteArray("Format=gee\x94\x4Emm\x8C\x8E"
                                                         "dd\x93\xFA  hh:nn")
                                           << "gee年mm月dd日  hh:nn";
    // Empty and missing both fall back to yyyy/mm/dd.
    QTest::newRow("empty -> first pattern") << QByteArray("Format=") << "yyyy/mm/dd";
    QTest::newRow("missing -> first pattern") << QByteArray() << "yyyy/mm/dd";
    QTest::newRow("case kept") << QByteArray("Format=YYYY/MM/DD") << "YYYY/MM/DD";
}

void tst_Presets::formatRules()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, expected);
    const QString file = path("format.pro");
    // The example holds Format=yyyy/mm/dd. The row's line replaces it, and an empty row line drops
    // it.
    QVERIFY(writeBytes(file, examplePreset({ { "Format=yyyy/mm/dd", line } })));
    Settings s;
    // A sentinel that no row expects, so each row proves the load wrote the field.
    s.timeStamp.Format = QStringLiteral("before");
    int code = 0;
    QVERIFY(LoadPreset(s, file, code, m_ctx));
    QCOMPARE(s.timeStamp.Format, expected);
}

void tst_Presets::frameRules_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    // Titles match exactly and case-sensitively. Any unmatched value leaves the current selection,
    // which is 枠B here.
    QTest::newRow("first title selected over another") << QStringLiteral("枠A") << QStringLiteral("枠A");
    QTest::newRow("last title") << QStringLiteral("枠C") << QStringLiteral("枠C");
    QTest::newRow("unknown keeps selection") << QStringLiteral("枠Z") << QStringLiteral("枠B");
    QTest::newRow("case differs keeps selection") << QStringLiteral("枠a") << QStringLiteral("枠B");
    QTest::newRow("empty keeps selection") << QString() << QStringLiteral("枠B");
    // "枠〜D" is stored as "枠～D": the listed title is the one meant.
    QTest::newRow("look-alike of a listed title") << QStringLiteral("枠～D") << QStringLiteral("枠〜D");
    QTest::newRow("listed title as typed") << QStringLiteral("枠〜D") << QStringLiteral("枠〜D");
}

void tst_Presets::frameRules()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QByteArray bytes;
    // Encoded as a saved file would hold it; encode returns false when the text has no CP932 form,
    // which fails the row.
    QVERIFY(Cp932::encode("Frame=" + stored, bytes));
    const QString file = path("frame.pro");
    // The example's Frame line is empty, so it is the line replaced.
    QVERIFY(writeBytes(file, examplePreset({ { "Frame=", bytes } })));
    Settings s;
    // The selection that an unmatched title must leave alone.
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
    // The file holds hundredths: 1050 loads as 10.5 and 1234 as 12.34, and saving writes them back
    // as the same integers.
    QTest::newRow("9 pt") << QByteArray("FontSize=900") << 9.0 << QByteArray("FontSize=900");
    QTest::newRow("10.5 pt") << QByteArray("FontSize=1050") << 10.5 << QByteArray("FontSize=1050");
    QTest::newRow("two decimals") << QByteArray("FontSize=1234") << 12.34 << QByteArray("FontSize=1234");
    QTest::newRow("missing -> shipped 9 pt") << QByteArray() << 9.0 << QByteArray("FontSize=900");
    // Zero and negative sizes are neither clamped nor refused, only scaled, so -300 loads as -3.0.
    QTest::newRow("0 kept") << QByteArray("FontSize=0") << 0.0 << QByteArray("FontSize=0");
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
    // SavePreset merges into an existing file, so a leftover from an earlier row is removed to
    // make the save start a new file.
    QFile::remove(out);
    QVERIFY(SavePreset(s, out, code));
    // Framing the line with CRLF on both sides keeps FontSize=900 from matching inside a longer
    // number such as 9000.
    QVERIFY(readBytes(out).contains("\r\n" + saved + "\r\n"));
}

void tst_Presets::integersAreClamped_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("expected");
    // Each row replaces one example line and names the key whose loaded value must be clamped into
    // the field's range. For the width, 0 rises to 1 and 9999 falls to 5000.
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
    QTest::newRow("side length 0") << QByteArray("SideLength=1600") << QByteArray("SideLength=0")
                                   << QByteArray("SideLength") << 1;
    // Numbers are read as written, never wrapped modulo 2^32.
    QTest::newRow("2^32+1 clamps") << QByteArray("Trans=100") << QByteArray("Trans=4294967297")
                                   << QByteArray("Trans") << 100;
    // 2^32 wrapped modulo 2^32 would read 0 and clamp to 1; read as written, it clamps to 5000.
    // 2^32+640 would wrap to exactly 640, the example's own width.
    QTest::newRow("width 2^32") << QByteArray("NewWidth=640") << QByteArray("NewWidth=4294967296")
                                << QByteArray("NewWidth") << 5000;
    QTest::newRow("width 2^32+640") << QByteArray("NewWidth=640") << QByteArray("NewWidth=4294967936")
                                    << QByteArray("NewWidth") << 5000;
    // -(2^32+1) would wrap to -1 and still clamp to 1. Read whole, it is below the range and ends
    // at 1 as well.
    QTest::newRow("height -(2^32+1)")
        << QByteArray("NewHeight=480") << QByteArray("NewHeight=-4294967297") << QByteArray("NewHeight") << 1;
    // Thirty sevens, far beyond 64 bits, still clamp to the maximum instead of failing the load.
    QTest::newRow("side length 30 digits")
        << QByteArray("SideLength=1600") << "SideLength=" + QByteArray(30, '7') << QByteArray("SideLength")
        << 5000;
    QTest::newRow("speed 2^32") << QByteArray("AvifSpeed=9") << QByteArray("AvifSpeed=4294967296")
                                << QByteArray("AvifSpeed") << 9;
    // An in-range value passes unchanged: 37 as written.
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
    // Takes the first table entry that has this key and an integer slot, without checking its
    // section.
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
    // Flags and choices are not clamped. A value outside their set fails the load with the field's
    // code, such as OverWrite=2 giving 1003.
    QTest::newRow("flag 2") << QByteArray("OverWrite=0") << QByteArray("OverWrite=2") << 1003;
    QTest::newRow("flag -1") << QByteArray("Keep=1") << QByteArray("Keep=-1") << 1007;
    QTest::newRow("flag 2 late") << QByteArray("IsSharp=0") << QByteArray("IsSharp=2") << 1038;
    QTest::newRow("choice -1") << QByteArray("BackColor=0") << QByteArray("BackColor=-1") << 1012;
    QTest::newRow("choice 3") << QByteArray("PosV=2") << QByteArray("PosV=3") << 1026;
    QTest::newRow("down-sampling 3") << QByteArray("JpegDownSamp=0") << QByteArray("JpegDownSamp=3") << 1011;
    QTest::newRow("own flag 2") << QByteArray("ModernSources=0") << QByteArray("ModernSources=2") << 1040;
    QTest::newRow("size mode 3") << QByteArray("SizeMode=0") << QByteArray("SizeMode=3") << 1042;
    QTest::newRow("add number 2") << QByteArray("AddNumber=0") << QByteArray("AddNumber=2") << 1046;
    QTest::newRow("metadata 3") << QByteArray("Metadata=0") << QByteArray("Metadata=3") << 1047;
    QTest::newRow("lossless 2") << QByteArray("WebpLossless=0") << QByteArray("WebpLossless=2") << 1048;
    // 2^32 would wrap to 0, a valid flag, and 2^32+1 to 1, a valid choice; failing shows the
    // number is read as written.
    QTest::newRow("flag 2^32") << QByteArray("OverWrite=0") << QByteArray("OverWrite=4294967296") << 1003;
    QTest::newRow("choice 2^32+1") << QByteArray("SizeMode=0") << QByteArray("SizeMode=4294967297") << 1042;
    QTest::newRow("type 2^32+1") << QByteArray("Type=0") << QByteArray("Type=4294967297") << 1009;
}

void tst_Presets::ownNumbersHoldNumbers_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to"); // empty: the line is dropped
    QTest::addColumn<int>("code"); // 0: loads
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("expected"); // the value loaded
    const auto row
        = [](const char* tag, const char* from, const char* to, int code, const char* key, int expected) {
              QTest::newRow(tag) << QByteArray(from) << QByteArray(to) << code << QByteArray(key) << expected;
          };
    // Text, an empty or blank value, or a bare sign in an own-section number fails the load with
    // that field's code. The expected 0 on these rows is not checked.
    row("side length text", "SideLength=1600", "SideLength=abc", 1043, "SideLength", 0);
    row("side length empty", "SideLength=1600", "SideLength=", 1043, "SideLength", 0);
    row("speed empty", "AvifSpeed=9", "AvifSpeed=", 1049, "AvifSpeed", 0);
    row("speed blank", "AvifSpeed=9", "AvifSpeed=  ", 1049, "AvifSpeed", 0);
    row("metadata word", "Metadata=0", "Metadata=all", 1047, "Metadata", 0);
    row("size mode sign", "SizeMode=0", "SizeMode=-", 1042, "SizeMode", 0);
    row("modern sources empty", "ModernSources=0", "ModernSources=", 1040, "ModernSources", 0);
    row("subfolders text", "Subfolders=0", "Subfolders=no", 1041, "Subfolders", 0);
    row("no enlarge empty", "NoEnlarge=0", "NoEnlarge=", 1044, "NoEnlarge", 0);
    row("add number text", "AddNumber=0", "AddNumber=yes", 1046, "AddNumber", 0);
    row("lossless text", "WebpLossless=0", "WebpLossless=x", 1048, "WebpLossless", 0);
    // Numbers keep the platform's reading; a missing key takes the shipped default.
    row("side length with unit", "SideLength=1600", "SideLength=800px", 0, "SideLength", 800);
    // An empty to drops the line, so the shipped default applies: 1600 for SideLength.
    row("side length missing", "SideLength=1600", "", 0, "SideLength", 1600);
    row("speed missing", "AvifSpeed=9", "", 0, "AvifSpeed", 9);
    row("speed quoted", "AvifSpeed=9", "AvifSpeed=\"4\"", 0, "AvifSpeed", 4);
    row("metadata missing", "Metadata=0", "", 0, "Metadata", 0);
}

void tst_Presets::ownNumbersHoldNumbers()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(int, code);
    QFETCH(QByteArray, key);
    QFETCH(int, expected);
    // Guards against a from that is not a whole line of the example, which would make the
    // replacement change nothing.
    QVERIFY(examplePreset().contains("\r\n" + from + "\r\n"));
    const QString file = path("own.pro");
    QVERIFY(writeBytes(file, examplePreset({ { from, to.isEmpty() ? QByteArray() : to } })));
    // Own-section keys are looked up in the Mivora section.
    const SettingsField* f = findSettingsField("Mivora", key.constData());
    QVERIFY(f && f->intRef);
    Settings s = distinctRecord();
    int got = 0;
    PresetLoadFailure failure;
    // The optional failure record is filled on a failed load. The result must be true exactly for
    // the rows with code 0.
    QCOMPARE(LoadPreset(s, file, got, m_ctx, &failure), code == 0);
    if (code != 0) {
        QCOMPARE(got, code);
        // Compared as pointers, so the failure must name the very table entry of the key.
        QCOMPARE(failure.field, f);
        QVERIFY(!failure.missing);
        // The reported value is the text after '=' with surrounding blanks removed, so AvifSpeed=
        // reports an empty value.
        QCOMPARE(failure.value.toUtf8(), to.mid(to.indexOf('=') + 1).trimmed());
        return;
    }
    QCOMPARE(*f->intRef(s), expected);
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
    // A failing row must leave the load false and report the row's code; the effects on earlier
    // fields are not checked here.
    QVERIFY(!LoadPreset(s, file, got, m_ctx));
    QCOMPARE(got, code);
}

void tst_Presets::lowerCaseKeysLoad()
{
    // An ASCII font name, so that lowering the bytes cannot touch a double-byte character.
    const QByteArray lower = examplePreset(
        { { "FontName=\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E",
            "FontName=Arial" } }).toLower();
    // Confirms the lowering reached section and key names, not only the values.
    QVERIFY(lower.contains("[timestamp]\r\nistimestamp=0\r\n"));
    const QString file = path("lower.pro");
    QVERIFY(writeBytes(file, lower));
    Settings s = distinctRecord();
    int code = 0;
    QVERIFY(LoadPreset(s, file, code, m_ctx));
    Settings expected = exampleRecord();
    // Values are lowered along with the keys and come back lowered; the load does not restore
    // their case.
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
    // A missing file loads successfully, and the load does not create it.
    QVERIFY(!QFile::exists(file));
    QCOMPARE(s.kihon.InportFolder, QStringLiteral("/opt/mivora/Inport"));
    QCOMPARE(s.kihon.ExportFolder, QStringLiteral("/opt/mivora/Export"));
    // Numbers take the shipped default preset's values, the sizes too: no file names no size.
    QCOMPARE(s.kihon.OverWrite, 0);
    QCOMPARE(s.kihon.NewWidth, 640);
    QCOMPARE(s.kihon.NewHeight, 480);
    QCOMPARE(s.type.Type, 0);
    QCOMPARE(s.type.JpegQuality, 100);
    QCOMPARE(s.backImage.SafeZone, 80);
    QCOMPARE(s.backImage.Red, 255);
    QCOMPARE(s.timeStamp.Format, QStringLiteral("yyyy/mm/dd"));
    // Text fields that are not folders keep their earlier values when missing, here the font name
    // and the frame.
    QCOMPARE(s.timeStamp.FontName, distinctRecord().timeStamp.FontName);
    QCOMPARE(s.timeStamp.FontSize, 9.0);
    QCOMPARE(s.timeStamp.FontBold, false);
    QCOMPARE(s.frame.Frame, distinctRecord().frame.Frame);
    QCOMPARE(s.frame.Blue, 255);
    QCOMPARE(s.other.Sharp, 10);
}

void tst_Presets::saveToMissingFolderFails()
{
    // Parent folders are not created, so a save into a missing folder fails with 3001 before any
    // file appears.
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
    // Each row pairs a table position with 2001 plus that position: field 1 gives 2002 and field
    // 44 gives 2045.
    QTest::newRow("line break in export folder") << 1 << "/a\nb" << 2002;
    QTest::newRow("CR in format") << 18 << "yyyy\r" << 2019;
    QTest::newRow("emoji in font name") << 19 << QStringLiteral("Font😀") << 2020;
    QTest::newRow("no CP932 form in frame") << 29 << QStringLiteral("枠€") << 2030;
    QTest::newRow("emoji in name pattern") << 44 << QStringLiteral("{title}🍣") << 2045;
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
    // A refused save must leave an existing file's bytes as they were.
    QCOMPARE(readBytes(file), examplePreset());
    const QString fresh = path("fresh-refused.pro");
    QVERIFY(!SavePreset(s, fresh, got));
    // It must also not create a new file.
    QVERIFY(!QFile::exists(fresh));
}

void tst_Presets::fontSizeWithoutIntegerFormIsRefused()
{
    const QString file = path("existing-size.pro");
    QVERIFY(writeBytes(file, examplePreset()));
    // None of these has an integer number of hundredths: 1e300 times 100 is past any int, and NaN
    // and infinity have no number at all.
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
    // Saves 1012, the even neighbour, rather than 1013.
    QVERIFY(readBytes(file).contains("\r\nFontSize=1012\r\n"));
}

void tst_Presets::appliedFiresInKeyOrder()
{
    const QString file = path("order.pro");
    QVERIFY(writeBytes(file, examplePreset({ { "NewHeight=480", "NewHeight=321" } })));
    Settings s;
    QStringList seen;
    bool heightVisible = false;
    // Called once for each applied field. It records Section.Key and, for NewHeight, whether the
    // record already holds the file's 321.
    m_ctx.applied = [&](const SettingsField& f) {
        seen << QString::fromLatin1(f.section) + '.' + QString::fromLatin1(f.key);
        if (QByteArray(f.key) == "NewHeight")
            heightVisible = s.kihon.NewHeight == 321; // applied before the call
    };
    int code = 0;
    QVERIFY(LoadPreset(s, file, code, m_ctx));
    QStringList expected;
    // Fields of kind Constant are never applied, so they are left out of the expected order.
    for (const SettingsField& f : settingsFields())
        if (f.kind != FieldKind::Constant)
            expected << QString::fromLatin1(f.section) + '.' + QString::fromLatin1(f.key);
    QCOMPARE(
        expected.size(), 49); // 38 of the original layout, then [Mivora] ModernSources ... RawEmbeddedPreview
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

    // A 10 MB font name cannot be read whole: the load stops there and the name stays.
    const QString big = path("big.pro");
    QVERIFY(writeBytes(big,
        examplePreset({ { "FontName=\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E",
            "FontName=" + QByteArray(10 * 1024 * 1024, 'F') } })));
    s.timeStamp.FontName = QStringLiteral("kept");
    // The load reports 1020, the FontName code, and stops there.
    QVERIFY(!LoadPreset(s, big, code, m_ctx));
    QCOMPARE(code, 1020);
    QCOMPARE(s.timeStamp.FontName, QStringLiteral("kept"));

    // Random bytes and invalid CP932: whatever loads, nothing crashes and the file is untouched.
    const QString junkFile = path("junk.pro");
    // A fixed seed of 3, so every run corrupts the same bytes and a failure can be repeated.
    QRandomGenerator rng(3);
    for (int round = 0; round < 40; ++round) {
        QByteArray junk = examplePreset();
        // Thirty random positions are each overwritten with a random byte, in each of forty
        // rounds.
        for (int i = 0; i < 30; ++i)
            junk[int(rng.bounded(junk.size()))] = char(rng.bounded(256));
        QVERIFY(writeBytes(junkFile, junk));
        Settings t;
        // The result is ignored; only a crash or a change to the file would count.
        LoadPreset(t, junkFile, code, m_ctx);
        QCOMPARE(readBytes(junkFile), junk);
    }
}

void tst_Presets::longValuesLoadWhole_data()
{
    QTest::addColumn<int>("field"); // position in the table, from 0
    QTest::addColumn<QString>("value");
    // 64 Japanese characters and a few ASCII ones: 135 bytes in CP932.
    const QString folder = QStringLiteral("/写真/") + QString(30, QChar(0x65C5)) + QStringLiteral("行")
        + QString(31, QChar(0x5199)) + QStringLiteral("/x");
    QTest::newRow("source folder of 135 bytes") << 0 << folder;
    QTest::newRow("target folder of 135 bytes") << 1 << folder + QStringLiteral("/out");
    QTest::newRow("pattern of 300 bytes")
        << 18 << QStringLiteral("yyyy年mm月dd日 ").repeated(20) + QStringLiteral("hh:nn");
    QTest::newRow("font name of 200 bytes") << 19 << QString(200, QLatin1Char('F'));
    QTest::newRow("frame title of 140 bytes") << 29 << QString(70, QChar(0x67A0));
    // The longest value shown to load whole is 32767 bytes. The rows of
    // valueThatCannotBeReadWholeStopsLoad hold 32768 or more bytes and fail.
    QTest::newRow("folder of 32767 bytes") << 0 << QLatin1Char('/') + QString(32766, QLatin1Char('p'));
}

void tst_Presets::longValuesLoadWhole()
{
    QFETCH(int, field);
    QFETCH(QString, value);
    // A reference into the table; its text accessor reaches the same field in both records.
    const SettingsField& f = settingsFields()[size_t(field)];
    Settings saved = distinctRecord();
    *f.textRef(saved) = value;
    // Listing the value as a frame title lets the frame row load its title instead of keeping the
    // selection; the other rows never read it.
    m_ctx.frameTitles << value;
    const QString file = path("long.pro");
    int code = 0;
    QVERIFY(SavePreset(saved, file, code));
    Settings loaded = exampleRecord();
    QVERIFY(LoadPreset(loaded, file, code, m_ctx));
    QCOMPARE(*f.textRef(loaded), value);
    // The save the window makes at exit writes it back unchanged.
    const QByteArray bytes = readBytes(file);
    QVERIFY(SavePreset(loaded, file, code));
    QCOMPARE(readBytes(file), bytes);
}

void tst_Presets::valueThatCannotBeReadWholeStopsLoad_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<int>("code");
    // 32768 bytes, one past the longest value that longValuesLoadWhole loads; the folder rows add
    // a leading slash.
    const QByteArray tooLong(32768, 'v');
    QTest::newRow("source folder") << QByteArray("InportFolder=C:\\Photo\\Inport")
                                   << "InportFolder=/" + tooLong << 1001;
    QTest::newRow("target folder") << QByteArray("ExportFolder=C:\\Photo\\Export")
                                   << "ExportFolder=/" + tooLong << 1002;
    QTest::newRow("pattern") << QByteArray("Format=yyyy/mm/dd") << "Format=" + tooLong << 1019;
    QTest::newRow("font name") << QByteArray("FontName=\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E")
                               << "FontName=" + tooLong << 1020;
    QTest::newRow("frame title") << QByteArray("Frame=") << "Frame=" + tooLong << 1030;
    // The explicit length of 18 keeps the NUL and /b: 13 bytes for ExportFolder=, 2 for /a, 1 for
    // the NUL and 2 for /b. Without it the constructor would stop at the NUL.
    QTest::newRow("NUL in a folder") << QByteArray("ExportFolder=C:\\Photo\\Export")
                                     << QByteArray("ExportFolder=/a\0/b", 18) << 1002;
}

void tst_Presets::valueThatCannotBeReadWholeStopsLoad()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(int, code);
    const QString file = path("unreadable.pro");
    QVERIFY(writeBytes(file, examplePreset({ { from, to } })));
    Settings s = distinctRecord();
    int got = 0;
    QVERIFY(!LoadPreset(s, file, got, m_ctx));
    QCOMPARE(got, code);
    // The key keeps its value: nothing cut reaches the record, and the next save keeps the file's.
    const SettingsField& f = settingsFields()[size_t(code - 1001)];
    Settings before = distinctRecord();
    QCOMPARE(*f.textRef(s), *f.textRef(before));
}

void tst_Presets::byteOrderMarkKeepsFirstSection_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("source");
    // The UTF-8 byte-order mark, placed before the [Kihon] header.
    const QByteArray bom = "\xEF\xBB\xBF";
    QTest::newRow("CRLF") << bom + examplePreset() << QStringLiteral("C:\\Photo\\Inport");
    // The same content with LF line ends only.
    QTest::newRow("LF") << bom + examplePreset().replace("\r\n", "\n") << QStringLiteral("C:\\Photo\\Inport");
    QTest::newRow("Japanese first value")
        << bom + examplePreset({ { "InportFolder=C:\\Photo\\Inport", "InportFolder=C:\\\x8E\xCA\x90\x5E" } })
        << QStringLiteral("C:\\写真");
}

void tst_Presets::byteOrderMarkKeepsFirstSection()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, source);
    const QString file = path("bom.pro");
    QVERIFY(writeBytes(file, content));
    Settings s = distinctRecord();
    int code = 0;
    QVERIFY(LoadPreset(s, file, code, m_ctx));
    Settings expected = exampleRecord();
    expected.kihon.InportFolder = source;
    expected.frame.Frame = distinctRecord().frame.Frame; // an empty Frame keeps the selection
    compareRecords(s, expected);
    // Saving into it replaces the values where they stand, the mark kept.
    QVERIFY(SavePreset(s, file, code));
    const QByteArray after = readBytes(file);
    QVERIFY(after.startsWith("\xEF\xBB\xBF[Kihon]"));
    // A header not recognised behind the mark would make the save append a second [Kihon]; a count
    // of one shows it was matched.
    QCOMPARE(after.count("[Kihon]"), 1);
}

void tst_Presets::missingNumberTakesShippedDefault_data()
{
    QTest::addColumn<QByteArray>("line"); // dropped from the example
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("expected");
    const auto row = [](const char* line, const char* section, const char* key, int expected) {
        // The data tag is the dropped line itself.
        QTest::newRow(line) << QByteArray(line) << QByteArray(section) << QByteArray(key) << expected;
    };
    row("Fix43=1", "Kihon", "Fix43", 1);
    row("Keep=1", "Kihon", "Keep", 1);
    row("Trimming=1", "Kihon", "Trimming", 1);
    row("JpegQuality=100", "Type", "JpegQuality", 100);
    row("Red=255", "BackImage", "Red", 255);
    row("Green=255", "Frame", "Green", 255);
    row("IsSafeZone=1", "BackImage", "IsSafeZone", 1);
    row("SafeZone=80", "BackImage", "SafeZone", 80);
    row("PosH=2", "TimeStamp", "PosH", 2);
    row("PosV=2", "TimeStamp", "PosV", 2);
    row("MarginH=20", "TimeStamp", "MarginH", 20);
    row("MarginV=20", "TimeStamp", "MarginV", 20);
    row("Trans=100", "Frame", "Trans", 100);
    row("FrameSize=1", "Frame", "FrameSize", 1);
    row("IsHokan=1", "Other", "IsHokan", 1);
    row("Sharp=10", "Other", "Sharp", 10);
}

void tst_Presets::missingNumberTakesShippedDefault()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(int, expected);
    const QString file = path("missing-key.pro");
    QVERIFY(writeBytes(file, examplePreset({ { line, QByteArray() } })));
    const SettingsField* f = findSettingsField(section.constData(), key.constData());
    QVERIFY(f && f->intRef);
    Settings s = distinctRecord();
    *f->intRef(s) = 0;
    int code = 0;
    QVERIFY(LoadPreset(s, file, code, m_ctx));
    QCOMPARE(*f->intRef(s), expected);
    // Present, the key keeps its meaning.
    QVERIFY(writeBytes(file, examplePreset({ { line, key + "=0" } })));
    QVERIFY(LoadPreset(s, file, code, m_ctx));
    QCOMPARE(*f->intRef(s), qBound(f->min, 0, f->max));
}

void tst_Presets::missingValuesAreTheShippedPreset()
{
    // The values a missing key takes are the shipped default preset's, key for key.
    Settings shipped = distinctRecord();
    Settings missing = distinctRecord();
    int code = 0;
    QVERIFY(LoadPreset(
        shipped, QStringLiteral(MIVORA_SOURCE_DIR "/resources/program/標準設定.pro"), code, m_ctx));
    QVERIFY(LoadPreset(missing, path("no-such.pro"), code, m_ctx));
    missing.timeStamp.FontName = shipped.timeStamp.FontName; // a text: missing leaves it unchanged
    // Our own options are the exception: missing means the old behaviour, and the shipped preset
    // turns them on.
    QCOMPARE(missing.mivora.ModernSources, 0);
    QCOMPARE(missing.mivora.Metadata, 0); // no metadata, as before; the shipped preset keeps some
    QCOMPARE(shipped.mivora.Metadata, 1);
    // Once the own section is copied over, every other field must equal the shipped file's.
    missing.mivora = shipped.mivora;
    compareRecords(missing, shipped);
}

void tst_Presets::sizeThatCannotBeRead_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<int>("code"); // 0: loads, with `width` x `height`
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // In a file that exists, a missing width or height fails the load with its code; a missing
    // file instead gives 640 by 480.
    QTest::newRow("width missing") << QByteArray("NewWidth=640") << QByteArray() << 1004 << 0 << 0;
    QTest::newRow("height missing") << QByteArray("NewHeight=480") << QByteArray() << 1005 << 0 << 0;
    QTest::newRow("width empty") << QByteArray("NewWidth=640") << QByteArray("NewWidth=") << 1004 << 0 << 0;
    QTest::newRow("width text") << QByteArray("NewWidth=640") << QByteArray("NewWidth=wide") << 1004 << 0
                                << 0;
    QTest::newRow("height unit first")
        << QByteArray("NewHeight=480") << QByteArray("NewHeight=px480") << 1005 << 0 << 0;
    QTest::newRow("sign alone") << QByteArray("NewWidth=640") << QByteArray("NewWidth=-") << 1004 << 0 << 0;
    // The same removal, but the tag makes the test append a NewWidth under [Other], which does not
    // count for [Kihon].
    QTest::newRow("width in a later section") << QByteArray("NewWidth=640") << QByteArray() << 1004 << 0 << 0;
    // Numbers keep their platform reading.
    QTest::newRow("0 is a number") << QByteArray("NewWidth=640") << QByteArray("NewWidth=0") << 0 << 1 << 480;
    QTest::newRow("unit after") << QByteArray("NewHeight=480") << QByteArray("NewHeight=300px") << 0 << 640
                                << 300;
    // Leading blanks and quotes are read past, so  "800" loads as 800.
    QTest::newRow("blanks and quotes")
        << QByteArray("NewWidth=640") << QByteArray("NewWidth= \"800\"") << 0 << 800 << 480;
}

void tst_Presets::sizeThatCannotBeRead()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(int, code);
    QFETCH(int, width);
    QFETCH(int, height);
    QByteArray content = examplePreset({ { from, to } });
    if (QByteArray(QTest::currentDataTag()) == "width in a later section")
        content += "[Other]\r\nNewWidth=640\r\n";
    const QString file = path("size.pro");
    QVERIFY(writeBytes(file, content));
    Settings s = distinctRecord();
    int got = 0;
    PresetLoadFailure failure;
    QCOMPARE(LoadPreset(s, file, got, m_ctx, &failure), code == 0);
    if (code != 0) {
        QCOMPARE(got, code);
        QCOMPARE(s.kihon.InportFolder, QStringLiteral("C:\\Photo\\Inport")); // keys before it applied
        QCOMPARE(s.type.JpegQuality, distinctRecord().type.JpegQuality); // later ones untouched
        QVERIFY(failure.field);
        QCOMPARE(failure.field->errorCode, code);
        // missing is set only when the line is absent, as in the rows with an empty to.
        QCOMPARE(failure.missing, to.isEmpty());
        // The untrimmed text after '='. For an empty to, indexOf gives -1 and mid(0) gives the
        // empty array, matching a missing key's empty value.
        QCOMPARE(failure.value.toLatin1(), to.mid(to.indexOf('=') + 1));
        return;
    }
    QCOMPARE(s.kihon.NewWidth, width);
    QCOMPARE(s.kihon.NewHeight, height);
}

void tst_Presets::lookAlikeFoldersComeBack_data()
{
    // Each character CP932 stores under a look-alike's code, in a real folder name.
    QTest::addColumn<QString>("character");
    // The u literal ends with a NUL char16_t that the range loop also visits; the if (c) test
    // skips it.
    for (const char16_t c : u"\u301C\u2016\u2212\u00A2\u00A3\u00AC\u2014\u00A5\u203E")
        if (c)
            QTest::newRow(qPrintable(QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'))))
                << QString(QChar(c));
}

void tst_Presets::lookAlikeFoldersComeBack()
{
    QFETCH(QString, character);
    // Real folders are made, because a save refuses a folder name holding such a character unless
    // a matching folder exists, as the refused rows show.
    const QString source = m_dir.filePath(QStringLiteral("旅行") + character + QStringLiteral("北海道"));
    const QString target = source + QStringLiteral("/出力") + character;
    QVERIFY(QDir().mkpath(target));
    Settings saved = distinctRecord();
    saved.kihon.InportFolder = source;
    saved.kihon.ExportFolder = target;
    const QString file = path("trip.pro");
    int code = 0;
    // The error code is printed on failure, to tell which refusal was hit.
    QVERIFY2(SavePreset(saved, file, code), qPrintable(QString::number(code)));
    Settings loaded = exampleRecord();
    QVERIFY(LoadPreset(loaded, file, code, m_ctx));
    QCOMPARE(loaded.kihon.InportFolder, source);
    QCOMPARE(loaded.kihon.ExportFolder, target);
    // rmpath removes the target and then the empty source above it, so the next row starts without
    // them.
    QVERIFY(QDir().rmpath(target));
}

void tst_Presets::valueThatWouldComeBackChangedIsRefused_data()
{
    QTest::addColumn<int>("field"); // position in the table, from 0
    QTest::addColumn<QString>("value"); // "@" stands for the test folder
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("readsBackAs"); // empty: cannot be stored at all
    // Folder rows fail when no folder of that name exists, or when existing folders of both
    // readings would fit. Other texts fail on any character that would read back changed.
    QTest::newRow("folder that does not exist") << 0 << "@/旅行〜沖縄" << 2001 << "〜"
                                                << "～";
    QTest::newRow("part of the path missing") << 1 << "@/無い/出力−1" << 2002 << "−"
                                              << "－";
    QTest::newRow("two folders would fit") << 0 << "@/二つ〜−" << 2001 << "〜"
                                           << "～";
    QTest::newRow("pattern") << 18 << "yyyy〜mm" << 2019 << "〜"
                             << "～";
    QTest::newRow("font name") << 19 << "Font—Bold" << 2020 << "—"
                               << "―";
    QTest::newRow("no CP932 form") << 19 << QStringLiteral("Font😀") << 2020 << QStringLiteral("😀") << "";
    QTest::newRow("line break") << 1 << "/a\nb" << 2002 << "\n"
                                << "";
    QTest::newRow("NUL") << 18 << QStringLiteral("yy%1mm").arg(QChar(0)) << 2019 << QString(QChar(0)) << "";
}

void tst_Presets::valueThatWouldComeBackChangedIsRefused()
{
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(int, code);
    QFETCH(QString, character);
    QFETCH(QString, readsBackAs);
    // Two folders whose names differ from the row's value only in look-alike characters, which
    // gives the two-folders row two matches.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("二つ〜－"))));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("二つ～−"))));
    Settings s = distinctRecord();
    *settingsFields()[size_t(field)].textRef(s) = value.replace(QLatin1Char('@'), m_dir.path());
    const QString file = path("refused.pro");
    QVERIFY(writeBytes(file, examplePreset()));
    int got = 0;
    QVERIFY(!SavePreset(s, file, got));
    QCOMPARE(got, code);
    QCOMPARE(readBytes(file), examplePreset());
    // Asks which character made the save fail with that code; readsBackAs is empty when the
    // character has no stored form at all.
    const std::optional<UnstorableCharacter> c = unstorableCharacter(s, got);
    QVERIFY(c);
    QCOMPARE(c->character, character);
    QCOMPARE(c->readsBackAs, readsBackAs);
    // No character is reported for code 3001, nor for a record that holds no such value.
    QVERIFY(!unstorableCharacter(s, 3001));
    QVERIFY(!unstorableCharacter(distinctRecord(), got));
}

// Builds a main that runs this test object under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_Presets)
#include "tst_Presets.moc"

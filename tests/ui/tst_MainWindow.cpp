// The main window's life: start, close, the preset commands and the commands around the pages.
#include "MainWindowSandbox.h"
#include "platform/Cp932.h"
#include "ui/main/DateStampPage.h"
#include "ui/main/PresetCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

namespace
{
// Prefix of every expected open-failure text below. It is followed by the formatted error number
// ending in the full-width bracket, then optional file, key and value lines, then kContact.
const QString kOpenFailed = QStringLiteral("指定された設定ﾃﾞｰﾀの読み込みができませんでした。（ｴﾗｰｺｰﾄﾞ ： ");
// Prefix of the expected save-failure texts, used by the refusal rows, the save-as case and the
// close-with-Yes case.
const QString kSaveFailed = QStringLiteral("設定ﾃﾞｰﾀﾌｧｲﾙを作成することができませんでした。（ｴﾗｰｺｰﾄﾞ ： ");
// Closing paragraph appended after the error number and any detail lines.
const QString kContact
    = QStringLiteral("\n\nお問い合わせの際は，上記ｴﾗｰﾒｯｾｰｼﾞおよびｴﾗｰｺｰﾄﾞをお知らせください。");

// The path is appended exactly as given. A test must therefore pass the same form the window
// holds, such as defaultPreset() or box.path(...), or the comparison fails.
QString closeQuestion(const QString& presetPath)
{
    return QStringLiteral("現在の設定値を上書保存しますか？\n\n設定値ﾌｧｲﾙ名：") + presetPath;
}
} // namespace

// Each slot builds its own MainWindowSandbox, whose folder (box.dir) holds the default preset, the
// position file and any preset or frame files the slot writes. The exceptions are argumentPreset
// and errorNumberFormat, which call static PresetCommands helpers with no window. QTest runs each
// *_data function first and then runs the slot once per row.
class tst_MainWindow : public QObject
{
    Q_OBJECT
private slots:
    void startsWithDefaultPreset();
    void startWithBadTypeKeepsKihonSilently();
    void startWithOutOfRangeNumbersClamps();
    void startWithIncompleteDefaultPreset_data();
    void startWithIncompleteDefaultPreset();
    void longFolderSurvivesStartAndClose();
    void lookAlikeFolderLoads_data();
    void lookAlikeFolderLoads();
    void saveRefusalNamesCharacter_data();
    void saveRefusalNamesCharacter();
    void longFontNameKeepsWindowSize();
    void close_data();
    void close();
    void closeYesWhenPresetCannotBeWrittenKeepsWindow();
    void open_data();
    void open();
    void openCancelledChangesNothing();
    void openGivenFile_data() { open_data(); }
    void openGivenFile();
    void argumentPreset_data();
    void argumentPreset();
    void saveAsMovesCurrentPreset();
    void saveAsToUnwritableFolder();
    void errorNumberFormat_data();
    void errorNumberFormat();
    void folderDialog_data();
    void folderDialog();
    void runButtonHoverColours();
    void runChecksFoldersFirst_data();
    void runChecksFoldersFirst();
    void helpAndMakerGoThroughShell();
    void badInputDoesNotBreakWindow();
    void tabOrderFollowsLayout_data();
    void tabOrderFollowsLayout();
};

void tst_MainWindow::startsWithDefaultPreset()
{
    MainWindowSandbox box;
    auto w = box.start();
    QCOMPARE(w->windowTitle(), QStringLiteral("Mivora - 標準設定"));
    QCOMPARE(w->currentPresetPath(), box.defaultPreset());
    // ui.messages collects the message boxes the window asked for, so an empty list means the
    // start was silent.
    QVERIFY(box.ui.messages.isEmpty());
    // An empty folder key loads as the program folder's Inport / Export.
    QCOMPARE(child<QLineEdit>(w.get(), "txtSrcFolder")->text(), box.path("Inport"));
    QCOMPARE(child<QLineEdit>(w.get(), "txtTgtFolder")->text(), box.path("Export"));
    // With no numbers in the preset, the size spins show 640 x 480.
    QCOMPARE(child<QSpinBox>(w.get(), "numWidth")->value(), 640);
    QCOMPARE(child<QSpinBox>(w.get(), "numHeight")->value(), 480);
    QVERIFY(child<QCheckBox>(w.get(), "chkTrimming")->isEnabled());
    QVERIFY(child<QSpinBox>(w.get(), "numQuality")->isEnabled());
    QVERIFY(!child<QSpinBox>(w.get(), "numBackColor_0")->isEnabled());
    QVERIFY(!child<QComboBox>(w.get(), "cboTime")->isEnabled());
    // The date format list has eight entries, and the default preset selects yyyy/mm/dd.
    QCOMPARE(child<QComboBox>(w.get(), "cboTime")->count(), 8);
    QCOMPARE(child<QComboBox>(w.get(), "cboTime")->currentText(), QStringLiteral("yyyy/mm/dd"));
    // The font description joins name, style and point size with full-width commas.
    QCOMPARE(child<QLabel>(w.get(), "lblFontInfo")->text(), QStringLiteral("ＭＳ ゴシック，標準，9pt"));
    QVERIFY(!child<QSpinBox>(w.get(), "numSharp")->isEnabled());
    // No Frame folder: the list is empty and disabled.
    QVERIFY(!child<QComboBox>(w.get(), "cboFrame")->isEnabled());
    // The settings object and the controls must agree, so these checks read the settings directly.
    QCOMPARE(w->settings().kihon.NewWidth, 640);
    QCOMPARE(w->settings().timeStamp.FontSize, 9.0);
}

void tst_MainWindow::startWithBadTypeKeepsKihonSilently()
{
    MainWindowSandbox box;
    box.writeText("標準設定.pro",
        "[Kihon]\nInportFolder=/photos/in\nNewWidth=1024\nNewHeight=768\nKeep=0\nTrimming=1\n"
        "[Type]\nType=10\nJpegQuality=50\n[Other]\nIsSharp=1\nSharp=77\n");
    auto w = box.start();
    // The caption has no preset name because the load failed at Type=10, so no current preset name
    // is shown.
    QCOMPARE(w->windowTitle(), QStringLiteral("Mivora"));
    // At start a failed load shows no message box, unlike the open command.
    QVERIFY(box.ui.messages.isEmpty());
    QCOMPARE(child<QLineEdit>(w.get(), "txtSrcFolder")->text(), QStringLiteral("/photos/in"));
    QCOMPARE(child<QSpinBox>(w.get(), "numWidth")->value(), 1024);
    QCOMPARE(w->settings().kihon.NewHeight, 768);
    // Keep was loaded as 0 before the failing key, and the page followed it.
    QVERIFY(!child<QCheckBox>(w.get(), "chkTrimming")->isEnabled());
    QVERIFY(child<QCheckBox>(w.get(), "chkTrimming")->isChecked());
    // Everything from Type on keeps its initial value.
    QCOMPARE(child<QSpinBox>(w.get(), "numQuality")->value(), 100);
    // IsSharp=1 and Sharp=77 come after the failing key, so they are never read; 10 and unchecked
    // are the initial values.
    QCOMPARE(child<QSpinBox>(w.get(), "numSharp")->value(), 10);
    QVERIFY(!child<QCheckBox>(w.get(), "chkSharp")->isChecked());
}

void tst_MainWindow::startWithOutOfRangeNumbersClamps()
{
    MainWindowSandbox box;
    box.writeText("標準設定.pro",
        "[Kihon]\nNewWidth=999999\nNewHeight=-7\n[Type]\nJpegQuality=-5\n"
        "[BackImage]\nRed=1000\nSafeZone=5\n[TimeStamp]\nMarginH=123456\nFontSize=0\n"
        "FontColor=-1\n[Frame]\nTrans=400\n[Other]\nSharp=-1\n");
    auto w = box.start();
    // The caption keeps the preset name, so out-of-range numbers do not fail the load; they are
    // clamped instead.
    QCOMPARE(w->windowTitle(), QStringLiteral("Mivora - 標準設定"));
    struct Expect {
        const char* name;
        int value;
    };
    // Each number is clamped to the range of its control. For example, 999999 becomes 5000, -7
    // becomes 1, -5 becomes 0, Red 1000 becomes 255, SafeZone 5 is raised to 50, MarginH 123456
    // becomes 999, Trans 400 becomes 100 and Sharp -1 becomes 0.
    for (const Expect& e : { Expect { "numWidth", 5000 }, Expect { "numHeight", 1 },
             Expect { "numQuality", 0 }, Expect { "numBackColor_0", 255 }, Expect { "numSafeZone", 50 },
             Expect { "numMarginH", 999 }, Expect { "numTrans", 100 }, Expect { "numSharp", 0 } }) {
        const QSpinBox* spin = child<QSpinBox>(w.get(), e.name);
        // QVERIFY2 fails with the control's name, so a missing spin and a wrong value are both
        // reported per control.
        QVERIFY2(spin && spin->value() == e.value, e.name);
    }
    // A point size of 0 still describes and draws.
    QCOMPARE(child<QLabel>(w.get(), "lblFontInfo")->text().right(4), QStringLiteral("，0pt"));
    QVERIFY(!child<QLabel>(w.get(), "lblFontSample")->text().isEmpty());
}

void tst_MainWindow::startWithIncompleteDefaultPreset_data()
{
    // A null QByteArray() marks the row that deletes the default preset. An empty but non-null
    // array would instead write an empty file.
    QTest::addColumn<QByteArray>("content"); // null: no default preset
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QList<int>>("numbers"); // width, height, quality, safe zone
    QByteArray shipped;
    {
        // Reads the default preset shipped in the source tree, so the byte-order-mark row tests
        // the real file rather than a hand-written copy.
        QFile f(QStringLiteral(MIVORA_SOURCE_DIR "/resources/program/標準設定.pro"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        shipped = f.readAll();
    }
    // With the default preset deleted, the caption keeps its name and the controls show 640, 480,
    // 100 and 80. A missing file therefore loads as a preset with nothing in it.
    QTest::newRow("no default preset")
        << QByteArray() << "Mivora - 標準設定" << QList<int> { 640, 480, 100, 80 };
    // The UTF-8 byte-order mark is put in front of the shipped preset. The load must skip it,
    // because the caption keeps the name and the numbers match the defaults.
    QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + shipped << "Mivora - 標準設定"
                                     << QList<int> { 640, 480, 100, 80 };
    // Only the two sizes are given; quality and safe zone fall back to 100 and 80.
    QTest::newRow("only the sizes") << QByteArray("[Kihon]\nNewWidth=800\nNewHeight=600\n")
                                    << "Mivora - 標準設定" << QList<int> { 800, 600, 100, 80 };
    // The load stops at the width; it and every key after it keep the values before any preset.
    QTest::newRow("no sizes") << QByteArray("[Kihon]\nOverWrite=1\n[Type]\nJpegQuality=50\n") << "Mivora"
                              << QList<int> { 5000, 5000, 100, 80 };
}

void tst_MainWindow::startWithIncompleteDefaultPreset()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, caption);
    QFETCH(QList<int>, numbers);
    MainWindowSandbox box;
    // QFile::remove must succeed, which proves the sandbox wrote a default preset before start().
    if (content.isNull())
        QVERIFY(QFile::remove(box.defaultPreset()));
    else
        box.writeText("標準設定.pro", content);
    auto w = box.start();
    QCOMPARE(w->windowTitle(), caption);
    QVERIFY(box.ui.messages.isEmpty());
    QCOMPARE(child<QSpinBox>(w.get(), "numWidth")->value(), numbers[0]);
    QCOMPARE(child<QSpinBox>(w.get(), "numHeight")->value(), numbers[1]);
    QCOMPARE(child<QSpinBox>(w.get(), "numQuality")->value(), numbers[2]);
    QCOMPARE(child<QSpinBox>(w.get(), "numSafeZone")->value(), numbers[3]);
    // The settings are checked as well as the spins, so a control updated without its setting
    // would fail.
    QCOMPARE(w->settings().kihon.NewWidth, numbers[0]);
    QCOMPARE(w->settings().type.JpegQuality, numbers[2]);
}

void tst_MainWindow::longFolderSurvivesStartAndClose()
{
    // A source folder of 64 Japanese characters (135 bytes as stored) shown whole and saved
    // back whole at exit.
    MainWindowSandbox box;
    const QString folder = QStringLiteral("/写真/") + QString(62, QChar(0x65C5)) + QStringLiteral("/x");
    QByteArray stored;
    // Cp932::encode reports failure for text it cannot convert. The QVERIFY makes sure the folder
    // name really is storable before the test relies on it.
    QVERIFY(Cp932::encode(folder, stored));
    // The stored form must be longer than 127 bytes for the test to cover a value past that
    // length.
    QVERIFY(stored.size() > 127);
    QByteArray preset = box.read(box.defaultPreset());
    preset.replace("InportFolder=\r\n", "InportFolder=" + stored + "\r\n");
    box.writeText("標準設定.pro", preset);
    auto w = box.start();
    QCOMPARE(child<QLineEdit>(w.get(), "txtSrcFolder")->text(), folder);
    // Yes to the close question writes the current settings back over the default preset.
    box.ui.messageAnswers = { MsgAnswer::Yes };
    QVERIFY(w->close());
    // The whole encoded folder must come back on its own CRLF-ended line.
    QVERIFY(box.read(box.defaultPreset()).contains("\r\nInportFolder=" + stored + "\r\n"));
}

void tst_MainWindow::lookAlikeFolderLoads_data()
{
    QTest::addColumn<bool>("atStart"); // else through the open command
    QTest::newRow("start") << true;
    QTest::newRow("open") << false;
}

void tst_MainWindow::lookAlikeFolderLoads()
{
    QFETCH(bool, atStart);
    MainWindowSandbox box;
    // Folders named with U+301C WAVE DASH and U+2212 MINUS SIGN; a preset holds them as CP932,
    // which gives back U+FF5E and U+FF0D.
    const QString source = box.path(QStringLiteral("旅行〜北海道"));
    const QString target = box.path(QStringLiteral("旅行〜北海道/出力−1"));
    // The target lies inside the source, so one mkpath creates both folders.
    QVERIFY(QDir().mkpath(target));
    QByteArray sourceBytes, targetBytes;
    QVERIFY(Cp932::encode(source, sourceBytes) && Cp932::encode(target, targetBytes));
    QVERIFY(Cp932::decode(sourceBytes) != source);
    QByteArray preset = box.read(box.defaultPreset());
    preset.replace("InportFolder=\r\n", "InportFolder=" + sourceBytes + "\r\n");
    preset.replace("ExportFolder=\r\n", "ExportFolder=" + targetBytes + "\r\n");
    // Row "start" writes the bytes into the default preset; row "open" writes a separate file that
    // the open command loads.
    box.writeText(atStart ? "標準設定.pro" : "trip.pro", preset);
    auto w = box.start();
    if (!atStart) {
        // fileAnswers supplies the answer to the next file dialog, here the path of trip.pro.
        box.ui.fileAnswers = { box.path("trip.pro") };
        child<QPushButton>(w.get(), "cmdOpen")->click();
    }
    QCOMPARE(child<QLineEdit>(w.get(), "txtSrcFolder")->text(), source);
    QCOMPARE(child<QLineEdit>(w.get(), "txtTgtFolder")->text(), target);
    QCOMPARE(w->settings().kihon.ExportFolder, target);
    QVERIFY(box.ui.messages.isEmpty());
}

void tst_MainWindow::saveRefusalNamesCharacter_data()
{
    QTest::addColumn<QString>("field"); // a folder field, or "font"
    QTest::addColumn<QString>("value"); // "@" stands for the program folder
    QTest::addColumn<QString>("message"); // empty: saved
    // A missing folder whose name holds U+301C is refused with 2,002. The message names both the
    // typed character and the one the preset would hold.
    QTest::newRow("folder that is not there") << "txtTgtFolder"
                                              << "@/旅行〜沖縄"
                                              << kSaveFailed
            + "2,002）\n「〜」(U+301C) は設定ﾃﾞｰﾀに保存すると "
              "「～」(U+FF5E) に変わります。"
            + kContact;
    // The same character in a folder that exists is accepted, and the preset file changes.
    QTest::newRow("folder that is there") << "txtSrcFolder"
                                          << "@/旅行〜北海道" << QString();
    // An emoji has no CP932 form; it is refused with 2,020, and the message names the character
    // and its code point.
    QTest::newRow("no CP932 form") << "font" << QStringLiteral("Font😀")
                                   << kSaveFailed
            + QStringLiteral("2,020）\n「😀」(U+1F600) は設定ﾃﾞｰﾀに保存できない文字です。") + kContact;
    // A line break in a value is refused with 2,001.
    QTest::newRow("line break") << "txtSrcFolder"
                                << "/a\nb"
                                << kSaveFailed + "2,001）\n改行は設定ﾃﾞｰﾀに保存できません。" + kContact;
}

void tst_MainWindow::saveRefusalNamesCharacter()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    MainWindowSandbox box;
    QVERIFY(QDir().mkpath(box.path(QStringLiteral("旅行〜北海道"))));
    auto w = box.start();
    // Every "@" in the row value becomes the sandbox folder.
    value.replace(QLatin1Char('@'), box.dir.path());
    // The font name has no line edit on this page, so it is set in the settings directly.
    if (field == QLatin1String("font"))
        w->settings().timeStamp.FontName = value;
    else if (value.contains(QLatin1Char('\n')))
        (field == QLatin1String("txtSrcFolder") ? w->settings().kihon.InportFolder
                                                : w->settings().kihon.ExportFolder)
            = value; // a line edit takes no line break
    else
        child<QLineEdit>(w.get(), field)->setText(value);
    // The bytes are captured before the save so a refused save can be shown to leave the file
    // untouched.
    const QByteArray before = box.read(box.defaultPreset());
    // The save dialog is answered with the default preset itself, so a successful save overwrites
    // it.
    box.ui.fileAnswers = { box.defaultPreset() };
    child<QPushButton>(w.get(), "cmdSaveAs")->click();
    if (message.isEmpty()) {
        QVERIFY(box.ui.messages.isEmpty());
        // A successful save must change the file, which works because the folder value differs
        // from the shipped empty key.
        QVERIFY(box.read(box.defaultPreset()) != before);
        return;
    }
    QCOMPARE(box.ui.messages.size(), 1);
    QCOMPARE(box.ui.messages[0].text, message);
    QCOMPARE(box.read(box.defaultPreset()), before);
    // Closing with Yes shows the same message and keeps the window.
    box.ui.messageAnswers = { MsgAnswer::Yes, MsgAnswer::Ok };
    // When the save is refused, close() returns false and the window stays.
    QVERIFY(!w->close());
    QCOMPARE(box.ui.messages.last().text, message);
    box.ui.messageAnswers = { MsgAnswer::No };
    QVERIFY(w->close());
}

void tst_MainWindow::longFontNameKeepsWindowSize()
{
    MainWindowSandbox box;
    // As long a name as a preset value can hold.
    const QByteArray name(32767, 'X');
    box.writeText("標準設定.pro",
        "[Kihon]\nNewWidth=640\nNewHeight=480\n[TimeStamp]\nIsTimeStamp=1\nFontName=" + name
            + "\nFontSize=900\n");
    auto w = box.start();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Page 2 is the date stamp page, where the font description label lives. processEvents lets
    // the layout settle before sizes are read.
    child<QTabWidget>(w.get(), "tabMain")->setCurrentIndex(2);
    QCoreApplication::processEvents();
    // The run and exit buttons must stay on a 1280-pixel screen.
    QVERIFY2(w->width() <= 1000, qPrintable(QString::number(w->width())));
    auto* info = child<QLabel>(w.get(), "lblFontInfo");
    // The description must start with the whole 32767-character name followed by the full-width
    // comma, so the text itself is not shortened. The tooltip carries the same text.
    QVERIFY(info->text().startsWith(QString::fromLatin1(name) + u'，'));
    QCOMPARE(info->toolTip(), info->text());
    // The label's rectangle is mapped into window coordinates and must lie inside the window.
    const QRect r(info->mapTo(w.get(), QPoint(0, 0)), info->size());
    QVERIFY(w->rect().contains(r));
    // Answering No closes the window without writing the preset.
    box.ui.messageAnswers = { MsgAnswer::No };
    QVERIFY(w->close());
}

void tst_MainWindow::close_data()
{
    QTest::addColumn<MsgAnswer>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    // Yes and No both close; only Yes writes the preset. Cancel keeps the window and writes
    // nothing.
    QTest::newRow("yes") << MsgAnswer::Yes << true << true;
    QTest::newRow("no") << MsgAnswer::No << true << false;
    QTest::newRow("cancel") << MsgAnswer::Cancel << false << false;
}

void tst_MainWindow::close()
{
    QFETCH(MsgAnswer, answer);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    MainWindowSandbox box;
    auto w = box.start();
    w->show();
    const QByteArray before = box.read(box.defaultPreset());
    // The width change makes a written preset detectable as NewWidth=800.
    child<QSpinBox>(w.get(), "numWidth")->setValue(800);
    box.ui.messageAnswers = { answer };

    QCOMPARE(w->close(), closes);
    // Exactly one message box, the overwrite question, is shown for each answer.
    QCOMPARE(box.ui.messages.size(), 1);
    QCOMPARE(box.ui.messages[0].text, closeQuestion(box.defaultPreset()));
    QCOMPARE(box.ui.messages[0].title, QStringLiteral("閉じる..."));
    QCOMPARE(box.ui.messages[0].icon, MsgIcon::Information);
    QCOMPARE(box.ui.messages[0].buttons, MsgButtons::YesNoCancel);
    // The window is hidden exactly when close() returned true.
    QCOMPARE(w->isVisible(), !closes);
    const QByteArray after = box.read(box.defaultPreset());
    QCOMPARE(after.contains("NewWidth=800"), saved);
    // When nothing is saved, the file must be byte-for-byte unchanged, not just lack the new
    // width.
    if (!saved)
        QCOMPARE(after, before);
    // The position is stored whatever the answer.
    const QByteArray ini = box.read(box.positionFile());
    QVERIFY(ini.contains("[Main]"));
    QVERIFY(ini.contains("Top="));
    QVERIFY(ini.contains("Left="));
}

void tst_MainWindow::closeYesWhenPresetCannotBeWrittenKeepsWindow()
{
    MainWindowSandbox box;
    auto w = box.start();
    w->show();
    // The current path points into a folder that does not exist, so writing on Yes must fail.
    w->presets().setCurrentPath(box.path("missing/folder.pro"));
    // Yes answers the close question, and Ok dismisses the write error.
    box.ui.messageAnswers = { MsgAnswer::Yes, MsgAnswer::Ok };

    QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    // Two messages appear: first the question, then the write error with code 3,001 and no detail
    // lines.
    QCOMPARE(box.ui.messages.size(), 2);
    QCOMPARE(box.ui.messages[1].text, kSaveFailed + QStringLiteral("3,001）") + kContact);
    QCOMPARE(box.ui.messages[1].title, QStringLiteral("設定ﾃﾞｰﾀ書き込みｴﾗｰ"));
    QCOMPARE(box.ui.messages[1].icon, MsgIcon::Stop);
    // The window position is still written even though the close was refused.
    QVERIFY(box.read(box.positionFile()).contains("[Main]"));

    // The user can still leave without saving.
    box.ui.messageAnswers = { MsgAnswer::No };
    // After the failure, No still closes because nothing has to be written.
    QVERIFY(w->close());
}

void tst_MainWindow::open_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message"); // empty: none
    const QByteArray good
        = "[Kihon]\nNewWidth=1200\nNewHeight=900\n[TimeStamp]\nFontName=IPAGothic\nFontSize=1050\n";
    // The extension check ignores case, and the caption shows the base name.
    QTest::newRow("upper-case extension") << "Sample.PRO" << good << "Mivora - Sample" << QString();
    // Only the text before the first dot is used in the caption, so my.preset.pro shows as my.
    QTest::newRow("title stops at first dot") << "my.preset.pro" << good << "Mivora - my" << QString();
    // A failed open names file, key and value, and leaves the caption and settings as they were.
    const QString kept = QStringLiteral("Mivora - 標準設定");
    // A file without the .pro extension is refused with code 0 and no detail lines, even though
    // its content is valid.
    QTest::newRow("not a preset") << "notes.txt" << good << kept << (kOpenFailed + "0）" + kContact);
    // A bad value is reported as 1,009 with file, key and quoted value lines; "@" is replaced by
    // the sandbox folder at run time.
    QTest::newRow("type 10")
        << "bad.pro"
        << QByteArray("[Kihon]\nInportFolder=/x\nNewWidth=1200\nNewHeight=900\n[Type]\nType=10\n") << kept
        << (kOpenFailed + "1,009）\nﾌｧｲﾙ：@/bad.pro\nｷｰ：[Type] Type\n値：「10」" + kContact);
    // A missing key is reported as 1,005, with the key line marked instead of a value line.
    QTest::newRow("height missing") << "nosize.pro" << QByteArray("[Kihon]\nNewWidth=1200\n") << kept
                                    << (kOpenFailed
                                           + "1,005）\nﾌｧｲﾙ：@/nosize.pro\nｷｰ：[Kihon] NewHeight (ありません)"
                                           + kContact);
    // A non-numeric value in the [Mivora] section is reported as 1,043.
    QTest::newRow("own number empty")
        << "speed.pro" << QByteArray(good + "[Mivora]\nSideLength=abc\n") << kept
        << (kOpenFailed + "1,043）\nﾌｧｲﾙ：@/speed.pro\nｷｰ：[Mivora] SideLength\n値：「abc」" + kContact);
    // A preset starting with the UTF-8 byte-order mark opens normally.
    QTest::newRow("byte-order mark") << "bom.pro"
                                     << "\xEF\xBB\xBF" + good << "Mivora - bom" << QString();
}

void tst_MainWindow::open()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    MainWindowSandbox box;
    box.writeText(file, content);
    auto w = box.start();
    box.ui.fileAnswers = { box.path(file) };
    // Settings is held by value here, so this is a snapshot that later changes to the window
    // cannot alter.
    const Settings before = w->settings();
    const int widthBefore = child<QSpinBox>(w.get(), "numWidth")->value();
    message.replace(QLatin1Char('@'), box.dir.path());

    child<QPushButton>(w.get(), "cmdOpen")->click();
    // The open command asks for exactly one file dialog, starting in the sandbox folder, for
    // reading an existing file.
    QCOMPARE(box.ui.fileRequests.size(), 1);
    const FileDialogRequest& req = box.ui.fileRequests[0];
    QCOMPARE(req.title, QStringLiteral("設定値の読込..."));
    QCOMPARE(req.initialDir, box.dir.path());
    QVERIFY(!req.save);
    QVERIFY(req.fileMustExist);
    QCOMPARE(w->windowTitle(), caption);
    if (message.isEmpty()) {
        QVERIFY(box.ui.messages.isEmpty());
        QCOMPARE(w->currentPresetPath(), box.path(file));
        QCOMPARE(child<QSpinBox>(w.get(), "numWidth")->value(), 1200);
        // The font description follows the loaded preset.
        QCOMPARE(child<QLabel>(w.get(), "lblFontInfo")->text(), QStringLiteral("IPAGothic，標準，10.5pt"));
    } else {
        QCOMPARE(box.ui.messages.size(), 1);
        QCOMPARE(box.ui.messages[0].text, message);
        QCOMPARE(box.ui.messages[0].title, QStringLiteral("設定ﾃﾞｰﾀ読み込みｴﾗｰ"));
        QCOMPARE(box.ui.messages[0].icon, MsgIcon::Stop);
        // On failure the current preset path stays the default preset.
        QCOMPARE(w->currentPresetPath(), box.defaultPreset());
        // Nothing of the failed preset reached the settings or the controls.
        QCOMPARE(w->settings().kihon.InportFolder, before.kihon.InportFolder);
        QCOMPARE(w->settings().kihon.NewWidth, before.kihon.NewWidth);
        QCOMPARE(w->settings().kihon.NewHeight, before.kihon.NewHeight);
        QCOMPARE(child<QSpinBox>(w.get(), "numWidth")->value(), widthBefore);
        // Closing afterwards still offers the previous preset.
        box.ui.messageAnswers = { MsgAnswer::No };
        // Closing with No writes nothing; the question must still name the default preset.
        w->close();
        QCOMPARE(box.ui.messages.last().text, closeQuestion(box.defaultPreset()));
    }
}

// A preset given to the program (a double-clicked .pro) opens as the open command's file does,
// without a dialog.
void tst_MainWindow::openGivenFile()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    MainWindowSandbox box;
    box.writeText(file, content);
    auto w = box.start();
    message.replace(QLatin1Char('@'), box.dir.path());

    // openFile is called directly, so no dialog is requested.
    w->presets().openFile(box.path(file));
    QVERIFY(box.ui.fileRequests.isEmpty());
    QCOMPARE(w->windowTitle(), caption);
    if (message.isEmpty()) {
        QVERIFY(box.ui.messages.isEmpty());
        QCOMPARE(w->currentPresetPath(), box.path(file));
        QCOMPARE(child<QSpinBox>(w.get(), "numWidth")->value(), 1200);
    } else {
        QCOMPARE(box.ui.messages.size(), 1);
        QCOMPARE(box.ui.messages[0].text, message);
        // A failed open leaves the current path unchanged, as the open command does.
        QCOMPARE(w->currentPresetPath(), box.defaultPreset());
    }
}

void tst_MainWindow::argumentPreset_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("preset");
    // The program name alone gives an empty preset.
    QTest::newRow("none") << QStringList { "mivora" } << QString();
    QTest::newRow("file") << QStringList { "mivora", "C:/旅行/縮小.pro" } << "C:/旅行/縮小.pro";
    // --lang consumes the next argument, so the preset is the one after it, as it is after the
    // one-word --lang=ja form.
    QTest::newRow("after --lang en") << QStringList { "mivora", "--lang", "en", "a.pro" } << "a.pro";
    QTest::newRow("after --lang=ja") << QStringList { "mivora", "--lang=ja", "a.pro" } << "a.pro";
    // --lang with no value left gives no preset.
    QTest::newRow("--lang without value") << QStringList { "mivora", "--lang" } << QString();
    // Only the first preset argument is used.
    QTest::newRow("first of two") << QStringList { "mivora", "a.pro", "b.pro" } << "a.pro";
    // After --, the next argument is taken as a file even if it starts with dashes.
    QTest::newRow("after --") << QStringList { "mivora", "--", "--a.pro" } << "--a.pro";
}

void tst_MainWindow::argumentPreset()
{
    QFETCH(QStringList, args);
    QFETCH(QString, preset);
    QCOMPARE(PresetCommands::argumentPreset(args), preset);
}

void tst_MainWindow::openCancelledChangesNothing()
{
    MainWindowSandbox box;
    auto w = box.start();
    // No fileAnswers are queued, so both dialogs return nothing, which acts as a cancel.
    child<QPushButton>(w.get(), "cmdOpen")->click();
    child<QPushButton>(w.get(), "cmdSaveAs")->click();
    // Both dialogs were requested, yet the caption, path and messages stay as they were.
    QCOMPARE(box.ui.fileRequests.size(), 2);
    QCOMPARE(w->windowTitle(), QStringLiteral("Mivora - 標準設定"));
    QCOMPARE(w->currentPresetPath(), box.defaultPreset());
    QVERIFY(box.ui.messages.isEmpty());
}

void tst_MainWindow::saveAsMovesCurrentPreset()
{
    MainWindowSandbox box;
    auto w = box.start();
    // 1600 is the marker looked for in the newly written file.
    child<QSpinBox>(w.get(), "numWidth")->setValue(1600);
    box.ui.fileAnswers = { box.path("trip.pro") };
    child<QPushButton>(w.get(), "cmdSaveAs")->click();

    const FileDialogRequest& req = box.ui.fileRequests[0];
    QCOMPARE(req.title, QStringLiteral("設定値の保存..."));
    // The save dialog starts with the current preset path and adds .pro when no extension is
    // typed. It also asks before overwriting.
    QCOMPARE(req.fileName, box.defaultPreset());
    QCOMPARE(req.defaultExt, QStringLiteral(".pro"));
    QVERIFY(req.save);
    QVERIFY(req.overwritePrompt);
    QVERIFY(box.read(box.path("trip.pro")).contains("NewWidth=1600"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Mivora - trip"));
    box.ui.messageAnswers = { MsgAnswer::No };
    QVERIFY(w->close());
    QCOMPARE(box.ui.messages.last().text, closeQuestion(box.path("trip.pro")));
}

void tst_MainWindow::saveAsToUnwritableFolder()
{
    MainWindowSandbox box;
    auto w = box.start();
    // The answer points into folders that do not exist, so the write fails with 3,001.
    box.ui.fileAnswers = { box.path("no/such/folder/x.pro") };
    child<QPushButton>(w.get(), "cmdSaveAs")->click();
    QCOMPARE(box.ui.messages.size(), 1);
    QCOMPARE(box.ui.messages[0].text, kSaveFailed + QStringLiteral("3,001）") + kContact);
    QCOMPARE(box.ui.messages[0].title, QStringLiteral("設定ﾃﾞｰﾀ書き込みｴﾗｰ"));
    // A failed save-as keeps the old caption and current path.
    QCOMPARE(w->windowTitle(), QStringLiteral("Mivora - 標準設定"));
    QCOMPARE(w->currentPresetPath(), box.defaultPreset());
}

void tst_MainWindow::errorNumberFormat_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // Digits are grouped in threes with commas and end in the full-width closing bracket. For
    // example, 1234567 becomes 1,234,567) and -1234 becomes -1,234); values under 1000 have no
    // comma.
    QTest::newRow("0") << 0 << "0）";
    QTest::newRow("999") << 999 << "999）";
    QTest::newRow("1000") << 1000 << "1,000）";
    QTest::newRow("12345") << 12345 << "12,345）";
    QTest::newRow("1234567") << 1234567 << "1,234,567）";
    QTest::newRow("-1234") << -1234 << "-1,234）";
}

void tst_MainWindow::errorNumberFormat()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(PresetCommands::formatErrorNumber(code), text);
}

void tst_MainWindow::folderDialog_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("source, cancelled") << "cmdSrcFolder"
                                       << "txtSrcFolder"
                                       << "変換元ﾌｫﾙﾀﾞ参照..." << false;
    QTest::newRow("source, chosen") << "cmdSrcFolder"
                                    << "txtSrcFolder"
                                    << "変換元ﾌｫﾙﾀﾞ参照..." << true;
    QTest::newRow("target, cancelled") << "cmdTgtFolder"
                                       << "txtTgtFolder"
                                       << "保存先ﾌｫﾙﾀﾞ参照..." << false;
    QTest::newRow("target, chosen") << "cmdTgtFolder"
                                    << "txtTgtFolder"
                                    << "保存先ﾌｫﾙﾀﾞ参照..." << true;
}

void tst_MainWindow::folderDialog()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, caption);
    QFETCH(bool, confirm);
    MainWindowSandbox box;
    auto w = box.start();
    QStringList asked;
    const QString chosen = QStringLiteral("/no/such/folder");
    // The lambda replaces the folder dialog and records its three arguments. It captures by
    // reference, so confirm and chosen are read when the button is clicked.
    w->setFolderChooser(
        [&](const QString& c, const QString& t, const QString& start) -> std::optional<QString> {
            asked << c << t << start;
            // std::nullopt is how a cancelled choice is reported.
            return confirm ? std::optional<QString>(chosen) : std::nullopt;
        });
    auto* edit = child<QLineEdit>(w.get(), field);
    const QString before = edit->text();
    child<QPushButton>(w.get(), button)->click();
    QCOMPARE(asked.value(0), caption);
    // The chooser starts from the field's current text.
    QCOMPARE(asked.value(2), before);
    // A chosen folder is copied into the field even though it does not exist.
    QCOMPARE(edit->text(), confirm ? chosen : before);
    // The matching settings field must follow the line edit.
    const QString& recorded
        = field == "txtSrcFolder" ? w->settings().kihon.InportFolder : w->settings().kihon.ExportFolder;
    QCOMPARE(recorded, edit->text());
}

void tst_MainWindow::runButtonHoverColours()
{
    MainWindowSandbox box;
    auto w = box.start();
    int runs = 0;
    // The run command is replaced by a counter so clicking Run starts no real conversion.
    w->setRunCommand([&] { ++runs; });
    auto* exec = child<QPushButton>(w.get(), "cmdExec");
    // The Run button's colour changes on hover. The test pins the resting colour, the hover colour
    // after the enter event, and the resting colour again after leave.
    QCOMPARE(exec->palette().color(QPalette::Button), QColor(255, 204, 153));
    // QEnterEvent takes local, window and screen positions, all (5, 5) here. sendEvent delivers
    // the event at once, so the palette can be checked straight after.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(exec, &enter);
    QCOMPARE(exec->palette().color(QPalette::Button), QColor(255, 153, 0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(exec, &leave);
    QCOMPARE(exec->palette().color(QPalette::Button), QColor(255, 204, 153));
    // box.path("") is the sandbox folder itself. Run checks that the target exists before calling
    // the command.
    child<QLineEdit>(w.get(), "txtTgtFolder")->setText(box.path("")); // a folder that is there
    exec->click();
    QCOMPARE(runs, 1);
}

void tst_MainWindow::runChecksFoldersFirst_data()
{
    QTest::addColumn<QString>("target"); // relative to the sandbox
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("said"); // a part of the one message
    // A missing target is named in the message. A target equal to the source is refused with a
    // message that mentions a.jpg. Only a separate, existing folder starts the run.
    QTest::newRow("target missing") << "nowhere" << false << "nowhere";
    QTest::newRow("target is the source") << "photos" << false << "a.jpg";
    QTest::newRow("target elsewhere") << "out" << true << "";
}

void tst_MainWindow::runChecksFoldersFirst()
{
    // Checked once before the progress window opens, with one message, not file by file.
    QFETCH(QString, target);
    QFETCH(bool, starts);
    QFETCH(QString, said);
    MainWindowSandbox box;
    QVERIFY(QDir().mkpath(box.path("photos")));
    QVERIFY(QDir().mkpath(box.path("out")));
    // Two small red JPEGs give the source folder real files to check.
    for (const char* n : { "a.jpg", "b.jpg" }) {
        QImage img(8, 6, QImage::Format_RGB888);
        img.fill(Qt::red);
        QVERIFY(img.save(box.path(QStringLiteral("photos/") + n), "JPEG"));
    }
    auto w = box.start();
    int runs = 0;
    w->setRunCommand([&] { ++runs; });
    child<QLineEdit>(w.get(), "txtSrcFolder")->setText(box.path("photos"));
    child<QLineEdit>(w.get(), "txtTgtFolder")->setText(box.path(target));
    // Messages from setup are dropped, so the counts below reflect only the Run click.
    box.ui.messages.clear();
    child<QPushButton>(w.get(), "cmdExec")->click();
    // A refused run shows exactly one Stop message and never calls the run command.
    QCOMPARE(runs, starts ? 1 : 0);
    QCOMPARE(box.ui.messages.size(), starts ? 0 : 1);
    if (!starts) {
        QVERIFY2(box.ui.messages.first().text.contains(said), qPrintable(box.ui.messages.first().text));
        QCOMPARE(box.ui.messages.first().icon, MsgIcon::Stop);
    }
}

void tst_MainWindow::helpAndMakerGoThroughShell()
{
    MainWindowSandbox box;
    auto w = box.start();
    child<QPushButton>(w.get(), "cmdHelp")->click();
    QTest::mouseClick(child<QLabel>(w.get(), "lblCopyright"), Qt::LeftButton);
    QCOMPARE(box.shell.requests.size(), 2);
    QCOMPARE(box.shell.requests[0].file, box.path("Help/Main.htm"));
    // The show-style values 5 and 10 are pinned as the window passes them to the shell.
    QCOMPARE(box.shell.requests[0].showStyle, 5);
    QCOMPARE(box.shell.requests[1].file, QString::fromLatin1(frmMain::kMakerUrl));
    QCOMPARE(box.shell.requests[1].showStyle, 10);
    int abouts = 0;
    // The about command is replaced by a counter before imgAbout is clicked.
    w->setAboutCommand([&] { ++abouts; });
    QTest::mouseClick(child<QLabel>(w.get(), "imgAbout"), Qt::LeftButton);
    QCOMPARE(abouts, 1);
}

void tst_MainWindow::badInputDoesNotBreakWindow()
{
    MainWindowSandbox box;
    // A Frame folder with a text file named .bmp and a truncated bitmap.
    QDir().mkpath(box.path("Frame"));
    // Both files carry a .bmp name; neither holds a usable bitmap.
    box.writeText("Frame/notes.bmp", "this is not a bitmap");
    box.writeText("Frame/cut.bmp", "BM\x36\x00\x00\x00");
    auto w = box.start();
    w->show();
    auto* frames = child<QComboBox>(w.get(), "cboFrame");
    // Both files are listed even though neither can be read as an image.
    QCOMPARE(frames->count(), 2);
    // Turning composing on and picking an unreadable entry must leave the frame preview hidden
    // rather than break the window.
    child<QCheckBox>(w.get(), "chkIsGousei")->setChecked(true);
    frames->setCurrentIndex(1);
    QVERIFY(!child<QLabel>(w.get(), "imgFrame")->isVisible());

    // Letters typed into a numeric field are refused.
    auto* width = child<QSpinBox>(w.get(), "numWidth");
    width->setFocus();
    // The existing text is selected so the typed letters would replace it; the spin rejects them
    // and keeps 640.
    width->selectAll();
    QTest::keyClicks(width, "abc");
    QCOMPARE(width->value(), 640);

    // A pasted 10,000-character path is kept as it is.
    const QString longPath = QStringLiteral("/") + QString(9999, u'あ');
    child<QLineEdit>(w.get(), "txtSrcFolder")->setText(longPath);
    // The setting follows setText at once, without any editing-finished step.
    QCOMPARE(w->settings().kihon.InportFolder, longPath);
    // No closes without saving the long path.
    box.ui.messageAnswers = { MsgAnswer::No };
    QVERIFY(w->close());
}

void tst_MainWindow::tabOrderFollowsLayout_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("order"); // the page's own controls, in Tab order
    QTest::newRow("size and format") << 0
                                     << QStringList { "optFormat_0", "optFormat_1", "optFormat_2",
                                            "optFormat_3", "optFormat_4", "optFormat_5", "optFormat_6",
                                            "numQuality", "optDownSamp_0", "optDownSamp_1", "optDownSamp_2",
                                            "chkIsOverWrite", "numWidth", "numHeight", "chkFix43", "chkKeep",
                                            "chkTrimming" };
    QTest::newRow("background") << 1
                                << QStringList { "optBackColor_0", "optBackColor_1", "optBackColor_2",
                                       "numBackColor_0", "numBackColor_1", "numBackColor_2", "cmdBackColor",
                                       "chkSafeZone", "numSafeZone" };
    QTest::newRow("date stamp") << 2
                                << QStringList { "chkTime", "cboTime", "cmdFont", "cmdFontColor", "optPosH_0",
                                       "optPosH_1", "optPosH_2", "optPosV_0", "optPosV_1", "optPosV_2",
                                       "numMarginH", "numMarginV" };
    QTest::newRow("frame") << 3
                           << QStringList { "chkIsGousei", "cboFrame", "numTrans", "numTransColor_0",
                                  "numTransColor_1", "numTransColor_2", "cmdTransColor", "chkFrameSize" };
    QTest::newRow("other") << 4 << QStringList { "chkZoomMode", "chkSharp", "numSharp" };
}

void tst_MainWindow::tabOrderFollowsLayout()
{
    QFETCH(int, page);
    QFETCH(QStringList, order);
    MainWindowSandbox box;
    // A 640 x 480 frame gives the frame page a list entry before start().
    box.addFrame("land.bmp", QSize(640, 480));
    auto w = box.start();
    // findChild returns the window's first QTabWidget, the page tabs, and selects the page under
    // test before the window is shown.
    w->findChild<QTabWidget*>()->setCurrentIndex(page);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The expected chain is the folder row, the tab bar, the page's own controls, then the command
    // buttons.
    const QStringList expected
        = QStringList { "txtSrcFolder", "cmdSrcFolder", "txtTgtFolder", "cmdTgtFolder", "tab bar" } + order
        + QStringList { "cmdExec", "cmdExit", "cmdHelp", "cmdPreview", "cmdOpen", "cmdSaveAs" };
    // Every visible control that Tab can reach, following the focus chain once round.
    QStringList chain;
    QWidget* start = child<QWidget>(w.get(), "txtSrcFolder");
    QWidget* c = start;
    do {
        // Hidden controls, those Tab cannot reach, and those that hand focus to a proxy are
        // skipped.
        if (c->isVisible() && (c->focusPolicy() & Qt::TabFocus) && !c->focusProxy()) {
            // The tab bar has no object name of its own, so it is recorded under a fixed label.
            if (qobject_cast<QTabBar*>(c))
                chain << QStringLiteral("tab bar");
            else if (!c->objectName().startsWith(QLatin1String("qt_")))
                chain << c->objectName();
        }
        c = c->nextInFocusChain();
    } while (c != start && chain.size() < 200);
    QCOMPARE(chain, expected);
    box.ui.messageAnswers = { MsgAnswer::No };
    w->close();
}

// QTEST_MAIN provides main(), which creates the application object and runs every slot in order.
QTEST_MAIN(tst_MainWindow)
#include "tst_MainWindow.moc"

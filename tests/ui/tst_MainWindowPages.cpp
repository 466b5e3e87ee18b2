// The five settings pages and our own (拡張): their reactions, previews and the two-way link with the record.
#include "MainWindowSandbox.h"
#include "common/DateFormat.h"
#include "ui/main/ControlHelpers.h"
#include "ui/main/FontSample.h"
#include "ui/main/FramePage.h"
#include "ui/main/SafeZonePreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

namespace
{
void loseFocus(QWidget* w)
{
    // A synthetic FocusOut is sent straight to the widget instead of moving real focus, so the
    // window's focus-out handling runs without the window being shown or active; coupling depends
    // on it to make the 4:3 partner update.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

// Swatches and previews are compared by their palette's Window colour, not by rendered pixels, so
// these checks work on a window that was never shown.
QColor background(QWidget* top, const char* name)
{
    return child<QWidget>(top, name)->palette().color(QPalette::Window);
}
} // namespace

// QtTest runs the private slots in declaration order, and each slot ending in _data supplies the
// rows for the slot of the same name without the suffix.
class tst_MainWindowPages : public QObject
{
    Q_OBJECT
private slots:
    void coupling_data();
    void coupling();
    void availability_data();
    void availability();
    void disabledControlsKeepTheirValues();
    void userEditsReachRecord();
    void loadedPresetReachesControls();
    void backgroundChoicePaintsPreview();
    void backgroundColourDialog();
    void safeZonePreview_data();
    void safeZonePreview();
    void safeZoneRangeCheck();
    void fontDescription_data();
    void fontDescription();
    void fontDialog();
    void fontColourDialog();
    void sampleFollowsPatternAndIsCentred();
    void framePreviewGeometry_data();
    void framePreviewGeometry();
    void framePreviewInWindow();
    void transparentColour();
    void extensionsPageAndInputMemo();
    void extensionsPageTreeSizeAndNames();
    void webFormatsShareTheFormatKey();
    void jxlRecompressionNoteFollowsTheChoices();
    void formatPageShowsExtensionChoices_data();
    void formatPageShowsExtensionChoices();
};

// The expected partners match integer division, width / 4 * 3 and height / 3 * 4: 1003 / 4 = 250,
// times 3 gives 750, and 752 / 3 = 250, times 4 gives 1000. Width 3 gives 0, which the height
// field raises to its minimum of 1. Height 4000 gives 5332, which the width field lowers to its
// maximum of 5000. Without the 4:3 restriction the partner keeps its seeded 1234.
void tst_MainWindowPages::coupling_data()
{
    QTest::addColumn<bool>("fix43");
    QTest::addColumn<QString>("edited");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("partner"); // expected value of the other field
    QTest::newRow("width 1000") << true << "numWidth" << 1000 << 750;
    QTest::newRow("width 1001") << true << "numWidth" << 1001 << 750;
    QTest::newRow("width 1003") << true << "numWidth" << 1003 << 750;
    QTest::newRow("height 750") << true << "numHeight" << 750 << 1000;
    QTest::newRow("height 751") << true << "numHeight" << 751 << 1000;
    QTest::newRow("height 752") << true << "numHeight" << 752 << 1000;
    QTest::newRow("width 3 clamps to 1") << true << "numWidth" << 3 << 1;
    QTest::newRow("height 4000 clamps to 5000") << true << "numHeight" << 4000 << 5000;
    QTest::newRow("free width") << false << "numWidth" << 1000 << 1234;
    QTest::newRow("free height") << false << "numHeight" << 750 << 1234;
}

void tst_MainWindowPages::coupling()
{
    QFETCH(bool, fix43);
    QFETCH(QString, edited);
    QFETCH(int, value);
    QFETCH(int, partner);
    MainWindowSandbox box;
    auto w = box.start();
    auto* field = child<QSpinBox>(w.get(), edited);
    auto* other = child<QSpinBox>(w.get(), edited == "numWidth" ? "numHeight" : "numWidth");
    // The restriction is cleared before the values are set so neither setValue couples the fields,
    // which leaves the partner at the known 1234 until focus leaves the edited field.
    child<QCheckBox>(w.get(), "chkFix43")->setChecked(false);
    other->setValue(1234);
    field->setValue(value);
    // Ticking the restriction changes neither field by itself.
    child<QCheckBox>(w.get(), "chkFix43")->setChecked(fix43);
    QCOMPARE(other->value(), 1234);
    // Only the focus-out applies the coupling; the edited field itself must keep the typed value
    // even when it is not a multiple of 4 or 3.
    loseFocus(field);
    QCOMPARE(field->value(), value);
    QCOMPARE(other->value(), partner);
    // After the coupling the record's NewWidth and NewHeight must equal both spin boxes, including
    // a partner that was changed by code and not typed.
    QCOMPARE(w->settings().kihon.NewWidth, child<QSpinBox>(w.get(), "numWidth")->value());
    QCOMPARE(w->settings().kihon.NewHeight, child<QSpinBox>(w.get(), "numHeight")->value());
}

// Each row names a control, the state to give it, the widgets that depend on it and whether those
// must end up enabled.
void tst_MainWindowPages::availability_data()
{
    QTest::addColumn<QString>("control"); // a check box set to `on`, or an option selected
    QTest::addColumn<bool>("on");
    QTest::addColumn<QStringList>("dependents");
    QTest::addColumn<bool>("enabled");
    const QStringList trimming { "chkTrimming" };
    QTest::newRow("keep off") << "chkKeep" << false << trimming << false;
    QTest::newRow("keep on") << "chkKeep" << true << trimming << true;
    const QStringList jpeg { "numQuality", "optDownSamp_0", "optDownSamp_1", "optDownSamp_2", "fraDownSamp",
        "fraJpeg" };
    // Seven format rows: only the first two format buttons enable the quality and down-sampling
    // controls and their frames.
    for (int i = 0; i < 7; ++i)
        QTest::addRow("format %d", i) << QStringLiteral("optFormat_%1").arg(i) << true << jpeg << (i < 2);
    // Of the three background choices, only the custom one (index 2) makes the RGB fields and the
    // colour button usable.
    const QStringList rgb { "numBackColor_0", "numBackColor_1", "numBackColor_2", "cmdBackColor" };
    QTest::newRow("white") << "optBackColor_0" << true << rgb << false;
    QTest::newRow("black") << "optBackColor_1" << true << rgb << false;
    QTest::newRow("custom") << "optBackColor_2" << true << rgb << true;
    QTest::newRow("safe zone off") << "chkSafeZone" << false << QStringList { "numSafeZone" } << false;
    QTest::newRow("safe zone on") << "chkSafeZone" << true << QStringList { "numSafeZone" } << true;
    const QStringList stamp { "cboTime", "cmdFont", "cmdFontColor", "fraPosH", "optPosH_0", "optPosH_1",
        "optPosH_2", "fraPosV", "optPosV_0", "optPosV_1", "optPosV_2", "fraMargin", "numMarginH",
        "numMarginV" };
    QTest::newRow("stamp on") << "chkTime" << true << stamp << true;
    QTest::newRow("stamp off") << "chkTime" << false << stamp << false;
    const QStringList frame { "lblFrame", "cboFrame", "numTrans", "fraTransColor", "numTransColor_0",
        "numTransColor_1", "numTransColor_2", "cmdTransColor", "chkFrameSize" };
    QTest::newRow("frame on") << "chkIsGousei" << true << frame << true;
    QTest::newRow("frame off") << "chkIsGousei" << false << frame << false;
    QTest::newRow("sharpen on") << "chkSharp" << true << QStringList { "numSharp" } << true;
    QTest::newRow("sharpen off") << "chkSharp" << false << QStringList { "numSharp" } << false;
}

void tst_MainWindowPages::availability()
{
    QFETCH(QString, control);
    QFETCH(bool, on);
    QFETCH(QStringList, dependents);
    QFETCH(bool, enabled);
    MainWindowSandbox box;
    // One 640x480 frame bitmap gives cboFrame an entry, as framePreviewInWindow shows for two
    // bitmaps, so the frame rows check a list that has something in it.
    box.addFrame("land.bmp", QSize(640, 480));
    auto w = box.start();
    auto* button = child<QAbstractButton>(w.get(), control);
    // A check box is first set to the opposite state so the next setChecked is a real change and
    // emits its signal; otherwise a box that already had the wanted state would leave the
    // dependents as the default preset left them. Radio buttons skip this, because unchecking the
    // checked button of an exclusive group has no effect.
    if (qobject_cast<QCheckBox*>(button))
        button->setChecked(!on);
    button->setChecked(on);
    for (const QString& name : dependents) {
        const QWidget* d = child<QWidget>(w.get(), name);
        // A dependent missing by name fails here too, and the message names it.
        QVERIFY2(d && d->isEnabled() == enabled, qPrintable(name));
    }
    // The stamp's description and sample never grey out.
    QVERIFY(child<QLabel>(w.get(), "lblFontInfo")->isEnabled());
}

// Controls that become disabled keep both their shown value and their record field, so switching
// back restores what the user had.
void tst_MainWindowPages::disabledControlsKeepTheirValues()
{
    MainWindowSandbox box;
    auto w = box.start();
    child<QSpinBox>(w.get(), "numQuality")->setValue(70);
    child<QRadioButton>(w.get(), "optDownSamp_2")->setChecked(true);
    // Clearing Keep disables chkTrimming (see the availability rows), yet the tick and
    // kihon.Trimming stay at 1.
    child<QCheckBox>(w.get(), "chkKeep")->setChecked(false);
    // optFormat_6 is outside the first two formats, so it greys out the quality and down-sampling
    // controls set just above.
    child<QRadioButton>(w.get(), "optFormat_6")->setChecked(true);
    QVERIFY(child<QCheckBox>(w.get(), "chkTrimming")->isChecked());
    QCOMPARE(w->settings().kihon.Trimming, 1);
    // Back on a JPEG format, quality 70 and down-sampling 2 are still there, in the controls and
    // in the record.
    child<QRadioButton>(w.get(), "optFormat_1")->setChecked(true);
    QCOMPARE(w->settings().type.Type, 1);
    QCOMPARE(child<QSpinBox>(w.get(), "numQuality")->value(), 70);
    QVERIFY(child<QRadioButton>(w.get(), "optDownSamp_2")->isChecked());
    QCOMPARE(w->settings().type.JpegDownSamp, 2);
}

void tst_MainWindowPages::userEditsReachRecord()
{
    MainWindowSandbox box;
    auto w = box.start();
    Settings& s = w->settings();
    // Each entry pairs a spin box name with a distinct test value and a pointer into the record,
    // so one loop can check the record right after each setValue without any focus change.
    struct Spin {
        const char* name;
        int value;
        const int* field;
    };
    // The values are all different, so a field that was written by the wrong control would fail
    // its own row.
    const Spin spins[]
        = { { "numQuality", 55, &s.type.JpegQuality }, { "numBackColor_0", 11, &s.backImage.Red },
              { "numBackColor_1", 22, &s.backImage.Green }, { "numBackColor_2", 33, &s.backImage.Blue },
              { "numSafeZone", 66, &s.backImage.SafeZone }, { "numMarginH", 7, &s.timeStamp.MarginH },
              { "numMarginV", 8, &s.timeStamp.MarginV }, { "numTrans", 40, &s.frame.Trans },
              { "numTransColor_0", 1, &s.frame.Red }, { "numTransColor_1", 2, &s.frame.Green },
              { "numTransColor_2", 3, &s.frame.Blue }, { "numSharp", 90, &s.other.Sharp } };
    for (const Spin& sp : spins) {
        child<QSpinBox>(w.get(), sp.name)->setValue(sp.value);
        QVERIFY2(*sp.field == sp.value, sp.name);
    }
    // The two colour triples are independent.
    QCOMPARE(s.backImage.Red, 11);
    QCOMPARE(s.frame.Red, 1);
    // Check boxes are stored in the record as 1 or 0.
    struct Check {
        const char* name;
        const int* field;
    };
    const Check checks[] = { { "chkIsOverWrite", &s.kihon.OverWrite }, { "chkFix43", &s.kihon.Fix43 },
        { "chkKeep", &s.kihon.Keep }, { "chkTrimming", &s.kihon.Trimming },
        { "chkSafeZone", &s.backImage.IsSafeZone }, { "chkTime", &s.timeStamp.IsTimeStamp },
        { "chkIsGousei", &s.frame.IsFrame }, { "chkFrameSize", &s.frame.FrameSize },
        { "chkZoomMode", &s.other.IsHokan }, { "chkSharp", &s.other.IsSharp } };
    for (const Check& c : checks) {
        auto* box2 = child<QCheckBox>(w.get(), c.name);
        // Each box is flipped from whatever the default preset gave it, so both directions are
        // exercised depending on the default.
        box2->setChecked(!box2->isChecked());
        QVERIFY2(*c.field == (box2->isChecked() ? 1 : 0), c.name);
    }
    child<QRadioButton>(w.get(), "optPosH_0")->setChecked(true);
    child<QRadioButton>(w.get(), "optPosV_1")->setChecked(true);
    child<QRadioButton>(w.get(), "optBackColor_1")->setChecked(true);
    QCOMPARE(s.timeStamp.PosH, 0);
    QCOMPARE(s.timeStamp.PosV, 1);
    QCOMPARE(s.backImage.BackColor, 1);
    // Editing the combo's text without picking an entry already updates timeStamp.Format.
    child<QComboBox>(w.get(), "cboTime")->setEditText(QStringLiteral("yyyy.mm.dd"));
    QCOMPARE(s.timeStamp.Format, QStringLiteral("yyyy.mm.dd"));
}

void tst_MainWindowPages::loadedPresetReachesControls()
{
    MainWindowSandbox box;
    // The preset is INI-style text. BackColor=2 selects the custom background and SafeZone=50
    // gives the same rectangle as the 50 row of safeZonePreview_data.
    box.writeText("look.pro",
        "[Kihon]\nNewWidth=640\nNewHeight=480\n"
        "[BackImage]\nBackColor=2\nRed=12\nGreen=34\nBlue=56\nIsSafeZone=1\nSafeZone=50\n"
        "[TimeStamp]\nIsTimeStamp=1\nFormat=yyyy.mm.dd\nFontSize=900\nPosH=1\nPosV=0\n"
        "[Frame]\nIsFrame=1\nTrans=30\nRed=0\nGreen=255\nBlue=0\n[Other]\nIsSharp=1\nSharp=5\n");
    auto w = box.start();
    // The queued file answer stands in for the open dialog's choice; the click below consumes it.
    box.ui.fileAnswers = { box.path("look.pro") };
    child<QPushButton>(w.get(), "cmdOpen")->click();
    // The title carries the preset's base name without the .pro suffix.
    QCOMPARE(w->windowTitle(), QStringLiteral("Mivora - look"));
    QVERIFY(child<QRadioButton>(w.get(), "optBackColor_2")->isChecked());
    // Loading has to update the enabled states as well as the values: the custom background
    // enables the RGB fields.
    QVERIFY(child<QSpinBox>(w.get(), "numBackColor_0")->isEnabled());
    // Both the swatch and the safe-zone preview take the loaded RGB because the custom choice is
    // on.
    QCOMPARE(background(w.get(), "pictSafeZone"), QColor(12, 34, 56));
    QCOMPARE(background(w.get(), "pictBackColor"), QColor(12, 34, 56));
    QCOMPARE(w->findChild<SafeZonePreview*>()->photoTwips(), QRect(351, 263, 1697, 1273));
    QVERIFY(child<QComboBox>(w.get(), "cboTime")->isEnabled());
    QCOMPARE(child<QComboBox>(w.get(), "cboTime")->currentText(), QStringLiteral("yyyy.mm.dd"));
    QVERIFY(child<QRadioButton>(w.get(), "optPosH_1")->isChecked());
    QVERIFY(child<QRadioButton>(w.get(), "optPosV_0")->isChecked());
    QVERIFY(child<QSpinBox>(w.get(), "numTrans")->isEnabled());
    QCOMPARE(child<QSpinBox>(w.get(), "numTrans")->value(), 30);
    QCOMPARE(background(w.get(), "pictTransColor"), QColor(0, 255, 0));
    QVERIFY(child<QSpinBox>(w.get(), "numSharp")->isEnabled());
    QCOMPARE(child<QSpinBox>(w.get(), "numSharp")->value(), 5);
}

void tst_MainWindowPages::backgroundChoicePaintsPreview()
{
    MainWindowSandbox box;
    auto w = box.start();
    child<QRadioButton>(w.get(), "optBackColor_2")->setChecked(true);
    // The default background RGB is white, so picking custom paints the preview white before any
    // edit.
    QCOMPARE(background(w.get(), "pictSafeZone"), QColor(255, 255, 255));
    // A typed component repaints the swatch and, with the custom choice, the preview at once.
    child<QSpinBox>(w.get(), "numBackColor_0")->setValue(10);
    QCOMPARE(background(w.get(), "pictBackColor"), QColor(10, 255, 255));
    QCOMPARE(background(w.get(), "pictSafeZone"), QColor(10, 255, 255));
    // With black chosen, the preview is black while the swatch keeps the custom RGB.
    child<QRadioButton>(w.get(), "optBackColor_1")->setChecked(true);
    QCOMPARE(background(w.get(), "pictSafeZone"), QColor(0, 0, 0));
    QCOMPARE(background(w.get(), "pictBackColor"), QColor(10, 255, 255));
    // Editing a component while black is chosen updates the swatch only; the preview follows the
    // RGB again only once custom is chosen again.
    child<QSpinBox>(w.get(), "numBackColor_1")->setValue(20);
    QCOMPARE(background(w.get(), "pictSafeZone"), QColor(0, 0, 0));
    QCOMPARE(background(w.get(), "pictBackColor"), QColor(10, 20, 255));
    child<QRadioButton>(w.get(), "optBackColor_0")->setChecked(true);
    QCOMPARE(background(w.get(), "pictSafeZone"), QColor(255, 255, 255));
    child<QRadioButton>(w.get(), "optBackColor_2")->setChecked(true);
    QCOMPARE(background(w.get(), "pictSafeZone"), QColor(10, 20, 255));
    // None of this touches the frame's transparent colour, which stays at its default red of 255.
    QCOMPARE(w->settings().frame.Red, 255);
}

void tst_MainWindowPages::backgroundColourDialog()
{
    MainWindowSandbox box;
    auto w = box.start();
    child<QRadioButton>(w.get(), "optBackColor_2")->setChecked(true);
    // The first click is answered with a colour, the second with nullopt, which acts as a
    // cancelled dialog.
    box.ui.colorAnswers = { QColor(12, 34, 56), std::nullopt };
    child<QPushButton>(w.get(), "cmdBackColor")->click();
    // The dialog opens with the current colour, white by default.
    QCOMPARE(box.ui.colorRequests.value(0), QColor(255, 255, 255));
    QCOMPARE(w->settings().backImage.Red, 12);
    QCOMPARE(w->settings().backImage.Green, 34);
    QCOMPARE(w->settings().backImage.Blue, 56);
    // An accepted colour is written back to all three spin boxes; the blue one is checked here.
    QCOMPARE(child<QSpinBox>(w.get(), "numBackColor_2")->value(), 56);
    QCOMPARE(background(w.get(), "pictBackColor"), QColor(12, 34, 56));
    QCOMPARE(background(w.get(), "pictSafeZone"), QColor(12, 34, 56));
    // The cancelled second dialog was given the colour accepted before, and it leaves the record
    // and the swatch unchanged.
    child<QPushButton>(w.get(), "cmdBackColor")->click();
    QCOMPARE(box.ui.colorRequests.value(1), QColor(12, 34, 56));
    QCOMPARE(w->settings().backImage.Red, 12);
    QCOMPARE(background(w.get(), "pictBackColor"), QColor(12, 34, 56));
    // The frame's transparent colour is a different field.
    QCOMPARE(w->settings().frame.Red, 255);
    QCOMPARE(child<QSpinBox>(w.get(), "numTransColor_0")->value(), 255);
}

// Rectangles are in twips inside a 2400 by 1800 box. The rows agree with both sides scaled by the
// square root of percent/100 and centred. For 50: 2400 * 0.7071 is about 1697, 1800 * 0.7071 is
// about 1273, and (2400 - 1697) / 2 = 351.5 becomes 351. 100 fills the box, and 150 is clamped to
// it.
void tst_MainWindowPages::safeZonePreview_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<QRect>("twips");
    QTest::newRow("50") << 50 << QRect(351, 263, 1697, 1273);
    QTest::newRow("80") << 80 << QRect(126, 95, 2147, 1610);
    QTest::newRow("90") << 90 << QRect(61, 46, 2277, 1708);
    QTest::newRow("100") << 100 << QRect(0, 0, 2400, 1800);
    QTest::newRow("above range is clamped to the box") << 150 << QRect(0, 0, 2400, 1800);
}

void tst_MainWindowPages::safeZonePreview()
{
    QFETCH(int, percent);
    QFETCH(QRect, twips);
    QCOMPARE(safeZoneRect(percent), twips);
    // A percent above 100 cannot be typed into the spin box, whose range check accepts 50 to 100,
    // so only the pure function is checked for that row.
    if (percent > 100)
        return;
    MainWindowSandbox box;
    auto w = box.start();
    // A different value is set first so the real value is a change and emits valueChanged even if
    // it equals the default.
    child<QSpinBox>(w.get(), "numSafeZone")->setValue(percent == 50 ? 51 : 50);
    child<QSpinBox>(w.get(), "numSafeZone")->setValue(percent);
    auto* preview = w->findChild<SafeZonePreview*>();
    QCOMPARE(preview->photoTwips(), twips);
    const QRect px = child<QLabel>(w.get(), "imgSafeZone")->geometry();
    // 15 twips make one pixel; a difference of up to 15 twips, one pixel, is allowed for rounding.
    QVERIFY(qAbs(px.width() * 15 - twips.width()) <= 15);
    QVERIFY(qAbs(px.left() * 15 - twips.left()) <= 15);
    // Clearing the switch greys out the field but leaves the preview.
    child<QCheckBox>(w.get(), "chkSafeZone")->setChecked(false);
    QCOMPARE(preview->photoTwips(), twips);
}

void tst_MainWindowPages::safeZoneRangeCheck()
{
    MainWindowSandbox box;
    auto w = box.start();
    w->show();
    w->activateWindow();
    // The range check acts when real focus leaves the field, so the window has to be shown and
    // active.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // Page index 1 holds the safe-zone controls.
    w->findChild<QTabWidget*>()->setCurrentIndex(1);
    auto* zone = child<QSpinBox>(w.get(), "numSafeZone");
    auto* next = child<QCheckBox>(w.get(), "chkSafeZone");
    zone->setFocus();
    QTRY_VERIFY(zone->hasFocus());
    zone->selectAll();
    // 45 is below the allowed 50, so moving focus away is refused and focus comes back to the
    // field. That costs one beep and one information message giving the range.
    QTest::keyClicks(zone, "45");
    next->setFocus();
    QTRY_VERIFY(zone->hasFocus());
    QCOMPARE(box.ui.beeps, 1);
    QCOMPARE(box.ui.messages.size(), 1);
    QCOMPARE(box.ui.messages[0].text, QStringLiteral("入力範囲：50 ～ 100"));
    QCOMPARE(box.ui.messages[0].title, QStringLiteral("セーフゾーンの割合(%)"));
    QCOMPARE(box.ui.messages[0].icon, MsgIcon::Information);
    // A value inside the range lets the focus go without a word.
    zone->selectAll();
    // 60 is inside the range: focus moves on, no second beep sounds, and the value reaches
    // backImage.SafeZone.
    QTest::keyClicks(zone, "60");
    next->setFocus();
    QTRY_VERIFY(next->hasFocus());
    QCOMPARE(box.ui.beeps, 1);
    QCOMPARE(w->settings().backImage.SafeZone, 60);
    // Closing asks a question, as in the language test's close caption, and the queued No lets the
    // close go ahead without a prompt waiting.
    box.ui.messageAnswers = { MsgAnswer::No };
    w->close();
}

void tst_MainWindowPages::fontDescription_data()
{
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<double>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain 9") << false << false << 9.0 << "ＭＳ ゴシック，標準，9pt";
    QTest::newRow("bold italic 10.5") << true << true << 10.5 << "ＭＳ ゴシック，太字 斜体，10.5pt";
    QTest::newRow("bold") << true << false << 12.0 << "ＭＳ ゴシック，太字，12pt";
    QTest::newRow("italic 10.25") << false << true << 10.25 << "ＭＳ ゴシック，斜体，10.25pt";
}

void tst_MainWindowPages::fontDescription()
{
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(double, size);
    QFETCH(QString, text);
    // The free function is called by its qualified name, because the slot of the same name would
    // hide it.
    QCOMPARE(::fontDescription(QStringLiteral("ＭＳ ゴシック"), bold, italic, size), text);
}

void tst_MainWindowPages::fontDialog()
{
    MainWindowSandbox box;
    auto w = box.start();
    // Another family than the one that draws the preset's "ＭＳ ゴシック".
    QFont chosen(QStringLiteral("IPAMincho"));
    chosen.setPointSizeF(10.5);
    chosen.setBold(true);
    chosen.setItalic(true);
    box.ui.fontAnswers = { chosen, std::nullopt };
    // cmdFont is enabled only while the stamp is on (see the stamp rows of availability), and
    // click() on a disabled button does nothing.
    child<QCheckBox>(w.get(), "chkTime")->setChecked(true);
    auto* info = child<QLabel>(w.get(), "lblFontInfo");
    // The first dialog is answered with the chosen font; the description, FontSize and the
    // sample's bold font all follow it.
    child<QPushButton>(w.get(), "cmdFont")->click();
    QCOMPARE(info->text(), QStringLiteral("IPAMincho，太字 斜体，10.5pt"));
    QCOMPARE(w->settings().timeStamp.FontSize, 10.5);
    QVERIFY(child<QLabel>(w.get(), "lblFontSample")->font().bold());
    // The second answer is nullopt, a cancel, so the description and FontName keep the first
    // choice.
    child<QPushButton>(w.get(), "cmdFont")->click();
    QCOMPARE(info->text(), QStringLiteral("IPAMincho，太字 斜体，10.5pt"));
    QCOMPARE(w->settings().timeStamp.FontName, QStringLiteral("IPAMincho"));
}

void tst_MainWindowPages::fontColourDialog()
{
    MainWindowSandbox box;
    auto w = box.start();
    box.ui.colorAnswers = { QColor(200, 0, 10), std::nullopt };
    child<QCheckBox>(w.get(), "chkTime")->setChecked(true);
    auto* sample = child<QLabel>(w.get(), "lblFontSample");
    child<QPushButton>(w.get(), "cmdFontColor")->click();
    // The colour is stored as red + green * 256 + blue * 65536: 200 + 0 + 10 * 65536 = 655560.
    QCOMPARE(w->settings().timeStamp.FontColor, 200 + 10 * 65536);
    QCOMPARE(sample->palette().color(QPalette::WindowText), QColor(200, 0, 10));
    // The second click's nullopt answer cancels, leaving the stored colour as it was.
    child<QPushButton>(w.get(), "cmdFontColor")->click();
    QCOMPARE(w->settings().timeStamp.FontColor, 200 + 10 * 65536);
}

void tst_MainWindowPages::sampleFollowsPatternAndIsCentred()
{
    MainWindowSandbox box;
    auto w = box.start();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Page index 2 holds the date stamp's controls, and the sample has to be visible for its
    // position check.
    w->findChild<QTabWidget*>()->setCurrentIndex(2);
    auto* sample = child<QLabel>(w.get(), "lblFontSample");
    auto* combo = child<QComboBox>(w.get(), "cboTime");
    // With only a year pattern, the sample is just the current year, with no dependence on the
    // time of day.
    combo->setEditText(QStringLiteral("yyyy"));
    QCOMPARE(sample->text(), QString::number(QDate::currentDate().year()));
    // The clock may pass a minute while the sample is made: either side of it is right.
    const QDateTime before = QDateTime::currentDateTime();
    // The second preset entry gives a sample with a double space in it, checked just below.
    combo->setCurrentIndex(1);
    const QString withTime = sample->text();
    const QDateTime after = QDateTime::currentDateTime();
    QVERIFY2(withTime == FormatDate(combo->currentText(), before)
            || withTime == FormatDate(combo->currentText(), after),
        qPrintable(withTime));
    QVERIFY(withTime.contains(QStringLiteral("  ")));
    // The position is only settled once the label is visible after layout.
    QTRY_VERIFY(sample->isVisible());
    const QWidget* frame = sample->parentWidget();
    // Centring uses integer division, so an odd leftover width puts the extra pixel on the right.
    QCOMPARE(sample->x(), (frame->width() - sample->width()) / 2);
    QCOMPARE(sample->y(), (frame->height() - sample->height()) / 2);
    box.ui.messageAnswers = { MsgAnswer::No };
    w->close();
}

// Frames fit a 3200 by 2400 twip box with their aspect ratio kept and are centred. A smaller
// 320x240 is enlarged to fill the box. For 480x640 the height is 2400 and the width 2400 * 480 /
// 640 = 1800, so left = (3200 - 1800) / 2 = 700. For 1920x1080 the width is 3200 and the height
// 1800, so top = 300. An empty size gives a null rectangle.
void tst_MainWindowPages::framePreviewGeometry_data()
{
    QTest::addColumn<QSize>("bitmap");
    QTest::addColumn<QRect>("twips");
    QTest::newRow("640x480") << QSize(640, 480) << QRect(0, 0, 3200, 2400);
    QTest::newRow("320x240") << QSize(320, 240) << QRect(0, 0, 3200, 2400);
    QTest::newRow("480x640") << QSize(480, 640) << QRect(700, 0, 1800, 2400);
    QTest::newRow("1920x1080") << QSize(1920, 1080) << QRect(0, 300, 3200, 1800);
    QTest::newRow("empty") << QSize(0, 0) << QRect();
}

void tst_MainWindowPages::framePreviewGeometry()
{
    QFETCH(QSize, bitmap);
    QFETCH(QRect, twips);
    QCOMPARE(framePreviewRect(bitmap), twips);
}

void tst_MainWindowPages::framePreviewInWindow()
{
    MainWindowSandbox box;
    box.addFrame("land.bmp", QSize(640, 480));
    box.addFrame("port.bmp", QSize(480, 640));
    auto w = box.start();
    auto* page = w->findChild<FramePage*>();
    auto* list = child<QComboBox>(w.get(), "cboFrame");
    // Each added bitmap becomes one list entry, named without its extension, as the findText calls
    // below show.
    QCOMPARE(list->count(), 2);
    QVERIFY(list->isEnabled() == false); // the switch is off in the default preset
    // Even with the switch off, the record names the first entry as the frame.
    QCOMPARE(w->settings().frame.Frame, list->itemText(0));
    child<QCheckBox>(w.get(), "chkIsGousei")->setChecked(true);
    list->setCurrentIndex(list->findText("port"));
    QCOMPARE(w->settings().frame.Frame, QStringLiteral("port"));
    // previewRect is in pixels: the 3200 by 2400 twip box divided by 15 gives 213 by 160, so a
    // portrait frame is 120 by 160, centred at (213 - 120) / 2 = 46.
    const QRect portrait = page->previewRect();
    QCOMPARE(portrait.height(), 160);
    QCOMPARE(portrait.width(), 120);
    QCOMPARE(portrait.left(), (213 - 120) / 2);
    list->setCurrentIndex(list->findText("land"));
    QCOMPARE(page->previewRect().size(), QSize(213, 160));
    // Clearing the switch keeps the last frame on show.
    child<QCheckBox>(w.get(), "chkIsGousei")->setChecked(false);
    QCOMPARE(page->previewRect().size(), QSize(213, 160));
}

void tst_MainWindowPages::transparentColour()
{
    MainWindowSandbox box;
    auto w = box.start();
    child<QCheckBox>(w.get(), "chkIsGousei")->setChecked(true);
    // The default transparent colour is white, so zeroing the green gives magenta on the swatch.
    child<QSpinBox>(w.get(), "numTransColor_1")->setValue(0);
    QCOMPARE(background(w.get(), "pictTransColor"), QColor(255, 0, 255));
    // Only one answer is queued; the dialog starts from the current magenta and returns green.
    box.ui.colorAnswers = { QColor(0, 255, 0) };
    child<QPushButton>(w.get(), "cmdTransColor")->click();
    QCOMPARE(box.ui.colorRequests.value(0), QColor(255, 0, 255));
    QCOMPARE(w->settings().frame.Red, 0);
    QCOMPARE(w->settings().frame.Green, 255);
    QCOMPARE(w->settings().frame.Blue, 0);
    QCOMPARE(background(w.get(), "pictTransColor"), QColor(0, 255, 0));
    // The background's RGB is a separate triple and stays at the default white.
    QCOMPARE(w->settings().backImage.Red, 255);
    QCOMPARE(w->settings().backImage.Green, 255);
}

void tst_MainWindowPages::jxlRecompressionNoteFollowsTheChoices()
{
    // The note under the check box names what on the other pages rules the recompression out,
    // as the choices change, and says nothing of the kind while the box is off.
    MainWindowSandbox box;
    auto w = box.start();
    auto* recompress = child<QCheckBox>(w.get(), "chkJxlRecompressJpeg");
    auto* note = child<QLabel>(w.get(), "lblJxlRecompressNote");
    const QString cannot = QStringLiteral("JPEGの無劣化変換は使えません");
    auto* safeZone = child<QCheckBox>(w.get(), "chkSafeZone");
    // The safe zone is cleared first so the note starts with no reason in it.
    if (safeZone->isChecked())
        safeZone->click();
    QVERIFY(!note->text().contains(cannot));
    // Turning recompression on sets the record to 1 but adds no warning while nothing blocks it.
    recompress->click();
    QCOMPARE(w->settings().mivora.JxlRecompressJpeg, 1);
    QVERIFY(!note->text().contains(cannot));
    child<QCheckBox>(w.get(), "chkSharp")->click();
    QVERIFY2(
        note->text().startsWith(cannot + QStringLiteral(": 輪郭強調をするため")), qPrintable(note->text()));
    // The reasons come out in a fixed order, date, then sharpening, then safe zone, not in the
    // order they were switched on: sharpening was clicked first but follows the date here.
    child<QCheckBox>(w.get(), "chkTime")->click();
    QVERIFY2(note->text().startsWith(cannot + QStringLiteral(": 日付を入れる、輪郭強調をするため")),
        qPrintable(note->text()));
    safeZone->click();
    QVERIFY2(note->text().startsWith(
                 cannot + QStringLiteral(": 日付を入れる、輪郭強調をする、セーフゾーンに収めるため")),
        qPrintable(note->text()));
    // With the box off the warning goes, even though all three blocking options are still on.
    recompress->click();
    QVERIFY(!note->text().contains(cannot));
}

// Expands to the program's main, which runs every private slot declared in the class, including
// the ones defined below.
QTEST_MAIN(tst_MainWindowPages)

void tst_MainWindowPages::extensionsPageAndInputMemo()
{
    MainWindowSandbox box;
    // Sizes are required in every preset; old.pro was written before [Mivora] existed.
    box.writeText("old.pro", "[Kihon]\nNewWidth=640\nNewHeight=480\n[Other]\nIsSharp=0\n");
    box.writeText("new.pro", "[Kihon]\nNewWidth=640\nNewHeight=480\n[Mivora]\nModernSources=1\n");
    auto w = box.start();
    auto* tabs = child<QTabWidget>(w.get(), "tabMain");
    // The sixth page, index 5, is the extensions page.
    QCOMPARE(tabs->count(), 6);
    QCOMPARE(tabs->tabText(5), QStringLiteral("拡張"));
    auto* check = child<QCheckBox>(w.get(), "chkModernSources");
    // Collects the texts of lblMemo_0, lblMemo_1 and so on in order, stopping at the first index
    // with no such label and skipping hidden ones, so it lists only the lines a person sees.
    const auto memo = [&w] {
        QStringList texts;
        for (int i = 0; QLabel* l = w->findChild<QLabel*>(QStringLiteral("lblMemo_%1").arg(i)); ++i)
            if (!l->isHidden())
                texts << l->text();
        return texts;
    };
    const QStringList original { QStringLiteral("［入力］"), QStringLiteral("JPEG(..jpg/.jpeg)"),
        QStringLiteral("BMP(.bmp)"), QStringLiteral("Exif(..jpg/.jpeg)") };

    // The new preset is opened before the old one so the old one has to clear a switch that is on,
    // not one that was never set.
    box.ui.fileAnswers = { box.path("new.pro") };
    child<QPushButton>(w.get(), "cmdOpen")->click();
    QVERIFY(check->isChecked());
    // With modern sources on, only the first three original lines are required to stay at the top;
    // the further formats may come anywhere after them.
    QCOMPARE(memo().mid(0, 3), original.mid(0, 3));
    QVERIFY(memo().contains(QStringLiteral("HEIF(.heic/.heif/.avif)")));
    QVERIFY(memo().contains(QStringLiteral("WebP/PNG/TIFF")));
    QVERIFY(memo().contains(QStringLiteral("JPEG XL(.jxl)")));
    QVERIFY(memo().contains(QStringLiteral("RAW")));

    box.ui.fileAnswers = { box.path("old.pro") };
    child<QPushButton>(w.get(), "cmdOpen")->click();
    QVERIFY(!check->isChecked());
    // A preset without [Mivora] turns the switch back to 0 and does not keep the previous preset's
    // value.
    QCOMPARE(w->settings().mivora.ModernSources, 0);
    QCOMPARE(memo(), original);

    check->setChecked(true);
    QCOMPARE(w->settings().mivora.ModernSources, 1);
    // Ticking the switch by hand shows eight memo lines.
    QCOMPARE(memo().size(), 8);

    // How camera RAWs are read: the one key of its own.
    auto* rawPreview = child<QCheckBox>(w.get(), "chkRawEmbeddedPreview");
    QVERIFY(!rawPreview->isChecked());
    rawPreview->setChecked(true);
    QCOMPARE(w->settings().mivora.RawEmbeddedPreview, 1);
}

void tst_MainWindowPages::extensionsPageTreeSizeAndNames()
{
    MainWindowSandbox box;
    box.writeText("tree.pro",
        "[Kihon]\nNewWidth=640\nNewHeight=480\n[Mivora]\nSubfolders=1\nSizeMode=1\nSideLength=1200\n"
        "NoEnlarge=1\nNamePattern={date:yyyymmdd}_{counter:4}\nAddNumber=1\n");
    box.writeText("old.pro", "[Kihon]\nNewWidth=640\nNewHeight=480\n");
    auto w = box.start();
    auto* subfolders = child<QCheckBox>(w.get(), "chkSubfolders");
    auto* box0 = child<QRadioButton>(w.get(), "optSizeMode_0");
    auto* longSide = child<QRadioButton>(w.get(), "optSizeMode_1");
    auto* shortSide = child<QRadioButton>(w.get(), "optSizeMode_2");
    auto* side = child<QSpinBox>(w.get(), "numSideLength");
    auto* noEnlarge = child<QCheckBox>(w.get(), "chkNoEnlarge");
    auto* pattern = child<QLineEdit>(w.get(), "txtNamePattern");
    auto* addNumber = child<QCheckBox>(w.get(), "chkAddNumber");
    // Before any preset: today's behaviour, the side length idle.
    QVERIFY(box0->isChecked());
    // The side length field is only enabled outside the box mode (optSizeMode_0).
    QVERIFY(!side->isEnabled());
    QCOMPARE(pattern->text(), QStringLiteral("{title}"));

    box.ui.fileAnswers = { box.path("tree.pro") };
    child<QPushButton>(w.get(), "cmdOpen")->click();
    QVERIFY(subfolders->isChecked());
    QVERIFY(longSide->isChecked());
    QVERIFY(side->isEnabled());
    QCOMPARE(side->value(), 1200);
    QVERIFY(noEnlarge->isChecked());
    QCOMPARE(pattern->text(), QStringLiteral("{date:yyyymmdd}_{counter:4}"));
    QVERIFY(addNumber->isChecked());

    shortSide->setChecked(true);
    // The spin box keeps values inside its range, so the record gets 5000.
    side->setValue(6000); // the row's range: 1..5000
    pattern->setText(QStringLiteral("{folder}-{title}"));
    subfolders->setChecked(false);
    QCOMPARE(w->settings().mivora.SizeMode, 2);
    QCOMPARE(w->settings().mivora.SideLength, 5000);
    QCOMPARE(w->settings().mivora.NamePattern, QStringLiteral("{folder}-{title}"));
    QCOMPARE(w->settings().mivora.Subfolders, 0);

    // A preset from before these keys shows the old behaviour again.
    box.ui.fileAnswers = { box.path("old.pro") };
    child<QPushButton>(w.get(), "cmdOpen")->click();
    QVERIFY(box0->isChecked());
    QVERIFY(!side->isEnabled());
    // Each new key returns to its default when a preset lacks it.
    QVERIFY(!subfolders->isChecked() && !noEnlarge->isChecked() && !addNumber->isChecked());
    QCOMPARE(pattern->text(), QStringLiteral("{title}"));
}

void tst_MainWindowPages::webFormatsShareTheFormatKey()
{
    // [Type] Type is shown by the format page's seven buttons and the 拡張 page's two: one
    // button on in all, and the JPEG options stay available for WebP and AVIF.
    MainWindowSandbox box;
    box.writeText("avif.pro", "[Kihon]\nNewWidth=640\nNewHeight=480\n[Type]\nType=8\n[Mivora]\nMetadata=2\n");
    auto w = box.start();
    QList<QRadioButton*> all;
    // Indices 0 to 6 are the format page's buttons and 7, 8 and 9 are WebP, AVIF and JPEG XL; a
    // click on all[i] stores i as Type.
    for (int i = 0; i < 7; ++i)
        all << child<QRadioButton>(w.get(), QStringLiteral("optFormat_%1").arg(i).toLatin1());
    all << child<QRadioButton>(w.get(), "optFormatWebp") << child<QRadioButton>(w.get(), "optFormatAvif")
        << child<QRadioButton>(w.get(), "optFormatJxl");
    // Lists the indices of every checked button across both pages, so the test can see that
    // exactly one is on.
    const auto checked = [&all] {
        QList<int> on;
        for (int i = 0; i < all.size(); ++i)
            if (all[i]->isChecked())
                on << i;
        return on;
    };
    auto* quality = child<QSpinBox>(w.get(), "numQuality");

    // BMP disables quality, so the later checks show WebP and JPEG XL enabling it again.
    all[2]->click(); // BMP: no quality
    QCOMPARE(checked(), QList<int>({ 2 }));
    QVERIFY(!quality->isEnabled());
    all[7]->click();
    QCOMPARE(w->settings().type.Type, 7);
    QCOMPARE(checked(), QList<int>({ 7 }));
    QVERIFY(quality->isEnabled());
    all[3]->click();
    QCOMPARE(w->settings().type.Type, 3);
    QCOMPARE(checked(), QList<int>({ 3 }));
    all[9]->click();
    QCOMPARE(w->settings().type.Type, 9);
    QCOMPARE(checked(), QList<int>({ 9 }));
    QVERIFY(quality->isEnabled());
    // A format page choice is left in place so that the AVIF shown next can only come from loading
    // the preset.
    all[3]->click();

    box.ui.fileAnswers = { box.path("avif.pro") };
    child<QPushButton>(w.get(), "cmdOpen")->click();
    QCOMPARE(w->settings().type.Type, 8);
    QCOMPARE(checked(), QList<int>({ 8 }));
    // Metadata=2 selects optMetadataAll, and the no-location choice stores 1.
    QVERIFY(child<QRadioButton>(w.get(), "optMetadataAll")->isChecked());
    child<QRadioButton>(w.get(), "optMetadataNoLocation")->click();
    QCOMPARE(w->settings().mivora.Metadata, 1);
}

void tst_MainWindowPages::formatPageShowsExtensionChoices_data()
{
    // Each row gives preset text appended after the Kihon lines, buttons clicked after loading,
    // the expected text of optFormatElsewhere and the expected SizeMode.
    QTest::addColumn<QString>("preset"); // [Mivora] and [Type] lines after Keep=1; empty: none opened
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("formatLine"); // the disabled line in the format group; empty: hidden
    QTest::addColumn<int>("sizeMode");
    const QString webp = QStringLiteral("WebP（拡張ページで選択）");
    const QString avif = QStringLiteral("AVIF（拡張ページで選択）");
    // A WebP or AVIF choice shows as a checked, disabled line on the format page; a later click on
    // a format page button hides it.
    QTest::newRow("WebP clicked") << QString() << QStringList { "optFormatWebp" } << webp << 0;
    QTest::newRow("AVIF from a preset") << "[Type]\nType=8\n" << QStringList() << avif << 0;
    QTest::newRow("AVIF, then PNG on the format page")
        << QString() << QStringList { "optFormatAvif", "optFormat_6" } << QString() << 0;
    QTest::newRow("WebP from a preset, then JPEG") << "[Type]\nType=7\n"
                                                   << QStringList { "optFormat_0" } << QString() << 0;
    QTest::newRow("long side clicked") << QString() << QStringList { "optSizeMode_1" } << QString() << 1;
    QTest::newRow("short side from a preset") << "[Mivora]\nSizeMode=2\n" << QStringList() << QString() << 2;
    QTest::newRow("long side, then the box again")
        << QString() << QStringList { "optSizeMode_1", "optSizeMode_0" } << QString() << 0;
    QTest::newRow("WebP and the short side") << "[Type]\nType=7\n[Mivora]\nSizeMode=2\n"
                                             << QStringList() << webp << 2;
}

void tst_MainWindowPages::formatPageShowsExtensionChoices()
{
    // The format page never looks as if nothing were chosen, and what no longer applies is
    // greyed out with a note, as the side length is in box mode.
    QFETCH(QString, preset);
    QFETCH(QStringList, clicks);
    QFETCH(QString, formatLine);
    QFETCH(int, sizeMode);
    MainWindowSandbox box;
    // p.pro is written and opened in every row; a row with empty preset text only adds nothing
    // after Trimming=1.
    box.writeText("p.pro", "[Kihon]\nNewWidth=640\nNewHeight=480\nKeep=1\nTrimming=1\n" + preset.toUtf8());
    auto w = box.start();
    box.ui.fileAnswers = { box.path("p.pro") };
    child<QPushButton>(w.get(), "cmdOpen")->click();
    for (const QString& name : clicks)
        child<QAbstractButton>(w.get(), name)->click();
    QCOMPARE(w->settings().mivora.SizeMode, sizeMode);

    auto* line = child<QRadioButton>(w.get(), "optFormatElsewhere");
    // The window is never shown, so visibility is checked relative to the window; isVisible would
    // be false for every child.
    QCOMPARE(line->isVisibleTo(w.get()), !formatLine.isEmpty());
    if (!formatLine.isEmpty()) {
        QCOMPARE(line->text(), formatLine);
        QVERIFY(line->isChecked());
        QVERIFY(!line->isEnabled());
    }

    // The size fields, their captions, the 4:3 restriction, Keep and Trimming are enabled only in
    // box mode, SizeMode 0.
    const bool inBox = sizeMode == 0;
    for (const char* name : { "numWidth", "numWidth_caption", "numHeight", "numHeight_caption", "chkFix43",
             "chkKeep", "chkTrimming" })
        QVERIFY2(child<QWidget>(w.get(), name)->isEnabled() == inBox, name);
    auto* note = child<QLabel>(w.get(), "lblSizeElsewhere");
    QCOMPARE(note->isVisibleTo(w.get()), !inBox);
    // The note names the side in use: the long side for 1, the short side for 2.
    if (!inBox)
        QVERIFY(note->text().contains(sizeMode == 1 ? QStringLiteral("長辺") : QStringLiteral("短辺")));
    // The values stay for the box mode.
    QCOMPARE(w->settings().kihon.Keep, 1);
    QCOMPARE(w->settings().kihon.Trimming, 1);
}

#include "tst_MainWindowPages.moc"

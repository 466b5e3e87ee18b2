// Colours of the main window as they reach the screen: greyed-out controls stay readable on
// the coloured frames and window, and the background swatch shows from the first paint.
#include "MainWindowSandbox.h"
#include "ui/main/ControlHelpers.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <cmath>

namespace
{

// WCAG 2 contrast ratio, worked out here rather than taken from the program.
double contrast(const QColor& a, const QColor& b)
{
    auto lum = [](const QColor& c) {
        auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    const double x = lum(a);
    const double y = lum(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The colour that shows behind a control: the first of it and its ancestors that fills its
// own background.
QColor behind(const QWidget* w)
{
    while (w && !w->autoFillBackground() && !w->isWindow())
        w = w->parentWidget();
    return w->palette().color(w->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Window);
}

// The text of a disabled control and the colour under it, as the style draws them.
bool greyedText(const QWidget* w, QColor& text, QColor& ground)
{
    const QPalette& p = w->palette();
    auto pick = [&](QPalette::ColorRole t, const QColor& g) {
        text = p.color(QPalette::Disabled, t);
        ground = g;
        return true;
    };
    if (auto* l = qobject_cast<const QLabel*>(w))
        return !l->text().isEmpty() && pick(QPalette::WindowText, behind(w));
    if (auto* b = qobject_cast<const QPushButton*>(w))
        return !b->text().isEmpty()
            && pick(QPalette::ButtonText, p.color(QPalette::Disabled, QPalette::Button));
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return !b->text().isEmpty() && pick(QPalette::WindowText, behind(w));
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return !g->title().isEmpty() && pick(QPalette::WindowText, behind(w));
    if (qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QLineEdit*>(w))
        return pick(QPalette::Text, p.color(QPalette::Disabled, QPalette::Base));
    return false;
}

// Where a label-like control draws its text, in its own coordinates; empty for other controls.
QRect textArea(const QWidget* w)
{
    if (qobject_cast<const QLabel*>(w))
        return w->rect();
    if (auto* b = qobject_cast<const QCheckBox*>(w)) {
        QStyleOptionButton o;
        o.initFrom(b);
        return b->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, b);
    }
    if (auto* b = qobject_cast<const QRadioButton*>(w)) {
        QStyleOptionButton o;
        o.initFrom(b);
        return b->style()->subElementRect(QStyle::SE_RadioButtonContents, &o, b);
    }
    if (auto* g = qobject_cast<const QGroupBox*>(w)) {
        QStyleOptionGroupBox o;
        o.initFrom(g);
        o.text = g->title();
        o.subControls = QStyle::SC_GroupBoxLabel;
        return g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, g);
    }
    return QRect();
}

// The strongest contrast of any pixel of the area, as the window paints it, against `ground`:
// the ink of the text, anti-aliased thin strokes included.
double drawnContrast(QWidget* top, const QWidget* w, const QRect& area, const QColor& ground)
{
    const QImage shot = top->grab(QRect(w->mapTo(top, area.topLeft()), area.size())).toImage();
    double best = 1.0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            best = std::max(best, contrast(QColor(shot.pixel(x, y)), ground));
    return best;
}

} // namespace

class tst_PageColours : public QObject
{
    Q_OBJECT
private slots:
    void greyedTextIsReadable();
    void backgroundSwatchFromFirstPaint_data();
    void backgroundSwatchFromFirstPaint();
};

void tst_PageColours::greyedTextIsReadable()
{
    MainWindowSandbox box;
    auto w = box.start();
    // Grey out what can be greyed: the shipped preset already has the stamp, the frame, the
    // custom colour and sharpening off; add a format without JPEG options, no aspect keeping
    // and no safe zone.
    child<QRadioButton>(w.get(), "optFormat_2")->setChecked(true);
    child<QCheckBox>(w.get(), "chkKeep")->setChecked(false);
    child<QCheckBox>(w.get(), "chkSafeZone")->setChecked(false);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));

    QStringList checked;
    QStringList unreadable;
    QSet<QRgb> grounds;
    auto* tabs = w->findChild<QTabWidget*>();
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        for (const QWidget* c : w->findChildren<QWidget*>()) {
            QColor text;
            QColor ground;
            if (c->isEnabled() || !c->isVisible() || !greyedText(c, text, ground)
                || checked.contains(c->objectName()))
                continue;
            const double ratio = contrast(text, ground);
            checked << c->objectName();
            grounds.insert(behind(c).rgb());
            if (ratio < 3.0)
                unreadable << QStringLiteral("%1 %2 on %3: %4:1")
                                  .arg(c->objectName(), text.name(), ground.name())
                                  .arg(ratio, 0, 'f', 2);
            // As drawn: thin strokes come out lighter than the pen.
            const QRect area = textArea(c);
            if (area.isEmpty())
                continue;
            const double drawn = drawnContrast(w.get(), c, area, ground);
            if (drawn < 3.0)
                unreadable << QStringLiteral("%1 drawn on %2: %3:1")
                                  .arg(c->objectName(), ground.name())
                                  .arg(drawn, 0, 'f', 2);
        }
    }
    // Controls on both colours (frame and window) were among them.
    QVERIFY2(grounds.contains(kFrameColor.rgb()) && grounds.contains(kWindowColor.rgb()),
        qPrintable(checked.join(u' ')));
    for (const char* name : { "optPosH_0", "fraPosH", "cmdFont", "cboTime", "numBackColor_0", "chkTrimming",
             "numQuality", "numSafeZone" })
        QVERIFY2(checked.contains(QLatin1String(name)), name);
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QStringLiteral("\n"))));
}

void tst_PageColours::backgroundSwatchFromFirstPaint_data()
{
    QTest::addColumn<QByteArray>("choice"); // BackColor
    QTest::addColumn<QColor>("custom"); // Red, Green, Blue
    QTest::newRow("白, white (the shipped values)") << QByteArray("0") << QColor(255, 255, 255);
    QTest::newRow("白, blue") << QByteArray("0") << QColor(10, 120, 200);
    QTest::newRow("黒, white") << QByteArray("1") << QColor(255, 255, 255);
    QTest::newRow("その他, green") << QByteArray("2") << QColor(0, 160, 0);
}

void tst_PageColours::backgroundSwatchFromFirstPaint()
{
    QFETCH(QByteArray, choice);
    QFETCH(QColor, custom);
    MainWindowSandbox box;
    QByteArray preset = box.read(box.defaultPreset());
    const QByteArray shipped = "BackColor=0\r\nRed=255\r\nGreen=255\r\nBlue=255\r\n";
    QVERIFY(preset.contains(shipped));
    preset.replace(shipped,
        "BackColor=" + choice + "\r\nRed=" + QByteArray::number(custom.red()) + "\r\nGreen="
            + QByteArray::number(custom.green()) + "\r\nBlue=" + QByteArray::number(custom.blue()) + "\r\n");
    box.writeText(QStringLiteral("標準設定.pro"), preset);

    auto w = box.start();
    w->findChild<QTabWidget*>()->setCurrentIndex(1);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto* swatch = child<QWidget>(w.get(), "pictBackColor");
    QVERIFY(swatch->isVisible());
    // As the window paints it: the swatch's own square inside the whole window.
    const QImage shot = w->grab(QRect(swatch->mapTo(w.get(), QPoint(0, 0)), swatch->size())).toImage();
    QCOMPARE(QColor(shot.pixel(shot.width() / 2, shot.height() / 2)), custom);
}

QTEST_MAIN(tst_PageColours)
#include "tst_PageColours.moc"

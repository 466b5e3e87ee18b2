/*
 * Small helpers shared by the main window's pages: lookups in option groups and combo boxes,
 * packing a colour into one integer and back, painting widget backgrounds, making framed groups
 * and captioned spin fields, and running the colour dialog.
 */
#include "ui/main/ControlHelpers.h"

#include "ui/main/DisabledText.h"

#include <QComboBox>
#include <QPalette>
#include <QRadioButton>

int GetOptionIndex(const QList<QRadioButton*>& group)
{
    for (int i = 0; i < group.size(); ++i) {
        // Null entries are skipped.
        if (group[i] && group[i]->isChecked())
            return i;
    }
    return 0;
}

int FindComboIndex(const QComboBox* combo, const QString& text)
{
    // The scan runs backwards, so the last equal entry wins.
    for (int i = combo->count() - 1; i >= 0; --i) {
        if (combo->itemText(i) == text)
            return i;
    }
    return 0;
}

int packRgb(int red, int green, int blue)
{
    // For example, 255, 128, 0 gives 255 + 128 × 256 = 33023.
    return (red & 0xFF) + (green & 0xFF) * 256 + (blue & 0xFF) * 65536;
}

QColor colorFromPacked(int packed)
{
    // The reverse split: 33023 gives red 255, green 128, blue 0.
    return QColor(packed & 0xFF, (packed >> 8) & 0xFF, (packed >> 16) & 0xFF);
}

void paintBackground(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    keepDisabledTextReadable(p);
    w->setPalette(p);
    // Without auto-fill, a plain widget does not paint its Window colour.
    w->setAutoFillBackground(true);
}

QColor backgroundOf(const QWidget* w)
{
    return w->palette().color(QPalette::Window);
}

#include "ui/main/SpinField.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

QGroupBox* makeFrame(const QString& objectName, const QString& title, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(objectName);
    paintBackground(box, kFrameColor);
    return box;
}

QLayout* withCaption(SpinField* field, int labelWidth)
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(field->caption());
    label->setObjectName(field->objectName() + QStringLiteral("_caption"));
    label->setBuddy(field);
    if (labelWidth > 0)
        label->setMinimumWidth(labelWidth);
    row->addWidget(label);
    row->addWidget(field);
    row->addStretch(1);
    field->setMinimumWidth(72);
    return row;
}

#include "ui/dialogs/CColorDialog.h"

std::optional<int> pickColor(const AppContext& ctx, QWidget* owner, int packed)
{
    CColorDialog dlg(ctx);
    dlg.setHWndParent(owner);
    dlg.setColor(packed);
    dlg.setFlags(3);
    // A false result from Show is taken as a cancel.
    if (!dlg.Show())
        return std::nullopt;
    // Same split as SplitRGB: the low 24 bits as blue-green-red bytes.
    return dlg.Color() & 0xFFFFFF;
}

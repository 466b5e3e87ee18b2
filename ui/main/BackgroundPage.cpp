/*
 * Builds the "背景" page: three colour options, RGB fields with a picker button and swatch, and the
 * safe-zone check box and percentage beside a SafeZonePreview. FieldBinder ties each control to
 * its setting key, so the page only keeps the views in step. backColorChosen sets which fields can
 * be used and colours the swatch and preview, the RGB fields repaint on every change, and the
 * percentage field sizes the preview photo. Option 2 (custom) is the only one that uses the RGB
 * fields; 0 is white and 1 is black.
 */
#include "ui/main/BackgroundPage.h"

#include "ui/UiServices.h"
#include "ui/main/ControlHelpers.h"
#include "ui/main/FieldBinder.h"
#include "ui/main/SafeZonePreview.h"
#include "ui/main/SpinField.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

BackgroundPage::BackgroundPage(FieldBinder& binder, const AppContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("pageBackground"));

    QGroupBox* fraBackColor = makeFrame(QStringLiteral("fraBackColor"), tr("背景色"));
    auto* colorLayout = new QVBoxLayout(fraBackColor);
    // QT_TR_NOOP marks the texts for translation; tr() in the loop translates them.
    const char* choices[] = { QT_TR_NOOP("白"), QT_TR_NOOP("黒"), QT_TR_NOOP("その他（RGB値を直接指定）") };
    for (int i = 0; i < 3; ++i) {
        auto* opt = new QRadioButton(tr(choices[i]));
        opt->setObjectName(QStringLiteral("optBackColor_%1").arg(i));
        m_optBackColor.append(opt);
        colorLayout->addWidget(opt);
    }
    auto* rgbRow = new QHBoxLayout;
    rgbRow->addSpacing(20);
    auto* rgbFields = new QVBoxLayout;
    const char* names[] = { "Red", "Green", "Blue" };
    for (int i = 0; i < 3; ++i) {
        auto* num = new SpinField(QStringLiteral("numBackColor_%1").arg(i), QLatin1String(names[i]));
        m_numBackColor.append(num);
        // A shared label width of 44 lines up the Red, Green and Blue fields.
        rgbFields->addLayout(withCaption(num, 44));
    }
    rgbRow->addLayout(rgbFields);
    auto* pickCol = new QVBoxLayout;
    m_cmdBackColor = new QPushButton(tr("色の選択..."));
    m_cmdBackColor->setObjectName(QStringLiteral("cmdBackColor"));
    m_pictBackColor = new QWidget;
    m_pictBackColor->setObjectName(QStringLiteral("pictBackColor"));
    m_pictBackColor->setFixedSize(40, 40);
    auto* swatchRow = new QHBoxLayout;
    swatchRow->addStretch(1);
    swatchRow->addWidget(m_pictBackColor);
    swatchRow->addStretch(1);
    pickCol->addWidget(m_cmdBackColor);
    pickCol->addLayout(swatchRow);
    pickCol->addStretch(1);
    rgbRow->addLayout(pickCol);
    rgbRow->addStretch(1);
    colorLayout->addLayout(rgbRow);

    m_chkSafeZone = new QCheckBox(tr("出力画像をTVのセーフゾーンを考慮した範囲に収める"));
    m_chkSafeZone->setObjectName(QStringLiteral("chkSafeZone"));
    m_numSafeZone = new SpinField(QStringLiteral("numSafeZone"), tr("セーフゾーンの割合(%)"));
    auto* zoneLabel = new QLabel(tr("セーフゾーンの割合(％)"));
    zoneLabel->setObjectName(QStringLiteral("lblSafeZone"));
    zoneLabel->setBuddy(m_numSafeZone);
    auto* zoneRow = new QHBoxLayout;
    zoneRow->addSpacing(20);
    zoneRow->addWidget(zoneLabel);
    zoneRow->addWidget(m_numSafeZone);
    zoneRow->addStretch(1);
    m_numSafeZone->setMinimumWidth(72);

    m_preview = new SafeZonePreview;
    auto* memo0 = new QLabel(tr("［ポイント］"));
    memo0->setObjectName(QStringLiteral("lblMemo_4"));
    auto* memo1 = new QLabel(tr("セーフゾーンを考慮すると，写真の周りに余白ができます。"));
    memo1->setObjectName(QStringLiteral("lblMemo_5"));
    memo1->setWordWrap(true);
    auto* right = new QVBoxLayout;
    right->addWidget(m_preview, 0, Qt::AlignHCenter);
    right->addWidget(memo0);
    right->addWidget(memo1);
    right->addStretch(1);

    auto* left = new QVBoxLayout;
    left->addWidget(fraBackColor);
    left->addSpacing(12);
    left->addWidget(m_chkSafeZone);
    left->addLayout(zoneRow);
    left->addStretch(1);
    auto* page = new QHBoxLayout(this);
    page->addLayout(left, 3);
    page->addSpacing(12);
    page->addLayout(right, 2);

    // Chains each widget to the next in reading order, from the first option to the percentage
    // field.
    QWidget* order[] = { m_optBackColor[0], m_optBackColor[1], m_optBackColor[2], m_numBackColor[0],
        m_numBackColor[1], m_numBackColor[2], m_cmdBackColor, m_chkSafeZone, m_numSafeZone };
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The option group is stored as the index of its checked button.
    binder.choice(m_optBackColor, SettingKey::BackColor);
    binder.integer(m_numBackColor[0], SettingKey::BackRed);
    binder.integer(m_numBackColor[1], SettingKey::BackGreen);
    binder.integer(m_numBackColor[2], SettingKey::BackBlue);
    binder.flag(m_chkSafeZone, SettingKey::IsSafeZone);
    binder.integer(m_numSafeZone, SettingKey::SafeZone);

    for (QRadioButton* opt : m_optBackColor) {
        // toggled fires for the button being switched off as well; reacting only to "on" runs
        // backColorChosen once per change.
        connect(opt, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                backColorChosen();
        });
    }
    // In white or black mode only the swatch follows the fields; the preview keeps white or black.
    for (SpinField* num : m_numBackColor)
        connect(num, &QSpinBox::valueChanged, this, [this] {
            // Repainting at once keeps swatch and preview true to the fields, also after a
            // preset whose colour keys come after its BackColor key.
            if (GetOptionIndex(m_optBackColor) == 2)
                showBackColor();
            else
                paintBackground(m_pictBackColor, customColor());
        });
    connect(m_cmdBackColor, &QPushButton::clicked, this, &BackgroundPage::chooseColor);
    // The percentage can be edited only while the safe zone is checked.
    connect(m_chkSafeZone, &QCheckBox::stateChanged, this,
        [this] { m_numSafeZone->setEnabled(m_chkSafeZone->isChecked()); });
    connect(m_numSafeZone, &QSpinBox::valueChanged, this, &BackgroundPage::showSafeZone);
    // The preview is updated on each value change and again when focus leaves the field.
    connect(m_numSafeZone, &SpinField::focusLost, this, &BackgroundPage::showSafeZone);
    // The field's leave check returns the result of checkSafeZoneRange.
    m_numSafeZone->setLeaveCheck([this] { return checkSafeZoneRange(); });
}

void BackgroundPage::backColorChosen()
{
    const int index = GetOptionIndex(m_optBackColor);
    // For example, with "黒" checked, index is 1, the RGB fields and picker are disabled, and the
    // preview turns black.
    const bool custom = index == 2;
    for (SpinField* num : m_numBackColor)
        num->setEnabled(custom);
    m_cmdBackColor->setEnabled(custom);
    if (custom) {
        showBackColor();
    } else {
        // The swatch keeps showing the custom colour; painted here too, since fields that never
        // change value (the shipped 255s) never repaint it.
        paintBackground(m_pictBackColor, customColor());
        // Index 0, and a group with nothing checked (GetOptionIndex gives 0), show white.
        paintBackground(m_preview, index == 1 ? QColor(0, 0, 0) : QColor(255, 255, 255));
    }
}

QColor BackgroundPage::customColor() const
{
    // Passing through packRgb keeps only the low 8 bits of each field's value.
    return colorFromPacked(
        packRgb(m_numBackColor[0]->value(), m_numBackColor[1]->value(), m_numBackColor[2]->value()));
}

void BackgroundPage::showBackColor()
{
    const QColor c = customColor();
    paintBackground(m_pictBackColor, c);
    paintBackground(m_preview, c);
}

void BackgroundPage::chooseColor()
{
    const int packed
        = packRgb(m_numBackColor[0]->value(), m_numBackColor[1]->value(), m_numBackColor[2]->value());
    // The dialog starts at the fields' colour; on cancel nothing changes.
    const std::optional<int> chosen = pickColor(m_ctx, m_cmdBackColor, packed);
    if (!chosen)
        return;
    const QColor c = colorFromPacked(*chosen);
    // Each setValue can fire the fields' repaint; the explicit paints below show the chosen colour
    // even when no value changed.
    m_numBackColor[0]->setValue(c.red());
    m_numBackColor[1]->setValue(c.green());
    m_numBackColor[2]->setValue(c.blue());
    paintBackground(m_pictBackColor, c);
    paintBackground(m_preview, c);
}

void BackgroundPage::showSafeZone()
{
    m_preview->showPercent(m_numSafeZone->value());
}

bool BackgroundPage::checkSafeZoneRange()
{
    bool ok = false;
    // Reads the typed text without prefix or suffix. Text that is not a number is accepted here,
    // and so is a number within the field's minimum to maximum.
    const int typed = m_numSafeZone->cleanText().trimmed().toInt(&ok);
    if (!ok || (typed >= m_numSafeZone->minimum() && typed <= m_numSafeZone->maximum()))
        return true;
    // An out-of-range number beeps and shows the allowed range under the field's caption;
    // returning false makes the leave check fail.
    m_ctx.ui->beep();
    m_ctx.ui->messageBox(this,
        tr("入力範囲：%1 ～ %2").arg(m_numSafeZone->minimum()).arg(m_numSafeZone->maximum()),
        m_numSafeZone->caption(), MsgIcon::Information, MsgButtons::Ok);
    return false;
}

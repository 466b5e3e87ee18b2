#include "ui/main/SizeFormatPage.h"

#include "settings/OutputFormat.h"
#include "settings/Settings.h"
#include "ui/main/ControlHelpers.h"
#include "ui/main/FieldBinder.h"
#include "ui/main/SpinField.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace
{

QCheckBox* makeCheck(const QString& name, const QString& text, QWidget* parent = nullptr)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

} // namespace

SizeFormatPage::SizeFormatPage(FieldBinder& binder, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pageSizeFormat"));

    // Left column: the format choice.
    QGroupBox* fraFormat = makeFrame(QStringLiteral("fraFormat"), tr("出力画像形式"));
    auto* formatLayout = new QVBoxLayout(fraFormat);
    const char* formats[] = { QT_TR_NOOP("JPEG"), QT_TR_NOOP("プログレッシブJPEG"), QT_TR_NOOP("BMP(非圧縮)"),
        QT_TR_NOOP("TIFF(非圧縮)"), QT_TR_NOOP("TIFF(LZW圧縮)"), QT_TR_NOOP("GIF(256色)"),
        QT_TR_NOOP("PNG") };
    // WebP and AVIF are chosen on the 拡張 page.
    for (int i = 0; i < int(std::size(formats)); ++i) {
        auto* opt = new QRadioButton(tr(formats[i]));
        opt->setObjectName(QStringLiteral("optFormat_%1").arg(i));
        m_optFormat.append(opt);
        formatLayout->addWidget(opt);
        if (i == 1)
            formatLayout->addSpacing(10);
    }

    // Middle column: JPEG options and the overwrite guard.
    m_fraJpeg = makeFrame(QStringLiteral("fraJpeg"), tr("JPEGオプション"));
    auto* jpegLayout = new QVBoxLayout(m_fraJpeg);
    m_numQuality = new SpinField(QStringLiteral("numQuality"), tr("圧縮品質係数(0～100)"));
    jpegLayout->addLayout(withCaption(m_numQuality));
    m_fraDownSamp = makeFrame(QStringLiteral("fraDownSamp"), tr("ダウンサンプリング"));
    auto* downLayout = new QVBoxLayout(m_fraDownSamp);
    const char* samps[] = { QT_TR_NOOP("1×1（なし）"), QT_TR_NOOP("2×1"), QT_TR_NOOP("2×2") };
    for (int i = 0; i < 3; ++i) {
        auto* opt = new QRadioButton(tr(samps[i]));
        opt->setObjectName(QStringLiteral("optDownSamp_%1").arg(i));
        m_optDownSamp.append(opt);
        downLayout->addWidget(opt);
    }
    jpegLayout->addWidget(m_fraDownSamp);
    m_chkIsOverWrite = makeCheck(QStringLiteral("chkIsOverWrite"), tr("同一ファイル名の上書禁止"));

    // Right column: the output size.
    QGroupBox* fraSize = makeFrame(QStringLiteral("fraSize"), tr("出力画像サイズ"));
    auto* sizeLayout = new QVBoxLayout(fraSize);
    m_numWidth = new SpinField(QStringLiteral("numWidth"), tr("幅(pixel)"));
    m_numHeight = new SpinField(QStringLiteral("numHeight"), tr("高さ(pixel)"));
    sizeLayout->addLayout(withCaption(m_numWidth, 70));
    sizeLayout->addLayout(withCaption(m_numHeight, 70));
    m_chkFix43 = makeCheck(QStringLiteral("chkFix43"), tr("サイズを４：３に制限する"));
    m_chkKeep = makeCheck(QStringLiteral("chkKeep"), tr("元写真の縦横比を維持する"));
    m_chkTrimming = makeCheck(QStringLiteral("chkTrimming"), tr("トリミングする"));
    sizeLayout->addWidget(m_chkFix43);
    sizeLayout->addWidget(m_chkKeep);
    auto* trimRow = new QHBoxLayout;
    trimRow->addSpacing(20);
    trimRow->addWidget(m_chkTrimming);
    sizeLayout->addLayout(trimRow);

    auto* middle = new QVBoxLayout;
    middle->addWidget(m_fraJpeg);
    middle->addSpacing(12);
    middle->addWidget(m_chkIsOverWrite);
    middle->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(fraSize);
    right->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(fraFormat);
    left->addStretch(1);
    auto* page = new QHBoxLayout(this);
    page->addLayout(left, 0);
    page->addLayout(middle, 1);
    page->addLayout(right, 1);

    // Tab order follows the columns, top to bottom.
    QWidget* order[] = { m_optFormat[0], m_optFormat[1], m_optFormat[2], m_optFormat[3], m_optFormat[4],
        m_optFormat[5], m_optFormat[6], m_numQuality, m_optDownSamp[0], m_optDownSamp[1], m_optDownSamp[2],
        m_chkIsOverWrite, m_numWidth, m_numHeight, m_chkFix43, m_chkKeep, m_chkTrimming };
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    binder.choice(m_optFormat, SettingKey::Type);
    binder.integer(m_numQuality, SettingKey::JpegQuality);
    binder.choice(m_optDownSamp, SettingKey::JpegDownSamp);
    binder.flag(m_chkIsOverWrite, SettingKey::OverWrite);
    binder.integer(m_numWidth, SettingKey::NewWidth);
    binder.integer(m_numHeight, SettingKey::NewHeight);
    binder.flag(m_chkFix43, SettingKey::Fix43);
    binder.flag(m_chkKeep, SettingKey::Keep);
    binder.flag(m_chkTrimming, SettingKey::Trimming);

    // Also when every button goes off: WebP or AVIF, chosen on the 拡張 page, was picked.
    for (QRadioButton* opt : m_optFormat)
        connect(opt, &QRadioButton::toggled, this, &SizeFormatPage::updateJpegOptionsAvailability);
    connect(m_numWidth, &SpinField::focusLost, this, &SizeFormatPage::coupleWidthToHeight);
    connect(m_numHeight, &SpinField::focusLost, this, &SizeFormatPage::coupleHeightToWidth);
    connect(m_chkKeep, &QCheckBox::stateChanged, this, &SizeFormatPage::updateTrimmingAvailability);
}

void SizeFormatPage::updateTrimmingAvailability()
{
    m_chkTrimming->setEnabled(m_chkKeep->isChecked());
}

void SizeFormatPage::updateJpegOptionsAvailability()
{
    // No button on here means WebP or AVIF, which take the quality and chroma too.
    const bool none = std::none_of(
        m_optFormat.begin(), m_optFormat.end(), [](QRadioButton* o) { return o->isChecked(); });
    const bool jpeg = none || isJpeg(static_cast<OutputFormat>(GetOptionIndex(m_optFormat)));
    m_numQuality->setEnabled(jpeg);
    for (QRadioButton* opt : m_optDownSamp)
        opt->setEnabled(jpeg);
    m_fraDownSamp->setEnabled(jpeg);
    m_fraJpeg->setEnabled(jpeg);
}

// The partner field clamps what the coupling computes (a width below 4 would give height 0).
void SizeFormatPage::coupleWidthToHeight()
{
    if (!m_chkFix43->isChecked())
        return;
    m_numHeight->setValue((m_numWidth->value() / 4) * 3);
}

void SizeFormatPage::coupleHeightToWidth()
{
    if (!m_chkFix43->isChecked())
        return;
    m_numWidth->setValue((m_numHeight->value() / 3) * 4);
}

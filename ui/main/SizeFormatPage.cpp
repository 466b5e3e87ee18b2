#include "ui/main/SizeFormatPage.h"

#include "settings/Settings.h"
#include "settings/SettingsFields.h"
#include "ui/main/ControlHelpers.h"
#include "ui/main/SpinField.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

QCheckBox* makeCheck(const QString& name, const QString& text, QWidget* parent = nullptr)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

void setFlag(QCheckBox* box, int value)
{
    box->setChecked(value != 0);
}

int flagOf(const QCheckBox* box)
{
    return box->isChecked() ? 1 : 0;
}

} // namespace

SizeFormatPage::SizeFormatPage(Settings& settings, QWidget* parent)
    : QWidget(parent)
    , m_s(settings)
{
    setObjectName(QStringLiteral("pageSizeFormat"));

    // Left column: the format choice.
    QGroupBox* fraFormat = makeFrame(QStringLiteral("fraFormat"), QStringLiteral("出力画像形式"));
    auto* formatLayout = new QVBoxLayout(fraFormat);
    const char16_t* formats[] = { u"JPEG", u"プログレッシブJPEG", u"BMP(非圧縮)", u"TIFF(非圧縮)",
        u"TIFF(LZW圧縮)", u"GIF(256色)", u"PNG" };
    for (int i = 0; i < 7; ++i) {
        auto* opt = new QRadioButton(QString::fromUtf16(formats[i]));
        opt->setObjectName(QStringLiteral("optFormat_%1").arg(i));
        m_optFormat.append(opt);
        formatLayout->addWidget(opt);
        if (i == 1)
            formatLayout->addSpacing(10);
    }

    // Middle column: JPEG options and the overwrite guard.
    m_fraJpeg = makeFrame(QStringLiteral("fraJpeg"), QStringLiteral("JPEGオプション"));
    auto* jpegLayout = new QVBoxLayout(m_fraJpeg);
    m_numQuality
        = new SpinField(QStringLiteral("numQuality"), QStringLiteral("圧縮品質係数(0～100)"), 0, 100);
    jpegLayout->addLayout(withCaption(m_numQuality));
    m_fraDownSamp = makeFrame(QStringLiteral("fraDownSamp"), QStringLiteral("ダウンサンプリング"));
    auto* downLayout = new QVBoxLayout(m_fraDownSamp);
    const char16_t* samps[] = { u"1×1（なし）", u"2×1", u"2×2" };
    for (int i = 0; i < 3; ++i) {
        auto* opt = new QRadioButton(QString::fromUtf16(samps[i]));
        opt->setObjectName(QStringLiteral("optDownSamp_%1").arg(i));
        m_optDownSamp.append(opt);
        downLayout->addWidget(opt);
    }
    jpegLayout->addWidget(m_fraDownSamp);
    m_chkIsOverWrite
        = makeCheck(QStringLiteral("chkIsOverWrite"), QStringLiteral("同一ファイル名の上書禁止"));

    // Right column: the output size.
    QGroupBox* fraSize = makeFrame(QStringLiteral("fraSize"), QStringLiteral("出力画像サイズ"));
    auto* sizeLayout = new QVBoxLayout(fraSize);
    m_numWidth = new SpinField(QStringLiteral("numWidth"), QStringLiteral("幅(pixel)"), 1, 5000);
    m_numHeight = new SpinField(QStringLiteral("numHeight"), QStringLiteral("高さ(pixel)"), 1, 5000);
    sizeLayout->addLayout(withCaption(m_numWidth, 70));
    sizeLayout->addLayout(withCaption(m_numHeight, 70));
    m_chkFix43 = makeCheck(QStringLiteral("chkFix43"), QStringLiteral("サイズを４：３に制限する"));
    m_chkKeep = makeCheck(QStringLiteral("chkKeep"), QStringLiteral("元写真の縦横比を維持する"));
    m_chkTrimming = makeCheck(QStringLiteral("chkTrimming"), QStringLiteral("トリミングする"));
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

    // Initial values before any preset.
    m_optFormat[m_s.type.Type]->setChecked(true);
    m_numQuality->setValue(m_s.type.JpegQuality);
    m_optDownSamp[m_s.type.JpegDownSamp]->setChecked(true);
    setFlag(m_chkIsOverWrite, m_s.kihon.OverWrite);
    m_numWidth->setValue(m_s.kihon.NewWidth);
    m_numHeight->setValue(m_s.kihon.NewHeight);
    setFlag(m_chkFix43, m_s.kihon.Fix43);
    setFlag(m_chkKeep, m_s.kihon.Keep);
    setFlag(m_chkTrimming, m_s.kihon.Trimming);

    for (QRadioButton* opt : m_optFormat) {
        connect(opt, &QRadioButton::toggled, this, [this](bool on) {
            if (!on)
                return;
            m_s.type.Type = GetOptionIndex(m_optFormat);
            updateJpegOptionsAvailability();
        });
    }
    for (QRadioButton* opt : m_optDownSamp) {
        connect(opt, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                m_s.type.JpegDownSamp = GetOptionIndex(m_optDownSamp);
        });
    }
    connect(m_numQuality, &QSpinBox::valueChanged, this, [this](int v) { m_s.type.JpegQuality = v; });
    connect(m_numWidth, &QSpinBox::valueChanged, this, [this](int v) { m_s.kihon.NewWidth = v; });
    connect(m_numHeight, &QSpinBox::valueChanged, this, [this](int v) { m_s.kihon.NewHeight = v; });
    connect(m_numWidth, &SpinField::focusLost, this, &SizeFormatPage::coupleWidthToHeight);
    connect(m_numHeight, &SpinField::focusLost, this, &SizeFormatPage::coupleHeightToWidth);
    connect(m_chkIsOverWrite, &QCheckBox::stateChanged, this,
        [this] { m_s.kihon.OverWrite = flagOf(m_chkIsOverWrite); });
    connect(m_chkFix43, &QCheckBox::stateChanged, this, [this] { m_s.kihon.Fix43 = flagOf(m_chkFix43); });
    connect(m_chkKeep, &QCheckBox::stateChanged, this, [this] {
        m_s.kihon.Keep = flagOf(m_chkKeep);
        updateTrimmingAvailability();
    });
    connect(m_chkTrimming, &QCheckBox::stateChanged, this,
        [this] { m_s.kihon.Trimming = flagOf(m_chkTrimming); });
}

bool SizeFormatPage::applyField(const SettingsField& f)
{
    if (isField(f, "Kihon", "OverWrite"))
        setFlag(m_chkIsOverWrite, m_s.kihon.OverWrite);
    else if (isField(f, "Kihon", "NewWidth"))
        m_numWidth->setValue(m_s.kihon.NewWidth);
    else if (isField(f, "Kihon", "NewHeight"))
        m_numHeight->setValue(m_s.kihon.NewHeight);
    else if (isField(f, "Kihon", "Fix43"))
        setFlag(m_chkFix43, m_s.kihon.Fix43);
    else if (isField(f, "Kihon", "Keep"))
        setFlag(m_chkKeep, m_s.kihon.Keep);
    else if (isField(f, "Kihon", "Trimming"))
        setFlag(m_chkTrimming, m_s.kihon.Trimming);
    else if (isField(f, "Type", "Type"))
        m_optFormat.value(m_s.type.Type, m_optFormat[0])->setChecked(true);
    else if (isField(f, "Type", "JpegQuality"))
        m_numQuality->setValue(m_s.type.JpegQuality);
    else if (isField(f, "Type", "JpegDownSamp"))
        m_optDownSamp.value(m_s.type.JpegDownSamp, m_optDownSamp[0])->setChecked(true);
    else
        return false;
    return true;
}

void SizeFormatPage::updateTrimmingAvailability()
{
    m_chkTrimming->setEnabled(m_chkKeep->isChecked());
}

void SizeFormatPage::updateJpegOptionsAvailability()
{
    const bool jpeg = m_optFormat[0]->isChecked() || m_optFormat[1]->isChecked();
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

/*
 * Builds the output-format page in three columns: a radio group for the format, the JPEG options
 * with the overwrite guard, and the output size. Each control is bound to one settings key through
 * the FieldBinder. Afterwards the page only keeps enabled states and visibility in step with
 * m_record, the binder's record. The JPEG options follow the checked format, and trimming follows
 * the keep-aspect box and the size mode. The width and height controls give way to a note when the
 * 拡張 page's size mode is not 0. With 4:3 fixed, leaving one size field rewrites the other.
 */
#include "ui/main/SizeFormatPage.h"

#include "settings/OutputFormat.h"
#include "settings/Settings.h"
#include "ui/main/ControlHelpers.h"
#include "ui/main/FieldBinder.h"
#include "ui/main/SpinField.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace
{

// The object name is what findChild lookups and the binder's naming rely on, so every check box
// gets one.
QCheckBox* makeCheck(const QString& name, const QString& text, QWidget* parent = nullptr)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

} // namespace

SizeFormatPage::SizeFormatPage(FieldBinder& binder, QWidget* parent)
    : QWidget(parent)
    , m_record(binder.record())
{
    setObjectName(QStringLiteral("pageSizeFormat"));

    // Left column: the format choice.
    QGroupBox* fraFormat = makeFrame(QStringLiteral("fraFormat"), tr("出力画像形式"));
    auto* formatLayout = new QVBoxLayout(fraFormat);
    // A button's position in this list is the value stored under SettingKey::Type and is cast
    // straight to OutputFormat in updateJpegOptionsAvailability, so the order must match that
    // enum's first seven values.
    const char* formats[] = { QT_TR_NOOP("JPEG"), QT_TR_NOOP("プログレッシブJPEG"), QT_TR_NOOP("BMP(非圧縮)"),
        QT_TR_NOOP("TIFF(非圧縮)"), QT_TR_NOOP("TIFF(LZW圧縮)"), QT_TR_NOOP("GIF(256色)"),
        QT_TR_NOOP("PNG") };
    // WebP and AVIF are chosen on the 拡張 page.
    for (int i = 0; i < int(std::size(formats)); ++i) {
        auto* opt = new QRadioButton(tr(formats[i]));
        opt->setObjectName(QStringLiteral("optFormat_%1").arg(i));
        m_optFormat.append(opt);
        formatLayout->addWidget(opt);
        // A gap after index 1 sets the two JPEG variants apart from the uncompressed and other
        // formats.
        if (i == 1)
            formatLayout->addSpacing(10);
    }
    // Not one of the group (it would take the choice from the others): it only shows the
    // format chosen on the 拡張 page, so the group never looks as if nothing were chosen.
    m_optFormatElsewhere = new QRadioButton;
    m_optFormatElsewhere->setObjectName(QStringLiteral("optFormatElsewhere"));
    // It starts checked and disabled so the user can never click it, and hidden until
    // updateExtensionChoices finds a web format in the record.
    m_optFormatElsewhere->setAutoExclusive(false);
    m_optFormatElsewhere->setChecked(true);
    m_optFormatElsewhere->setEnabled(false);
    m_optFormatElsewhere->hide();
    formatLayout->addWidget(m_optFormatElsewhere);

    // Middle column: JPEG options and the overwrite guard.
    m_fraJpeg = makeFrame(QStringLiteral("fraJpeg"), tr("JPEGオプション"));
    auto* jpegLayout = new QVBoxLayout(m_fraJpeg);
    m_numQuality = new SpinField(QStringLiteral("numQuality"), tr("圧縮品質係数(0～100)"));
    jpegLayout->addLayout(withCaption(m_numQuality));
    m_fraDownSamp = makeFrame(QStringLiteral("fraDownSamp"), tr("ダウンサンプリング"));
    auto* downLayout = new QVBoxLayout(m_fraDownSamp);
    // Position in this list is the value stored under SettingKey::JpegDownSamp: 0 for none, 1 for
    // 2×1, 2 for 2×2.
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
    // updateExtensionChoices later finds the caption widget by the field's object name plus
    // "_caption" and enables it together with the field.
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
    m_lblSizeElsewhere = new QLabel;
    m_lblSizeElsewhere->setObjectName(QStringLiteral("lblSizeElsewhere"));
    m_lblSizeElsewhere->setWordWrap(true);
    m_lblSizeElsewhere->hide();
    sizeLayout->addWidget(m_lblSizeElsewhere);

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
    // The format column keeps its natural width, while the middle and right columns share any
    // extra width equally.
    page->addLayout(left, 0);
    page->addLayout(middle, 1);
    page->addLayout(right, 1);

    // Tab order follows the columns, top to bottom.
    QWidget* order[] = { m_optFormat[0], m_optFormat[1], m_optFormat[2], m_optFormat[3], m_optFormat[4],
        m_optFormat[5], m_optFormat[6], m_numQuality, m_optDownSamp[0], m_optDownSamp[1], m_optDownSamp[2],
        m_chkIsOverWrite, m_numWidth, m_numHeight, m_chkFix43, m_chkKeep, m_chkTrimming };
    // Chains the list pairwise, so each widget tabs to the next one. Adding a control means
    // inserting it here at the right place.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Binding comes after every control exists. Each call ties a control to the record field named
    // by its key.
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
    // focusLost is emitted only once the focus has really left (SpinField can hold it back), so
    // the coupling runs once per edit rather than on each keystroke.
    connect(m_numWidth, &SpinField::focusLost, this, &SizeFormatPage::coupleWidthToHeight);
    connect(m_numHeight, &SpinField::focusLost, this, &SizeFormatPage::coupleHeightToWidth);
    connect(m_chkKeep, &QCheckBox::stateChanged, this, &SizeFormatPage::updateTrimmingAvailability);
    // The format and the size mode can change on the 拡張 page, by hand or by a preset.
    connect(&binder, &FieldBinder::changed, this, &SizeFormatPage::updateExtensionChoices);
    // Run once here so the first view matches the record before any change signal arrives.
    updateExtensionChoices();
}

void SizeFormatPage::updateTrimmingAvailability()
{
    // Both conditions must hold: a kept aspect ratio and size mode 0, the box mode. Modes 1 and 2
    // size by one side on the 拡張 page.
    m_chkTrimming->setEnabled(m_chkKeep->isChecked() && m_record.mivora.SizeMode == 0);
}

void SizeFormatPage::updateExtensionChoices()
{
    // WebP, AVIF and JPEG XL have no button on this page, so none of m_optFormat is checked for
    // them. The hidden marker button is shown instead, with the format's name.
    const auto format = static_cast<OutputFormat>(m_record.type.Type);
    const bool web
        = format == OutputFormat::Webp || format == OutputFormat::Avif || format == OutputFormat::Jxl;
    if (web)
        m_optFormatElsewhere->setText(
            tr("%1（拡張ページで選択）")
                .arg(format == OutputFormat::Webp      ? QStringLiteral("WebP")
                        : format == OutputFormat::Avif ? QStringLiteral("AVIF")
                                                       : QStringLiteral("JPEG XL")));
    m_optFormatElsewhere->setVisible(web);

    const int mode = m_record.mivora.SizeMode;
    // Mode 0 sizes by width and height here. Mode 1 sizes by the long side and any other mode by
    // the short side, as the two note texts say.
    const bool box = mode == 0;
    for (SpinField* field : { m_numWidth, m_numHeight }) {
        field->setEnabled(box);
        if (QWidget* caption = findChild<QWidget*>(field->objectName() + QStringLiteral("_caption")))
            caption->setEnabled(box);
    }
    m_chkFix43->setEnabled(box);
    m_chkKeep->setEnabled(box);
    // Recomputed here because SizeMode is part of the trimming condition and can change without
    // the keep box being toggled.
    updateTrimmingAvailability();
    if (!box)
        m_lblSizeElsewhere->setText(mode == 1
                ? tr("※大きさは「拡張」ページの長辺の長さで決めるので、ここの設定は使いません。")
                : tr("※大きさは「拡張」ページの短辺の長さで決めるので、ここの設定は使いません。"));
    m_lblSizeElsewhere->setVisible(!box);
}

void SizeFormatPage::updateJpegOptionsAvailability()
{
    // No button on here means WebP or AVIF, which take the quality and chroma too.
    const bool none = std::none_of(
        m_optFormat.begin(), m_optFormat.end(), [](QRadioButton* o) { return o->isChecked(); });
    // For example, with index 1 (progressive JPEG) checked, isJpeg is given OutputFormat value 1.
    // With no button checked, the options stay on for the web formats.
    const bool jpeg = none || isJpeg(static_cast<OutputFormat>(GetOptionIndex(m_optFormat)));
    m_numQuality->setEnabled(jpeg);
    for (QRadioButton* opt : m_optDownSamp)
        opt->setEnabled(jpeg);
    m_fraDownSamp->setEnabled(jpeg);
    // The frame is disabled as well as each child, so its title greys out along with the controls.
    m_fraJpeg->setEnabled(jpeg);
}

// The partner field clamps what the coupling computes (a width below 4 would give height 0).
void SizeFormatPage::coupleWidthToHeight()
{
    // Without the 4:3 limit the two fields are independent and leaving one changes nothing.
    if (!m_chkFix43->isChecked())
        return;
    // Whole-number division rounds down to a multiple of 4 first. For example, width 1000 gives
    // 250 × 3 = 750, and width 1003 also gives 750.
    m_numHeight->setValue((m_numWidth->value() / 4) * 3);
}

void SizeFormatPage::coupleHeightToWidth()
{
    if (!m_chkFix43->isChecked())
        return;
    // Height 600 gives 200 × 4 = 800, and height 601 also gives 800 because 601 / 3 is 200.
    m_numWidth->setValue((m_numHeight->value() / 3) * 4);
}

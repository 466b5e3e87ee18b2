/*
 * Builds the date stamp page: a switch, an editable pattern list, font and colour buttons with a
 * live sample, and alignment and margin groups. Each control with a settings key is tied to the
 * record through the FieldBinder, which fills flags, choices and numbers from the record as they
 * are bound. The page keeps only its own reactions, connected after binding: the switch enables
 * the rest, and pattern, font and colour changes redraw the sample. The sample label sits in its
 * frame outside any layout and is recentred by a resize filter and after each redraw. fillPatterns
 * gives the pattern list its entries.
 */
#include "ui/main/DateStampPage.h"

#include "common/DateFormat.h"
#include "common/Rounding.h"
#include "settings/Settings.h"
#include "ui/UiServices.h"
#include "ui/main/ControlHelpers.h"
#include "ui/main/FieldBinder.h"
#include "ui/main/FontSample.h"
#include "ui/main/SpinField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

// Keeps the sample centred when its frame is laid out or resized.
class CentreOnResize : public QObject
{
public:
    // Holds the label without owning it; the filter itself is deleted with its parent.
    CentreOnResize(QLabel* label, QObject* parent)
        : QObject(parent)
        , m_label(label)
    {
    }
    // Puts half the frame's spare room on each side: a 300 by 110 frame and a 120 by 30 label
    // place it at (90, 40). A label larger than its frame gets a negative offset.
    static void centre(QLabel* label)
    {
        const QWidget* frame = label->parentWidget();
        label->move(roundHalfEven(frame->width() - label->width()) / 2,
            roundHalfEven(frame->height() - label->height()) / 2);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize)
            centre(m_label);
        // Returning false lets the frame handle the resize as well.
        return false;
    }

private:
    QLabel* m_label;
};

// Lays the buttons side by side in the frame, so as children of one frame they exclude one
// another; their names run prefix_0, prefix_1 and so on.
QList<QRadioButton*> makeOptions(const QString& prefix, const QStringList& captions, QGroupBox* frame)
{
    QList<QRadioButton*> group;
    auto* row = new QHBoxLayout(frame);
    for (int i = 0; i < captions.size(); ++i) {
        auto* opt = new QRadioButton(captions[i]);
        opt->setObjectName(prefix + QStringLiteral("_%1").arg(i));
        group.append(opt);
        row->addWidget(opt);
    }
    return group;
}

} // namespace

DateStampPage::DateStampPage(Settings& settings, FieldBinder& binder, const AppContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_s(settings)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("pageDateStamp"));

    m_chkTime = new QCheckBox(tr("出力写真に日付や時間を付加する"));
    m_chkTime->setObjectName(QStringLiteral("chkTime"));
    auto* lblCaption = new QLabel(tr("書式を選択して下さい。"));
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    m_cboTime = new QComboBox;
    m_cboTime->setObjectName(QStringLiteral("cboTime"));
    // Editable so any pattern can be typed; NoInsert keeps typed text out of the offered entries.
    m_cboTime->setEditable(true);
    m_cboTime->setInsertPolicy(QComboBox::NoInsert);
    m_cboTime->setMinimumWidth(220);
    lblCaption->setBuddy(m_cboTime);
    m_cmdFont = new QPushButton(tr("フォントの選択..."));
    m_cmdFont->setObjectName(QStringLiteral("cmdFont"));
    // Placeholder only: ShowFontSample replaces it with the font described from the record.
    m_lblFontInfo = new QLabel(tr("ＭＳゴシック，標準，9pt"));
    m_lblFontInfo->setObjectName(QStringLiteral("lblFontInfo"));
    // A long typeface name (from a preset or the font dialog) must not widen the whole window
    // past the screen: the label takes the room its row has, and the tooltip holds all of it.
    m_lblFontInfo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_cmdFontColor = new QPushButton(tr("文字色の選択..."));
    m_cmdFontColor->setObjectName(QStringLiteral("cmdFontColor"));
    m_fraFontSample = makeFrame(QStringLiteral("fraFontSample"), tr("サンプル"));
    m_fraFontSample->setMinimumSize(300, 110);
    // Not in any layout, so its position comes only from CentreOnResize::centre.
    m_lblFontSample = new QLabel(m_fraFontSample);
    m_lblFontSample->setObjectName(QStringLiteral("lblFontSample"));
    // The filter is owned by this page and recentres the sample each time the frame is resized.
    m_fraFontSample->installEventFilter(new CentreOnResize(m_lblFontSample, this));

    auto* left = new QVBoxLayout;
    left->addWidget(m_chkTime);
    left->addWidget(lblCaption);
    left->addWidget(m_cboTime);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(m_cmdFont);
    fontRow->addWidget(m_lblFontInfo, 1);
    left->addLayout(fontRow);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(m_cmdFontColor);
    colorRow->addStretch(1);
    left->addLayout(colorRow);
    left->addWidget(m_fraFontSample);
    left->addStretch(1);

    m_fraPosH = makeFrame(QStringLiteral("fraPosH"), tr("左右方向位置揃え"));
    m_optPosH = makeOptions(
        QStringLiteral("optPosH"), { tr("左端揃え"), tr("中央揃え"), tr("右端揃え") }, m_fraPosH);
    m_fraPosV = makeFrame(QStringLiteral("fraPosV"), tr("上下方向位置揃え"));
    m_optPosV = makeOptions(
        QStringLiteral("optPosV"), { tr("上端揃え"), tr("中央揃え"), tr("下端揃え") }, m_fraPosV);
    m_fraMargin = makeFrame(QStringLiteral("fraMargin"), tr("画像端からの余白(pixel)"));
    auto* marginLayout = new QVBoxLayout(m_fraMargin);
    m_numMarginH = new SpinField(QStringLiteral("numMarginH"), tr("左右"));
    m_numMarginV = new SpinField(QStringLiteral("numMarginV"), tr("上下"));
    marginLayout->addLayout(withCaption(m_numMarginH, 36));
    marginLayout->addLayout(withCaption(m_numMarginV, 36));
    auto* right = new QVBoxLayout;
    right->addWidget(m_fraPosH);
    right->addWidget(m_fraPosV);
    right->addWidget(m_fraMargin);
    right->addStretch(1);

    auto* page = new QHBoxLayout(this);
    page->addLayout(left, 1);
    page->addLayout(right, 1);

    // Tab moves through the controls in this order; the loop links each neighbouring pair, from
    // the switch to the vertical margin.
    QWidget* order[] = { m_chkTime, m_cboTime, m_cmdFont, m_cmdFontColor, m_optPosH[0], m_optPosH[1],
        m_optPosH[2], m_optPosV[0], m_optPosV[1], m_optPosV[2], m_numMarginH, m_numMarginV };
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    binder.flag(m_chkTime, SettingKey::IsTimeStamp);
    binder.listText(m_cboTime, SettingKey::Format);
    binder.choice(m_optPosH, SettingKey::PosH);
    binder.choice(m_optPosV, SettingKey::PosV);
    binder.integer(m_numMarginH, SettingKey::MarginH);
    binder.integer(m_numMarginV, SettingKey::MarginV);

    // Connected after the binder filled the controls, so that first fill runs none of these
    // reactions.
    connect(m_chkTime, &QCheckBox::stateChanged, this, &DateStampPage::updateAvailability);
    connect(m_cboTime, &QComboBox::editTextChanged, this, &DateStampPage::ShowFontSample);
    connect(m_cmdFont, &QPushButton::clicked, this, &DateStampPage::chooseFont);
    connect(m_cmdFontColor, &QPushButton::clicked, this, &DateStampPage::chooseFontColor);
}

// Adds each offered pattern, selects the first and writes its text into the record directly, so
// the record holds the pattern the box shows.
void DateStampPage::fillPatterns()
{
    for (const char16_t* p : kOfferedDatePatterns)
        m_cboTime->addItem(QString::fromUtf16(p));
    m_cboTime->setCurrentIndex(0);
    m_s.timeStamp.Format = m_cboTime->currentText();
}

void DateStampPage::updateAvailability()
{
    const bool on = m_chkTime->isChecked();
    // Every control except the switch itself and the sample frame follows the switch.
    QWidget* controls[]
        = { m_cboTime, m_cmdFont, m_cmdFontColor, m_fraPosH, m_optPosH[0], m_optPosH[1], m_optPosH[2],
              m_fraPosV, m_optPosV[0], m_optPosV[1], m_optPosV[2], m_fraMargin, m_numMarginH, m_numMarginV };
    for (QWidget* w : controls)
        w->setEnabled(on);
}

void DateStampPage::ShowFontSample()
{
    const QFont font = sampleFont(m_s);
    // When the record names no typeface, the description uses drawnFamily's answer instead.
    const QString name = m_s.timeStamp.FontName.isEmpty() ? drawnFamily(m_s) : m_s.timeStamp.FontName;
    m_lblFontInfo->setText(
        fontDescription(name, m_s.timeStamp.FontBold, m_s.timeStamp.FontItalic, m_s.timeStamp.FontSize));
    // The label ignores its width hint and may cut a long name, so the tooltip carries the whole
    // text.
    m_lblFontInfo->setToolTip(m_lblFontInfo->text());
    m_lblFontSample->setFont(font);
    // The sample is the pattern currently in the box applied to the present moment.
    m_lblFontSample->setText(FormatDate(m_cboTime->currentText(), QDateTime::currentDateTime()));
    QPalette p = m_lblFontSample->palette();
    p.setColor(QPalette::WindowText, colorFromPacked(m_s.timeStamp.FontColor));
    m_lblFontSample->setPalette(p);
    // The label is resized to its new text and font before centring, since its size sets the
    // offset.
    m_lblFontSample->adjustSize();
    CentreOnResize::centre(m_lblFontSample);
}

void DateStampPage::chooseFont()
{
    // The dialog starts from the stamp's current font; on cancel the record stays as it was, but
    // the sample is redrawn either way.
    const std::optional<QFont> chosen = m_ctx.ui->fontDialog(this, fontDialogStart(m_s));
    if (chosen)
        takeChosenFont(m_s, *chosen);
    ShowFontSample();
}

void DateStampPage::chooseFontColor()
{
    const std::optional<int> chosen = pickColor(m_ctx, m_cmdFontColor, m_s.timeStamp.FontColor);
    // Cancelling leaves both the colour and the sample untouched.
    if (!chosen)
        return;
    m_s.timeStamp.FontColor = *chosen;
    ShowFontSample();
}

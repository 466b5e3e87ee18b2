/*
 * Builds the frame page and keeps its preview and colour swatch in step with the controls.
 * FieldBinder ties each control to its SettingKey, so ordinary edits reach the record through the
 * binder; the page writes Settings::frame.Frame itself only in setFrameFiles. Until setFrameFiles
 * supplies the list of frame bitmaps, m_files stays null and the preview stays hidden. The frame
 * switch drives updateAvailability, a new selection redraws the preview, and each colour field
 * repaints the swatch.
 */
#include "ui/main/FramePage.h"

#include "common/Rounding.h"
#include "engine/colFileList.h"
#include "settings/Settings.h"
#include "ui/main/ControlHelpers.h"
#include "ui/main/FieldBinder.h"
#include "ui/main/SpinField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// Integer division drops the fraction of a pixel (3200 / 15 is 213.3).
constexpr int kTwipsPerPixel = 15;
constexpr int kPreviewW = 3200 / kTwipsPerPixel; // 213 pixels
constexpr int kPreviewH = 2400 / kTwipsPerPixel; // 160 pixels
// A frame bitmap larger than this is not worth decoding just for a 213 x 160 preview.
constexpr qint64 kMaxPreviewPixels = 100'000'000;
} // namespace

// Scales by the smaller of the two ratios so both sides fit, rounds each side half to even, and
// splits the leftover space evenly with integer division. A 400 x 100 bitmap in a 213 x 160 box
// has ratios 0.5325 and 1.6, so 0.5325 is used, giving 213 x 53 at offset (0, 53).
QRect framePreviewRect(QSize bitmapSize, QSize box)
{
    // A bitmap with no width or height has no place, so the result is an empty rect and nothing
    // below divides by zero.
    if (bitmapSize.width() <= 0 || bitmapSize.height() <= 0)
        return QRect();
    const double rW = double(box.width()) / bitmapSize.width();
    const double rH = double(box.height()) / bitmapSize.height();
    const double r = rW >= rH ? rH : rW;
    const int w = roundHalfEven(bitmapSize.width() * r);
    const int h = roundHalfEven(bitmapSize.height() * r);
    return QRect((box.width() - w) / 2, (box.height() - h) / 2, w, h);
}

FramePage::FramePage(Settings& settings, FieldBinder& binder, const AppContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_s(settings)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("pageFrame"));

    m_chkIsGousei = new QCheckBox(tr("フレーム画像と合成する"));
    m_chkIsGousei->setObjectName(QStringLiteral("chkIsGousei"));
    m_lblFrame = new QLabel(tr("フレーム画像の選択..."));
    m_lblFrame->setObjectName(QStringLiteral("lblFrame"));
    m_cboFrame = new QComboBox;
    m_cboFrame->setObjectName(QStringLiteral("cboFrame"));
    m_cboFrame->setMinimumWidth(200);
    m_lblFrame->setBuddy(m_cboFrame);
    m_numTrans = new SpinField(QStringLiteral("numTrans"), tr("不透明度(%)"));

    m_fraTransColor = makeFrame(QStringLiteral("fraTransColor"), tr("透明化する色の指定"));
    auto* transRow = new QHBoxLayout(m_fraTransColor);
    auto* transFields = new QVBoxLayout;
    // The three fields go into m_numTransColor in red, green, blue order, and showTransColor and
    // chooseTransColor index them that way.
    const char* names[] = { "Red", "Green", "Blue" };
    for (int i = 0; i < 3; ++i) {
        auto* num = new SpinField(QStringLiteral("numTransColor_%1").arg(i), QLatin1String(names[i]));
        m_numTransColor.append(num);
        transFields->addLayout(withCaption(num, 44));
    }
    transRow->addLayout(transFields);
    auto* pickCol = new QVBoxLayout;
    m_cmdTransColor = new QPushButton(tr("色の指定..."));
    m_cmdTransColor->setObjectName(QStringLiteral("cmdTransColor"));
    m_pictTransColor = new QWidget;
    m_pictTransColor->setObjectName(QStringLiteral("pictTransColor"));
    m_pictTransColor->setFixedSize(40, 40);
    pickCol->addWidget(m_cmdTransColor);
    pickCol->addWidget(m_pictTransColor, 0, Qt::AlignHCenter);
    pickCol->addStretch(1);
    transRow->addLayout(pickCol);
    m_chkFrameSize = new QCheckBox(tr("出力画像サイズをフレーム画像に合わせる"));
    m_chkFrameSize->setObjectName(QStringLiteral("chkFrameSize"));

    m_pictFrame = new QWidget;
    m_pictFrame->setObjectName(QStringLiteral("pictFrame"));
    // The image label is a child of this fixed box, placed by setGeometry and stretched to that
    // place by setScaledContents; it stays hidden until a bitmap has been read.
    m_pictFrame->setFixedSize(kPreviewW, kPreviewH);
    paintBackground(m_pictFrame, Qt::white);
    m_imgFrame = new QLabel(m_pictFrame);
    m_imgFrame->setObjectName(QStringLiteral("imgFrame"));
    m_imgFrame->setScaledContents(true);
    m_imgFrame->hide();

    auto* left = new QVBoxLayout;
    left->addWidget(m_chkIsGousei);
    left->addWidget(m_lblFrame);
    left->addWidget(m_cboFrame);
    left->addLayout(withCaption(m_numTrans));
    left->addWidget(m_fraTransColor);
    left->addWidget(m_chkFrameSize);
    left->addStretch(1);
    auto* page = new QHBoxLayout(this);
    page->addLayout(left, 1);
    page->addWidget(m_pictFrame, 0, Qt::AlignTop);

    QWidget* order[] = { m_chkIsGousei, m_cboFrame, m_numTrans, m_numTransColor[0], m_numTransColor[1],
        m_numTransColor[2], m_cmdTransColor, m_chkFrameSize };
    // Links each consecutive pair, so Tab runs through the controls in the listed order.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    binder.flag(m_chkIsGousei, SettingKey::IsFrame);
    binder.listText(m_cboFrame, SettingKey::Frame);
    binder.integer(m_numTrans, SettingKey::Trans);
    binder.integer(m_numTransColor[0], SettingKey::FrameRed);
    binder.integer(m_numTransColor[1], SettingKey::FrameGreen);
    binder.integer(m_numTransColor[2], SettingKey::FrameBlue);
    binder.flag(m_chkFrameSize, SettingKey::FrameSize);
    // Painted once here because afterwards the swatch changes only on a colour field's
    // valueChanged.
    showTransColor();

    connect(m_chkIsGousei, &QCheckBox::stateChanged, this, &FramePage::updateAvailability);
    connect(m_cboFrame, &QComboBox::currentIndexChanged, this, [this](int i) {
        // A cleared list reports index -1, and there is nothing to show then.
        if (i >= 0)
            showFramePreview();
    });
    for (SpinField* num : m_numTransColor)
        connect(num, &QSpinBox::valueChanged, this, &FramePage::showTransColor);
    connect(m_cmdTransColor, &QPushButton::clicked, this, &FramePage::chooseTransColor);
}

void FramePage::setFrameFiles(const colFileList* files, const QString& frameFolder)
{
    m_files = files;
    m_frameFolder = frameFolder;
    // With no list or an empty one, the title list is disabled and the record's frame title is
    // emptied, so the record keeps no title the list cannot show.
    if (!files || files->Count() < 1) {
        m_cboFrame->setEnabled(false);
        m_s.frame.Frame.clear();
        return;
    }
    {
        // Blocked so that filling the list does not redraw the preview for each item added.
        const QSignalBlocker block(m_cboFrame);
        for (int k = 1; k <= files->Count(); ++k)
            m_cboFrame->addItem(files->Item(k)->FileName);
    }
    // Selecting the first title counts as the user's choice: record and preview follow.
    m_cboFrame->setCurrentIndex(0);
    // Written explicitly because when index 0 is already current, setCurrentIndex emits no change,
    // so nothing hooked to the index change would run.
    m_s.frame.Frame = m_cboFrame->itemText(0);
    showFramePreview();
}

void FramePage::updateAvailability()
{
    const bool on = m_chkIsGousei->isChecked();
    m_lblFrame->setEnabled(on);
    // An empty frame list stays disabled: there is nothing to choose.
    m_cboFrame->setEnabled(on && m_cboFrame->count() > 0);
    m_numTrans->setEnabled(on);
    m_fraTransColor->setEnabled(on);
    for (SpinField* num : m_numTransColor)
        num->setEnabled(on);
    m_cmdTransColor->setEnabled(on);
    m_chkFrameSize->setEnabled(on);
    // Only switching on redraws; switching off leaves the last preview as it is.
    if (on)
        showFramePreview();
}

void FramePage::showFramePreview()
{
    // List index 0 stands for file entry 1, since the file list counts from 1.
    const int k = m_cboFrame->currentIndex() + 1;
    const clsFileList* entry = m_files ? m_files->Item(k) : nullptr;
    // Hidden first, so every early return below leaves the box empty instead of showing the
    // previous frame.
    m_imgFrame->hide();
    if (!entry)
        return;
    // The file is opened by its name inside m_frameFolder, not by the entry's stored full path.
    QImageReader reader(m_frameFolder + u'/' + QFileInfo(entry->FullPath).fileName());
    // The size comes from the reader without decoding the image, and an invalid size refuses the
    // file too. The product is taken in qint64 because 50000 x 50000 already exceeds int.
    const QSize natural = reader.size();
    if (!natural.isValid() || qint64(natural.width()) * natural.height() > kMaxPreviewPixels)
        return;
    const QImage image = reader.read();
    if (image.isNull())
        return;
    const QRect r = framePreviewRect(image.size(), m_pictFrame->size());
    m_imgFrame->setPixmap(QPixmap::fromImage(image));
    m_imgFrame->setGeometry(r);
    m_imgFrame->show();
}

QRect FramePage::previewRect() const
{
    // isVisibleTo(m_pictFrame) looks only at the label's own hidden state relative to the box, so
    // the answer holds even while the page itself is off screen.
    return m_imgFrame->isVisibleTo(m_pictFrame) ? m_imgFrame->geometry() : QRect();
}

void FramePage::showTransColor()
{
    paintBackground(m_pictTransColor,
        colorFromPacked(
            packRgb(m_numTransColor[0]->value(), m_numTransColor[1]->value(), m_numTransColor[2]->value())));
}

void FramePage::chooseTransColor()
{
    const int packed
        = packRgb(m_numTransColor[0]->value(), m_numTransColor[1]->value(), m_numTransColor[2]->value());
    // The picker starts on the current colour; a cancelled picker leaves the fields and the swatch
    // as they are.
    const std::optional<int> chosen = pickColor(m_ctx, m_cmdTransColor, packed);
    if (!chosen)
        return;
    const QColor c = colorFromPacked(*chosen);
    // Each setValue repaints the swatch through valueChanged, one channel at a time; the paint
    // after the three calls draws the whole chosen colour.
    m_numTransColor[0]->setValue(c.red());
    m_numTransColor[1]->setValue(c.green());
    m_numTransColor[2]->setValue(c.blue());
    paintBackground(m_pictTransColor, c);
}

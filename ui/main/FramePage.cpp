#include "ui/main/FramePage.h"

#include "common/Rounding.h"
#include "engine/colFileList.h"
#include "settings/Settings.h"
#include "settings/SettingsFields.h"
#include "ui/main/ControlHelpers.h"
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
constexpr int kTwipsPerPixel = 15;
constexpr int kPreviewW = 3200 / kTwipsPerPixel; // 213 pixels
constexpr int kPreviewH = 2400 / kTwipsPerPixel; // 160 pixels
// A frame bitmap larger than this is not worth decoding just for a 213 x 160 preview.
constexpr qint64 kMaxPreviewPixels = 100'000'000;
} // namespace

QRect framePreviewRect(QSize bitmapSize, QSize box)
{
    if (bitmapSize.width() <= 0 || bitmapSize.height() <= 0)
        return QRect();
    const double rW = double(box.width()) / bitmapSize.width();
    const double rH = double(box.height()) / bitmapSize.height();
    const double r = rW >= rH ? rH : rW;
    const int w = roundHalfEven(bitmapSize.width() * r);
    const int h = roundHalfEven(bitmapSize.height() * r);
    return QRect((box.width() - w) / 2, (box.height() - h) / 2, w, h);
}

FramePage::FramePage(Settings& settings, const AppContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_s(settings)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("pageFrame"));

    m_chkIsGousei = new QCheckBox(QStringLiteral("フレーム画像と合成する"));
    m_chkIsGousei->setObjectName(QStringLiteral("chkIsGousei"));
    m_lblFrame = new QLabel(QStringLiteral("フレーム画像の選択..."));
    m_lblFrame->setObjectName(QStringLiteral("lblFrame"));
    m_cboFrame = new QComboBox;
    m_cboFrame->setObjectName(QStringLiteral("cboFrame"));
    m_cboFrame->setMinimumWidth(200);
    m_lblFrame->setBuddy(m_cboFrame);
    m_numTrans = new SpinField(QStringLiteral("numTrans"), QStringLiteral("不透明度(%)"), 0, 100);

    m_fraTransColor = makeFrame(QStringLiteral("fraTransColor"), QStringLiteral("透明化する色の指定"));
    auto* transRow = new QHBoxLayout(m_fraTransColor);
    auto* transFields = new QVBoxLayout;
    const char* names[] = { "Red", "Green", "Blue" };
    for (int i = 0; i < 3; ++i) {
        auto* num = new SpinField(QStringLiteral("numTransColor_%1").arg(i), QLatin1String(names[i]), 0, 255);
        m_numTransColor.append(num);
        transFields->addLayout(withCaption(num, 44));
    }
    transRow->addLayout(transFields);
    auto* pickCol = new QVBoxLayout;
    m_cmdTransColor = new QPushButton(QStringLiteral("色の指定..."));
    m_cmdTransColor->setObjectName(QStringLiteral("cmdTransColor"));
    m_pictTransColor = new QWidget;
    m_pictTransColor->setObjectName(QStringLiteral("pictTransColor"));
    m_pictTransColor->setFixedSize(40, 40);
    pickCol->addWidget(m_cmdTransColor);
    pickCol->addWidget(m_pictTransColor, 0, Qt::AlignHCenter);
    pickCol->addStretch(1);
    transRow->addLayout(pickCol);
    m_chkFrameSize = new QCheckBox(QStringLiteral("出力画像サイズをフレーム画像に合わせる"));
    m_chkFrameSize->setObjectName(QStringLiteral("chkFrameSize"));

    m_pictFrame = new QWidget;
    m_pictFrame->setObjectName(QStringLiteral("pictFrame"));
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
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    m_chkIsGousei->setChecked(m_s.frame.IsFrame != 0);
    m_numTrans->setValue(m_s.frame.Trans);
    m_numTransColor[0]->setValue(m_s.frame.Red);
    m_numTransColor[1]->setValue(m_s.frame.Green);
    m_numTransColor[2]->setValue(m_s.frame.Blue);
    m_chkFrameSize->setChecked(m_s.frame.FrameSize != 0);
    showTransColor();

    connect(m_chkIsGousei, &QCheckBox::stateChanged, this, [this] {
        m_s.frame.IsFrame = m_chkIsGousei->isChecked() ? 1 : 0;
        updateAvailability();
    });
    connect(m_cboFrame, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0)
            return;
        m_s.frame.Frame = m_cboFrame->itemText(i);
        showFramePreview();
    });
    connect(m_numTrans, &QSpinBox::valueChanged, this, [this](int v) { m_s.frame.Trans = v; });
    int* components[] = { &m_s.frame.Red, &m_s.frame.Green, &m_s.frame.Blue };
    for (int i = 0; i < 3; ++i)
        connect(m_numTransColor[i], &QSpinBox::valueChanged, this, [this, c = components[i]](int v) {
            *c = v;
            showTransColor();
        });
    connect(m_cmdTransColor, &QPushButton::clicked, this, &FramePage::chooseTransColor);
    connect(m_chkFrameSize, &QCheckBox::stateChanged, this,
        [this] { m_s.frame.FrameSize = m_chkFrameSize->isChecked() ? 1 : 0; });
}

void FramePage::setFrameFiles(const colFileList* files, const QString& frameFolder)
{
    m_files = files;
    m_frameFolder = frameFolder;
    if (!files || files->Count() < 1) {
        m_cboFrame->setEnabled(false);
        m_s.frame.Frame.clear();
        return;
    }
    {
        const QSignalBlocker block(m_cboFrame);
        for (int k = 1; k <= files->Count(); ++k)
            m_cboFrame->addItem(files->Item(k)->FileName);
    }
    // Selecting the first title counts as the user's choice: record and preview follow.
    m_cboFrame->setCurrentIndex(0);
    m_s.frame.Frame = m_cboFrame->itemText(0);
    showFramePreview();
}

bool FramePage::applyField(const SettingsField& f)
{
    if (isField(f, "Frame", "IsFrame")) {
        m_chkIsGousei->setChecked(m_s.frame.IsFrame != 0);
    } else if (isField(f, "Frame", "Frame")) {
        const int i = FindComboIndex(m_cboFrame, m_s.frame.Frame);
        if (m_cboFrame->count() > 0 && m_cboFrame->itemText(i) == m_s.frame.Frame)
            m_cboFrame->setCurrentIndex(i);
    } else if (isField(f, "Frame", "Trans")) {
        m_numTrans->setValue(m_s.frame.Trans);
    } else if (isField(f, "Frame", "Red")) {
        m_numTransColor[0]->setValue(m_s.frame.Red);
    } else if (isField(f, "Frame", "Green")) {
        m_numTransColor[1]->setValue(m_s.frame.Green);
    } else if (isField(f, "Frame", "Blue")) {
        m_numTransColor[2]->setValue(m_s.frame.Blue);
    } else if (isField(f, "Frame", "FrameSize")) {
        m_chkFrameSize->setChecked(m_s.frame.FrameSize != 0);
    } else {
        return qstrcmp(f.section, "Frame") == 0; // IsTrans has no control
    }
    return true;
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
    if (on)
        showFramePreview();
}

void FramePage::showFramePreview()
{
    const int k = m_cboFrame->currentIndex() + 1;
    const clsFileList* entry = m_files ? m_files->Item(k) : nullptr;
    m_imgFrame->hide();
    if (!entry)
        return;
    QImageReader reader(m_frameFolder + u'/' + QFileInfo(entry->FullPath).fileName());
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
    const std::optional<int> chosen = pickColor(m_ctx, m_cmdTransColor, packed);
    if (!chosen)
        return;
    const QColor c = colorFromPacked(*chosen);
    m_numTransColor[0]->setValue(c.red());
    m_numTransColor[1]->setValue(c.green());
    m_numTransColor[2]->setValue(c.blue());
    paintBackground(m_pictTransColor, c);
}

#include "ui/main/ExtensionsPage.h"

#include "ui/main/ControlHelpers.h"
#include "ui/main/FieldBinder.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ExtensionsPage::ExtensionsPage(FieldBinder& binder, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pageExtensions"));
    QGroupBox* fraSources = makeFrame(QStringLiteral("fraSources"), tr("変換元の画像"));
    auto* v = new QVBoxLayout(fraSources);
    m_chkModernSources
        = new QCheckBox(tr("HEIC・HEIF・AVIF・WebP・PNG・TIFF も変換し、色を sRGB に合わせる"));
    m_chkModernSources->setObjectName(QStringLiteral("chkModernSources"));
    auto* note = new QLabel(
        tr("※スマートフォンの写真 (HEIC)、Web の画像 (AVIF・WebP)、スクリーンショット (PNG)、"
           "スキャン画像 (TIFF) も読み込みます。埋め込まれた ICC プロファイル (Display P3、Adobe RGB など) "
           "の色は sRGB に変換し、透明な部分は背景色で塗ります。"));
    note->setObjectName(QStringLiteral("lblModernSourcesNote"));
    note->setWordWrap(true);
    v->addWidget(m_chkModernSources);
    auto* row = new QHBoxLayout;
    row->addSpacing(24);
    row->addWidget(note, 1);
    v->addLayout(row);
    auto* page = new QVBoxLayout(this);
    page->addWidget(fraSources);
    page->addStretch(1);

    binder.flag(m_chkModernSources, SettingKey::ModernSources);
    connect(m_chkModernSources, &QCheckBox::stateChanged, this, &ExtensionsPage::sourcesChanged);
}

QStringList ExtensionsPage::inputMemo(bool modernSources)
{
    if (!modernSources)
        return { QStringLiteral("JPEG(..jpg/.jpeg)"), QStringLiteral("BMP(.bmp)"),
            QStringLiteral("Exif(..jpg/.jpeg)") };
    return { QStringLiteral("JPEG(..jpg/.jpeg)"), QStringLiteral("BMP(.bmp)"),
        QStringLiteral("HEIF(.heic/.heif/.avif)"), QStringLiteral("WebP(.webp)"), QStringLiteral("PNG(.png)"),
        QStringLiteral("TIFF(.tif/.tiff)"), tr("Exif(BMP以外)") };
}

#include "ui/main/ExtensionsPage.h"

#include "settings/Settings.h"
#include "settings/SettingsFields.h"
#include "ui/main/ControlHelpers.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ExtensionsPage::ExtensionsPage(Settings& settings, QWidget* parent)
    : QWidget(parent)
    , m_s(settings)
{
    setObjectName(QStringLiteral("pageExtensions"));
    QGroupBox* fraSources = makeFrame(QStringLiteral("fraSources"), QStringLiteral("変換元の画像"));
    auto* v = new QVBoxLayout(fraSources);
    m_chkModernSources
        = new QCheckBox(QStringLiteral("HEIC・HEIF・AVIF・WebP・PNG・TIFF も変換し、色を sRGB に合わせる"));
    m_chkModernSources->setObjectName(QStringLiteral("chkModernSources"));
    auto* note = new QLabel(QStringLiteral(
        "※スマートフォンの写真 (HEIC)、Web の画像 (AVIF・WebP)、スクリーンショット (PNG)、"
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

    m_chkModernSources->setChecked(m_s.mivora.ModernSources != 0);
    connect(m_chkModernSources, &QCheckBox::stateChanged, this, [this] {
        m_s.mivora.ModernSources = m_chkModernSources->isChecked() ? 1 : 0;
        emit sourcesChanged();
    });
}

bool ExtensionsPage::applyField(const SettingsField& f)
{
    if (!isField(f, "Mivora", "ModernSources"))
        return false;
    m_chkModernSources->setChecked(m_s.mivora.ModernSources != 0);
    emit sourcesChanged();
    return true;
}

QStringList ExtensionsPage::inputMemo(bool modernSources)
{
    if (!modernSources)
        return { QStringLiteral("JPEG(..jpg/.jpeg)"), QStringLiteral("BMP(.bmp)"),
            QStringLiteral("Exif(..jpg/.jpeg)") };
    return { QStringLiteral("JPEG(..jpg/.jpeg)"), QStringLiteral("BMP(.bmp)"),
        QStringLiteral("HEIF(.heic/.heif/.avif)"), QStringLiteral("WebP(.webp)"), QStringLiteral("PNG(.png)"),
        QStringLiteral("TIFF(.tif/.tiff)"), QStringLiteral("Exif(BMP以外)") };
}

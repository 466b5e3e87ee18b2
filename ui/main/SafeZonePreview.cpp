/*
 * Computes a 4:3 area covering a given percentage of a 2400 x 1800 twip picture and centres it.
 * The preview shows a sample image stretched to that area inside a fixed 160 x 120 pixel box.
 */
#include "ui/main/SafeZonePreview.h"

#include "common/Rounding.h"

#include <QLabel>
#include <QPixmap>
#include <cmath>

QSize safeZoneSize(int percent)
{
    const double r = 2400.0 / 1800.0;
    const double a = 2400.0 * 1800.0 * percent / 100.0;
    // Height comes from the area and the aspect, width from the height: 50% gives h 1273 and w
    // 1697. Above 100%, both sides are capped at the full size.
    int h = roundHalfEven(std::sqrt(a / r));
    int w = roundHalfEven(h * r);
    return QSize(qMin(w, 2400), qMin(h, 1800));
}

QRect safeZoneRect(int percent, QSize boxTwips)
{
    const QSize s = safeZoneSize(percent);
    // Centred by integer halving and never above or left of the box: 1697 x 1273 in 2400 x 1800
    // sits at (351, 263).
    const int top = qMax(0, roundHalfEven(boxTwips.height() - s.height()) / 2);
    const int left = qMax(0, roundHalfEven(boxTwips.width() - s.width()) / 2);
    return QRect(QPoint(left, top), s);
}

SafeZonePreview::SafeZonePreview(QWidget* parent)
    : QWidget(parent)
    , m_img(new QLabel(this))
{
    setObjectName(QStringLiteral("pictSafeZone"));
    setFixedSize(2400 / kTwipsPerPixel, 1800 / kTwipsPerPixel);
    setAutoFillBackground(true);
    m_img->setObjectName(QStringLiteral("imgSafeZone"));
    m_img->setScaledContents(true);
    m_img->setPixmap(QPixmap(QStringLiteral(":/images/SafeZoneSample.jpg")));
}

void SafeZonePreview::showPercent(int percent)
{
    // m_photo stays in twips and the label gets it in pixels: (351, 263, 1697, 1273) becomes (23,
    // 18, 113, 85).
    m_photo = safeZoneRect(percent, QSize(width() * kTwipsPerPixel, height() * kTwipsPerPixel));
    const auto px = [](int twips) { return roundHalfEven(twips / double(kTwipsPerPixel)); };
    m_img->setGeometry(px(m_photo.left()), px(m_photo.top()), px(m_photo.width()), px(m_photo.height()));
}

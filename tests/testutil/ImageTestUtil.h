#pragma once
// Pixel helpers shared by the engine's picture tests.
#include <QColor>
#include <QImage>
#include <QString>
#include <cstdlib>

namespace testutil
{

// True when every channel of the pixel at (x, y) is within tolerance of c.
inline bool pixelNear(const QImage& image, int x, int y, const QColor& c, int tolerance = 0)
{
    const QColor p = image.pixelColor(x, y);
    return std::abs(p.red() - c.red()) <= tolerance && std::abs(p.green() - c.green()) <= tolerance
        && std::abs(p.blue() - c.blue()) <= tolerance;
}

inline QString describePixel(const QImage& image, int x, int y)
{
    const QColor p = image.pixelColor(x, y);
    return QStringLiteral("(%1,%2) = rgb(%3,%4,%5)").arg(x).arg(y).arg(p.red()).arg(p.green()).arg(p.blue());
}

// The four quadrant colours of quadrantImage: top-left, top-right, bottom-left, bottom-right.
inline const QColor kQuadrant[4]
    = { QColor(220, 30, 30), QColor(30, 200, 40), QColor(40, 50, 210), QColor(230, 220, 20) };

// A w x h RGB888 picture whose quadrants are the four kQuadrant colours; the left half is
// w/2 columns wide, the top half h/2 rows high.
inline QImage quadrantImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, kQuadrant[(y < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1)]);
    return image;
}

inline QImage plainImage(int w, int h, const QColor& c)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(c);
    return image;
}

} // namespace testutil

/*
 * Converts window positions between screen pixels and twips kept in an INI file beside the
 * program. The pixel/twip ratio always comes from twipsPerPixel at the caller's logical dpi. The
 * restore overloads read Top and Left through CPrivateProfile, centre any axis stored below 1 twip
 * and round back to whole pixels; the store overloads write through IniStore::writeValues. Both
 * store overloads and restoreSize use one section per window, so Width and Height sit beside Top
 * and Left.
 */
#include "settings/WindowPosition.h"

#include "common/Rounding.h"
#include "platform/IniStore.h"
#include "platform/ProgramFolder.h"
#include "settings/CPrivateProfile.h"

#include <cmath>

namespace
{

// Whole values below 2147483647 in magnitude go through long long, so no exponent or fraction
// appears: 1440.0 gives "1440".
QString formatTwips(double twips)
{
    // General number format: plain digits for a whole number, a decimal point only when needed.
    if (twips == std::floor(twips) && std::fabs(twips) < 2147483647.0)
        return QString::number(static_cast<long long>(twips));
    // Fractional twips, as at 110 dpi where one pixel is 1440/110 twips, keep 15 significant
    // digits.
    return QString::number(twips, 'g', 15);
}

} // namespace

namespace WindowPosition
{

QString filePath()
{
    return programFolder() + QLatin1Char('/') + programBaseName() + QStringLiteral(".ini");
}

int centredTwips(int storedTwips, int screenPx, int windowPx, double logicalDpi)
{
    if (storedTwips >= 1)
        return storedTwips;
    // Example at 96 dpi: screen 1921 and window 800 give 1121 × 15 = 16815 twips, halved by
    // integer division to 8407; a window wider than the screen gives a negative result, clamped to
    // 0.
    const int t = roundHalfEven((screenPx - windowPx) * twipsPerPixel(logicalDpi)) / 2;
    return t < 0 ? 0 : t;
}

double twipsPerPixel(double logicalDpi)
{
    // A dpi of 0, a negative dpi or NaN fails the test and falls back to 15, the 96 dpi ratio; 144
    // dpi gives 10.
    return logicalDpi > 0 ? 1440.0 / logicalDpi : 15.0;
}

QPoint restoredPosition(
    int storedTopTwips, int storedLeftTwips, QSize screenPx, QSize windowPx, double logicalDpi)
{
    // Both axes are worked out in twips and divided back by the same ratio: a centred 8400 twips
    // at 96 dpi lands on pixel 560.
    const double tpp = twipsPerPixel(logicalDpi);
    const int top = centredTwips(storedTopTwips, screenPx.height(), windowPx.height(), logicalDpi);
    const int left = centredTwips(storedLeftTwips, screenPx.width(), windowPx.width(), logicalDpi);
    // The window system places whole pixels.
    return QPoint(roundHalfEven(left / tpp), roundHalfEven(top / tpp));
}

QPoint restore(const QString& section, QSize screenPx, QSize windowPx, double logicalDpi)
{
    return restore(section, QRect(QPoint(0, 0), screenPx), windowPx, logicalDpi);
}

QPoint restore(const QString& section, const QRect& screenPx, QSize windowPx, double logicalDpi)
{
    const CPrivateProfile ini;
    const QString file = filePath();
    const int top = ini.GetValueLong(file, section, QStringLiteral("Top"));
    const int left = ini.GetValueLong(file, section, QStringLiteral("Left"));
    const QPoint p = restoredPosition(top, left, screenPx.size(), windowPx, logicalDpi);
    // Only a centred axis is shifted by the screen's origin. On a screen at x 1920, a centred Left
    // of 8400 twips becomes 560 + 1920 = 2480.
    return QPoint(p.x() + (left >= 1 ? 0 : screenPx.left()), p.y() + (top >= 1 ? 0 : screenPx.top()));
}

bool store(const QString& section, QPoint positionPx, double logicalDpi)
{
    const double tpp = twipsPerPixel(logicalDpi);
    // A stored 0 means "centre" when read back: a window left at the screen's edge is written as
    // 1 twip, which reads back as the same whole pixel 0.
    const auto twips = [tpp](int px) { return px == 0 ? 1.0 : px * tpp; };
    // Top and Left in one replacement of the file, so a failed save keeps the old pair whole.
    return IniStore::writeValues(filePath(),
               { { section, QStringLiteral("Top"), formatTwips(twips(positionPx.y())) },
                   { section, QStringLiteral("Left"), formatTwips(twips(positionPx.x())) } })
        == IniStore::WriteResult::Written;
}

bool store(const QString& section, QPoint positionPx, QSize sizePx, double logicalDpi)
{
    const double tpp = twipsPerPixel(logicalDpi);
    // Returns true only when writeValues reports Written; at 96 dpi an 800×600 window is stored as
    // 12000×9000 twips.
    return IniStore::writeValues(filePath(),
               { { section, QStringLiteral("Top"), formatTwips(positionPx.y() * tpp) },
                   { section, QStringLiteral("Left"), formatTwips(positionPx.x() * tpp) },
                   { section, QStringLiteral("Width"), formatTwips(sizePx.width() * tpp) },
                   { section, QStringLiteral("Height"), formatTwips(sizePx.height() * tpp) } })
        == IniStore::WriteResult::Written;
}

QSize restoreSize(const QString& section, double logicalDpi)
{
    const CPrivateProfile ini;
    const QString file = filePath();
    const int width = ini.GetValueLong(file, section, QStringLiteral("Width"));
    const int height = ini.GetValueLong(file, section, QStringLiteral("Height"));
    // A value below 1 in either key gives an invalid QSize; otherwise 12000 twips at 96 dpi reads
    // back as 800 pixels.
    if (width < 1 || height < 1)
        return QSize();
    const double tpp = twipsPerPixel(logicalDpi);
    return QSize(roundHalfEven(width / tpp), roundHalfEven(height / tpp));
}

} // namespace WindowPosition

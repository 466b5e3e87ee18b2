#pragma once
// Steps the source decoders share: the size limit, the reduction target, flattening alpha over
// the background, 16-bit samples to 8-bit, and the final reduce-then-turn-upright.
#include "DecodedPicture.h"

#include <QSize>
#include <cstdint>

// True when a w x h picture at 4 bytes a pixel fits maxBytes (and both sides are positive).
bool pictureFits(qint64 w, qint64 h, qint64 maxBytes);

// The size, in the stored frame, a decoder should reduce the stored w x h picture to, or an
// invalid size when the caller did not ask for a reduction or it would not make it smaller.
// orientation is the EXIF value (1..8) that will turn the picture upright afterwards.
QSize reductionTarget(const LoadHint& hint, int storedW, int storedH, int orientation);

// 16-bit sample of `bits` significant bits to 8 bits, rounded to nearest.
inline std::uint8_t to8Bit(std::uint32_t v, int bits)
{
    const std::uint32_t max = (std::uint32_t(1) << bits) - 1;
    return std::uint8_t((std::min(v, max) * 255 + max / 2) / max);
}

// Lays a row of ARGB32 pixels (alpha straight, or premultiplied) over the background, in place;
// the result is opaque RGB32. Rounded to nearest.
void flattenRow(QRgb* row, int width, QRgb background, bool premultiplied);

// flattenRow for a picture with a profile: the background is an sRGB colour, so the pixels go
// to sRGB first (convertRgbToSrgb), then over it. Only pictures with transparency pay for the
// conversion at full size. True when the row was converted: the caller then holds sRGB and
// drops the profile. Without a profile (or one that cannot convert), flattenRow.
bool flattenRowToSrgb(QRgb* row, int width, QRgb background, bool premultiplied, const QByteArray& icc);

// Reduces the stored picture to target (when valid) with LanczosReducer, then turns it upright.
QImage finishPicture(QImage stored, QSize target, int orientation);

// Fills `out` from a decode the caller made: pixels, full size from the stored size and the
// orientation, reduction and turning. EXIF and ICC are the caller's.
void finishDecoded(DecodedPicture& out, QImage stored, QSize target, int orientation);

/*
 * Holds helpers the source decoders call in sequence: a size check before allocating, a reduction
 * target worked out in the stored frame, alpha flattened row by row over the background
 * (optionally via sRGB), and a finish that reduces the picture and then turns it upright. A
 * reduction target is always expressed in the stored, not-yet-turned frame, so reduction must come
 * before orientation.
 */
#include "DecodeSteps.h"

#include "IccConverter.h"
#include "LanczosReducer.h"
#include "Orientation.h"

#include <algorithm>
#include <cstdint>

// For example, 8000 x 6000 needs 192,000,000 bytes and passes only when maxBytes is at least that.
bool pictureFits(qint64 w, qint64 h, qint64 maxBytes)
{
    // Each side is bounded first so the product cannot overflow whatever a header claims.
    return w >= 1 && h >= 1 && w <= INT32_MAX && h <= INT32_MAX && w * h * 4 <= maxBytes;
}

// The caller's minimum is stated for the upright picture, so it is transposed back into the stored
// frame. For example, when orientationSwapsAxes holds, stored 4000x3000 becomes upright 3000x4000,
// a need of 300x400 becomes a target of 400x300, and that is what the decoder reduces to.
QSize reductionTarget(const LoadHint& hint, int storedW, int storedH, int orientation)
{
    if (!hint.reduceToMinSize)
        return QSize();
    const bool swap = orientationSwapsAxes(orientation);
    const int uprightW = swap ? storedH : storedW;
    const int uprightH = swap ? storedW : storedH;
    const QSize need
        = hint.minSizeFor ? hint.minSizeFor(uprightW, uprightH) : QSize(hint.minWidth, hint.minHeight);
    const QSize target = swap ? need.transposed() : need;
    // There is never an enlargement or a same-size pass: an empty target, one larger than the
    // stored picture in either side, or one equal to it all mean no reduction.
    if (target.isEmpty() || target.width() > storedW || target.height() > storedH
        || target == QSize(storedW, storedH))
        return QSize();
    return target;
}

void flattenRow(QRgb* row, int width, QRgb background, bool premultiplied)
{
    const int br = qRed(background), bg = qGreen(background), bb = qBlue(background);
    for (int x = 0; x < width; ++x) {
        const QRgb p = row[x];
        const int a = qAlpha(p);
        // Fully opaque pixels are left exactly as they are, since their alpha is already 255.
        if (a == 255) {
            continue;
        }
        const int ia = 255 - a;
        if (premultiplied) {
            // Premultiplied colour already includes alpha, so only the background's share is
            // added. The clamp keeps channels larger than their alpha within 255.
            row[x] = qRgb(std::min(255, qRed(p) + (br * ia + 127) / 255),
                std::min(255, qGreen(p) + (bg * ia + 127) / 255),
                std::min(255, qBlue(p) + (bb * ia + 127) / 255));
        } else {
            // Straight alpha is mixed with round-to-nearest. For example, red 255 at alpha 128
            // over black gives (255*128 + 127) / 255 = 128.
            row[x] = qRgb((qRed(p) * a + br * ia + 127) / 255, (qGreen(p) * a + bg * ia + 127) / 255,
                (qBlue(p) * a + bb * ia + 127) / 255);
        }
    }
}

bool flattenRowToSrgb(QRgb* row, int width, QRgb background, bool premultiplied, const QByteArray& icc)
{
    if (icc.isEmpty()) {
        flattenRow(row, width, background, premultiplied);
        return false;
    }
    // The colour conversion and the later flattenRow call both take straight alpha, so
    // premultiplied pixels are undone first.
    if (premultiplied)
        for (int x = 0; x < width; ++x)
            row[x] = qUnpremultiply(row[x]);
    // A view of the row: the converter works on it in place.
    QImage view(reinterpret_cast<uchar*>(row), width, 1, qsizetype(width) * 4, QImage::Format_ARGB32);
    const bool converted = convertRgbToSrgb(view, icc);
    // The row is flattened whether or not the conversion succeeded. The return value only tells
    // the caller which colour space it now holds.
    flattenRow(row, width, background, false);
    return converted;
}

// A null image passes through unchanged. Orientation 1 needs no turn.
QImage finishPicture(QImage stored, QSize target, int orientation)
{
    if (stored.isNull())
        return stored;
    if (target.isValid() && !target.isEmpty())
        stored = lanczosScaleDown(stored, target.width(), target.height());
    if (orientation != 1)
        stored = applyExifOrientation(stored, orientation);
    return stored;
}

void finishDecoded(DecodedPicture& out, QImage stored, QSize target, int orientation)
{
    const bool swap = orientationSwapsAxes(orientation);
    // The full size is taken from the stored picture before any reduction and swapped into the
    // upright frame.
    out.fullWidth = swap ? stored.height() : stored.width();
    out.fullHeight = swap ? stored.width() : stored.height();
    out.pixels = finishPicture(std::move(stored), target, orientation);
}

/*
 * Turns a photo into an exact W x H picture in two stages. computeResizeGeometry works out, in
 * plain arithmetic, the scaled size, an optional crop and the position. resizeResolved then
 * applies them with the kit: it creates a background canvas, scales the photo, crops it when
 * trimming and layers it at (x, y). resizeSettingsForPhoto first turns a long-side or short-side
 * setting into a box of the photo's own shape.
 */
#include "engine/basPictureResize.h"

#include "engine/ScopedImage.h"
#include "engine/kit/FailureReason.h"

#include <QCoreApplication>
#include <climits>
#include <cmath>

namespace
{

// Halves to even, refusing what no 32-bit integer can hold (NaN included), so a degenerate
// ratio fails instead of casting garbage.
bool roundTo32(double v, int& out)
{
    // isfinite rejects NaN and infinities, such as the result of dividing by zero.
    if (!std::isfinite(v))
        return false;
    // Under the default rounding mode nearbyint rounds halves to even, so 2.5 becomes 2 and 3.5
    // becomes 4.
    const double r = std::nearbyint(v);
    if (r < double(INT_MIN) || r > double(INT_MAX))
        return false;
    out = static_cast<int>(r);
    return true;
}

bool areaFits32(int w, int h)
{
    // The product is taken in 64 bits. For example, 50000 x 50000 is 2.5e9, which exceeds INT_MAX
    // and returns false instead of wrapping.
    return qint64(w) * qint64(h) <= qint64(INT_MAX);
}

bool isByte(int v)
{
    return v >= 0 && v <= 255;
}

} // namespace

ResizeGeometry computeResizeGeometry(
    int sw, int sh, int W, int H, bool safeZone, int percent, bool keep, bool trim, bool noEnlarge)
{
    ResizeGeometry g;
    // Checking the area here is what keeps W * H from overflowing when area is computed below.
    if (sw <= 0 || sh <= 0 || W <= 0 || H <= 0 || !areaFits32(W, H))
        return g;

    // Safe rectangle: the output's aspect ratio with about percent % of its area.
    const double ratio = double(W) / double(H);
    const int area = W * H;
    int safeW = W;
    int safeH = H;
    if (safeZone) {
        if (percent <= 0)
            return g;
        // For 640 x 480 at 75%, the area is 307200 and the ratio is 1.333. 230400 / 1.333 is
        // 172800, whose square root 415.69 rounds to safeH 416, and 416 x 1.333 = 554.67 rounds to
        // safeW 555.
        if (!roundTo32(std::sqrt(double(percent) * double(area) / 100.0 / ratio), safeH)
            || !roundTo32(double(safeH) * ratio, safeW))
            return g;
    }

    double sx, sy;
    if (safeZone) {
        // Each axis gets its own factor, mapping the source onto the target rectangle (the safe
        // rectangle or the whole canvas).
        sx = double(safeW) / double(sw);
        sy = double(safeH) / double(sh);
    } else {
        sx = double(W) / double(sw);
        sy = double(H) / double(sh);
    }
    int tW = 0, tH = 0;
    // tW and tH come back to the target rectangle's size, give or take rounding. Keep mode
    // compares the scaled picture against them.
    if (!roundTo32(double(sw) * sx, tW) || !roundTo32(double(sh) * sy, tH))
        return g;
    g.targetW = tW;
    g.targetH = tH;

    if (!keep) {
        // In stretch mode both axes are scaled independently and the result is centred. With
        // noEnlarge, each axis is capped at the source size.
        g.scaledW = noEnlarge ? qMin(tW, sw) : tW;
        g.scaledH = noEnlarge ? qMin(tH, sh) : tH;
        g.x = (W - g.scaledW) / 2;
        g.y = (H - g.scaledH) / 2;
    } else {
        // Fit takes the smaller factor so the whole photo shows, and trim takes the larger so it
        // covers. A 3000 x 3000 photo in 640 x 480 has sx = 0.213 and sy = 0.16. Fit gives 480 x
        // 480 at x = 80. Trim gives 640 x 640, cropped to rows 80..559 and placed at (0, 0).
        double s = trim ? (sx > sy ? sx : sy) : (sx < sy ? sx : sy);
        if (noEnlarge && s > 1.0)
            s = 1.0;
        if (!roundTo32(double(sw) * s, g.scaledW) || !roundTo32(double(sh) * s, g.scaledH))
            return g;
        // A sliver (1 x 5000 fitted into 640 x 480) keeps one pixel of its narrow side: a thin
        // line on the background, not a failure.
        g.scaledW = qMax(1, g.scaledW);
        g.scaledH = qMax(1, g.scaledH);
        if (trim) {
            // Unscaled, a small photo may not cover the target; only what overhangs is cut.
            const int cutW = noEnlarge ? qMin(tW, g.scaledW) : tW;
            const int cutH = noEnlarge ? qMin(tH, g.scaledH) : tH;
            g.crop = true;
            g.cropRect.left = qMax(0, (g.scaledW - cutW) / 2);
            g.cropRect.top = qMax(0, (g.scaledH - cutH) / 2);
            g.cropRect.right = g.cropRect.left + cutW - 1;
            g.cropRect.bottom = g.cropRect.top + cutH - 1;
            // The cut part, not the scaled picture, is what gets centred on the canvas.
            g.x = (W - cutW) / 2;
            g.y = (H - cutH) / 2;
        } else {
            g.x = (W - g.scaledW) / 2;
            g.y = (H - g.scaledH) / 2;
        }
    }

    // A zero-sized or unaddressable intermediate would only fail later in the kit.
    if (tW <= 0 || tH <= 0 || g.scaledW <= 0 || g.scaledH <= 0 || !areaFits32(g.scaledW, g.scaledH))
        return g;
    g.ok = true;
    return g;
}

ResizeSettings resizeSettingsForPhoto(const ResizeSettings& s, int sw, int sh)
{
    if (s.sizeMode == SizeMode::Box)
        return s;
    ResizeSettings r = s;
    r.sizeMode = SizeMode::Box;
    // Every side-mode result goes through stretch mode with no safe-zone change of its own. Only W
    // and H are derived.
    r.keep = false; // the box has the photo's shape; stretching avoids a one-pixel bar from rounding
    r.trim = false;
    // Zero W and H make computeResizeGeometry fail, so bad side settings end up reported as a
    // failed fit.
    r.W = r.H = 0;
    if (sw <= 0 || sh <= 0 || s.side <= 0)
        return r;
    // LongSide names the width for landscape or square photos, and ShortSide names it for portrait
    // or square ones.
    const bool widthNamed = s.sizeMode == SizeMode::LongSide ? sw >= sh : sw <= sh;
    const int named = widthNamed ? sw : sh;
    const int length = s.noEnlarge && s.side > named ? named : s.side;
    // Multiplied before dividing: 3000 x 1001 / 2000 is exactly 1501.5, which x 0.5005 is not.
    int w = length, h = length;
    // A 3000 x 2000 photo with LongSide 1000 names the width. Its height is 2000 x 1000 / 3000 =
    // 666.67, which rounds to 667, giving 1000 x 667.
    if (!(widthNamed ? roundTo32(double(sh) * length / named, h) : roundTo32(double(sw) * length / named, w)))
        return r;
    r.W = qMax(1, w);
    r.H = qMax(1, h);
    // A box whose area does not fit in 32 bits is turned back into 0 x 0 so the resize fails
    // instead of overflowing.
    if (!areaFits32(r.W, r.H))
        r.W = r.H = 0;
    return r;
}

namespace
{

ImageHandle resizeResolved(ImageKit& kit, ImageHandle source, int W, int H, bool safeZone, int percent,
    bool interpolate, int red, int green, int blue, bool keep, bool trim, bool noEnlarge)
{
    // The checks run in order: the handle, the kit's size query, the colour, then the geometry.
    // Each check after the size query leaves its own translated reason.
    if (source == 0) {
        setFailureReason(QCoreApplication::translate("basPictureResize", "画像がありません"));
        return 0;
    }
    ImageInfo info;
    if (!kit.IKGetImageType(source, info))
        return 0;
    if (!isByte(red) || !isByte(green) || !isByte(blue)) {
        setFailureReason(
            QCoreApplication::translate("basPictureResize", "背景色が 0〜255 の外です (%1, %2, %3)")
                .arg(red)
                .arg(green)
                .arg(blue));
        return 0;
    }
    const ResizeGeometry g = computeResizeGeometry(
        info.photo.width, info.photo.height, W, H, safeZone, percent, keep, trim, noEnlarge);
    if (!g.ok) {
        setFailureReason(
            QCoreApplication::translate("basPictureResize", "%1×%2 の画像を %3×%4 に合わせられません")
                .arg(info.photo.width)
                .arg(info.photo.height)
                .arg(W)
                .arg(H));
        return 0;
    }

    // The canvas is filled with the background colour and holds the margins that fit and the safe
    // zone leave.
    ScopedImage canvas(kit, kit.IKCreateImage(W, H, red, green, blue));
    if (!canvas)
        return 0;
    ScopedImage scaled(kit, kit.IKResize(source, g.scaledW, g.scaledH, interpolate));
    if (!scaled)
        return 0;
    // cropped holds handle 0 unless trimming, and releasing 0 is what ScopedImage does for an
    // empty holder.
    ScopedImage cropped(kit);
    if (g.crop) {
        cropped.reset(kit.IKCutRectImage(scaled.get(), g.cropRect));
        if (!cropped)
            return 0;
    }
    const ImageHandle picture = g.crop ? cropped.get() : scaled.get();
    // An opacity of 255 with no key colour pastes the picture opaquely at (x, y). The returned
    // image is new, and canvas, scaled and cropped are all released afterwards.
    return kit.IKLayer(canvas.get(), picture, 255, false, 0, 0, 0, g.x, g.y);
}

} // namespace

ImageHandle ResizePicture(ImageKit& kit, ImageHandle source, int W, int H, bool safeZone, int percent,
    bool interpolate, int red, int green, int blue, bool keep, bool trim)
{
    // The fixed-size overload never applies noEnlarge.
    return resizeResolved(
        kit, source, W, H, safeZone, percent, interpolate, red, green, blue, keep, trim, false);
}

ImageHandle ResizePicture(ImageKit& kit, ImageHandle source, const ResizeSettings& settings)
{
    ResizeSettings s = settings;
    if (s.sizeMode != SizeMode::Box) {
        ImageInfo info;
        // Side modes are resolved only when the source's size can be read. Otherwise the settings
        // pass through unchanged, and resizeResolved reports the missing handle or fails on the
        // same size query.
        if (source != 0 && kit.IKGetImageType(source, info))
            s = resizeSettingsForPhoto(settings, info.photo.width, info.photo.height);
    }
    return resizeResolved(kit, source, s.W, s.H, s.safeZone, s.percent, s.interpolate, s.red, s.green, s.blue,
        s.keep, s.trim, s.noEnlarge);
}

#pragma once
// Resize, trim and letterbox: turns a photo into a picture of exactly W x H pixels.
// The geometry is a pure function of the sizes (computeResizeGeometry); ResizePicture applies
// it with the kit. All sizes and positions are pixels.
#include "engine/kit/ImageKit.h"

// Where the photo goes on the W x H canvas.
struct ResizeGeometry {
    bool ok = false; // false: no picture can be made (zero size, overflow, bad percent)
    int scaledW = 0; // size the source is scaled to
    int scaledH = 0;
    bool crop = false; // trim mode: the scaled picture is cut to cropRect
    CropRect cropRect; // inclusive, inside the scaled picture
    int x = 0; // top-left of the scaled (or cropped) picture on the canvas
    int y = 0;
    int targetW = 0; // the rectangle the photo must occupy: W x H or the safe rectangle
    int targetH = 0;
};

// sw x sh: the upright source size; W x H: the output size; percent: safe-zone share of the
// output area (callers clamp it to 50..100; only used when safeZone). keep: keep the aspect
// ratio; trim: with keep, fill and cut instead of fit. Double precision, halves to even.
// noEnlarge: no scale factor above 1; the canvas stays W x H, so a small photo sits unscaled in
// the middle (fit and stretch) or is cut only where it overhangs the target (trim).
ResizeGeometry computeResizeGeometry(
    int sw, int sh, int W, int H, bool safeZone, int percent, bool keep, bool trim, bool noEnlarge = false);

// How the output size is chosen.
enum class SizeMode {
    Box = 0, // W x H, with keep/trim/safe zone as set
    LongSide = 1, // the photo's longer side becomes `side`, the other follows its ratio
    ShortSide = 2, // the photo's shorter side becomes `side`
};

// The settings a resize needs, as the run reads them once.
struct ResizeSettings {
    int W = 0;
    int H = 0;
    bool safeZone = false;
    int percent = 100;
    bool interpolate = true;
    int red = 255; // background colour, 0..255 each
    int green = 255;
    int blue = 255;
    bool keep = true;
    bool trim = true;
    SizeMode sizeMode = SizeMode::Box;
    int side = 0; // for LongSide and ShortSide
    bool noEnlarge = false;
};

// The settings for one sw x sh photo: a Box mode returns s as it is; a side mode returns the
// box of the photo's own shape (the named side exactly `side`, the other rounded, at least 1)
// in stretch mode, so the picture fills it. With noEnlarge a photo already within the side
// keeps its own size: it is only re-encoded. W = H = 0 when the box cannot be computed.
ResizeSettings resizeSettingsForPhoto(const ResizeSettings& s, int sw, int sh);

// New 24-bit W x H picture of source on a canvas of (red, green, blue); 0 on any failure
// (bad handle, zero size, colour outside 0..255, overflow, a kit call failing). The source is
// neither changed nor released; every intermediate image is released on every path.
ImageHandle ResizePicture(ImageKit& kit, ImageHandle source, int W, int H, bool safeZone, int percent,
    bool interpolate, int red, int green, int blue, bool keep, bool trim);
// Side modes are resolved for the source first (resizeSettingsForPhoto).
ImageHandle ResizePicture(ImageKit& kit, ImageHandle source, const ResizeSettings& s);

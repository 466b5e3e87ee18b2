/*
 * Frames a photo at the output size. The photo is resized with the run's settings, the frame
 * bitmap is loaded and stretched to fit.W x fit.H, and the two are layered. ScopedImage frees each
 * intermediate on every return.
 */
#include "engine/basPictureGousei1.h"

#include "engine/FrameFile.h"
#include "engine/ScopedImage.h"

ImageHandle ComposeWithFrame(ImageKit& kit, ImageHandle photo, const QString& framePath, int opacity,
    bool useKeyColor, int red, int green, int blue, const ResizeSettings& fit)
{
    if (photo == 0)
        return 0;
    ScopedImage photoPicture(kit, ResizePicture(kit, photo, fit));
    if (!photoPicture)
        return 0;
    ScopedImage frameImage(kit, LoadFrameBitmap(kit, framePath));
    if (!frameImage)
        return 0;
    // The frame is stretched to the output with no interpolation and no safe zone.
    ScopedImage framePicture(
        kit, ResizePicture(kit, frameImage.get(), fit.W, fit.H, false, 100, false, 0, 0, 0, false, false));
    if (!framePicture)
        return 0;
    // IKLayer makes a new image from the two intermediates, and those are released when their
    // ScopedImages leave scope after this call.
    return kit.IKLayer(photoPicture.get(), framePicture.get(), opacity, useKeyColor, red, green, blue, 0, 0);
}

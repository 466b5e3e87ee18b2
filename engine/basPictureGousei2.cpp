/*
 * Frames a photo at the frame's own size. The frame is loaded first because its width and height
 * replace fit's W and H. The photo is then resized to that size and the frame is layered over it
 * unscaled. ScopedImage frees the intermediates on every path.
 */
#include "engine/basPictureGousei2.h"

#include "engine/FrameFile.h"
#include "engine/ScopedImage.h"

ImageHandle ComposeOnFrameSize(ImageKit& kit, ImageHandle photo, const QString& framePath, int opacity,
    bool useKeyColor, int red, int green, int blue, const ResizeSettings& fit)
{
    if (photo == 0)
        return 0;
    ScopedImage frameImage(kit, LoadFrameBitmap(kit, framePath));
    if (!frameImage)
        return 0;
    ImageInfo frame;
    // The frame's size is read from the kit, so a frame the kit cannot describe ends the
    // compositing with 0.
    if (!kit.IKGetImageType(frameImage.get(), frame))
        return 0;
    // Only W and H change. Every other setting in fit, such as keep, trim, the safe zone and the
    // background colour, carries over.
    ResizeSettings onFrame = fit;
    onFrame.W = frame.photo.width;
    onFrame.H = frame.photo.height;
    ScopedImage photoPicture(kit, ResizePicture(kit, photo, onFrame));
    if (!photoPicture)
        return 0;
    return kit.IKLayer(photoPicture.get(), frameImage.get(), opacity, useKeyColor, red, green, blue, 0, 0);
}

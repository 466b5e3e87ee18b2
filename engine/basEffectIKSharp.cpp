/*
 * Sharpens a finished picture through the kit, and keeps the original when the kit returns no
 * image.
 */
#include "engine/basEffectIKSharp.h"

ImageHandle SharpenPicture(ImageKit& kit, ImageHandle image, int level)
{
    if (image == 0)
        return 0;
    const ImageHandle sharpened = kit.IKSharp(image, level);
    if (sharpened == 0)
        return image;
    FreeImage(kit, image);
    return sharpened;
}

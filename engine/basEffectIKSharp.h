#pragma once
// Contour emphasis of a finished picture.
#include "engine/kit/ImageKit.h"

// Takes ownership of image. Returns the sharpened picture (image is then released) or, when
// sharpening fails (level outside 0..255, kit failure), image itself unchanged, so the picture
// is never lost; the failure reason then says why. level: the user's strength 0..100. 0 for image 0.
ImageHandle SharpenPicture(ImageKit& kit, ImageHandle image, int level);

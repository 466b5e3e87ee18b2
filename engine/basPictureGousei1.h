#pragma once
// Frame compositing at the output size: the photo is resized to W x H as without a frame, and
// the frame bitmap is stretched (nearest neighbour, so its key colour stays exact) over it.
#include "engine/basPictureResize.h"

#include <QString>

// photo: decoded source (not released). opacity: 0..255 weight of the frame's visible pixels.
// Frame pixels equal to (red, green, blue) are not drawn when useKeyColor. Uses fit.W x fit.H.
// Returns a new image, or 0 (missing frame, bad opacity or colour, any kit failure) with the
// reason left as failureReason() (a frame's names its file); every intermediate is released on
// every path.
ImageHandle ComposeWithFrame(ImageKit& kit, ImageHandle photo, const QString& framePath, int opacity,
    bool useKeyColor, int red, int green, int blue, const ResizeSettings& fit);

#pragma once
// Frame compositing at the frame's size: the output takes the frame bitmap's own size and the
// photo is fitted into it; the frame is laid over it unscaled.
#include "engine/basPictureResize.h"

#include <QString>

// As ComposeWithFrame, but fit.W and fit.H play no part: the frame's width and height do.
ImageHandle ComposeOnFrameSize(ImageKit& kit, ImageHandle photo, const QString& framePath, int opacity,
    bool useKeyColor, int red, int green, int blue, const ResizeSettings& fit);

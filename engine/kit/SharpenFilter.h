#pragma once
#include <QImage>

// Unsharp mask of an RGB32 image with a 3x3 binomial blur: out = in + amount * (in - blur),
// amount = level / 50 (level 0 leaves the picture unchanged, 100 doubles local contrast at
// one-pixel detail without wide halos). Values are clamped to 0..255.
QImage sharpenImage(const QImage& rgb32, int level);

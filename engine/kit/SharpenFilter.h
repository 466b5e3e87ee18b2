#pragma once
#include <QImage>

// Unsharp mask of an RGB32 image with a 3x3 binomial blur: out = in + amount * (in - blur),
// amount = 1.2 * sqrt(level / 100). Level 0 leaves the picture unchanged; values are clamped
// to 0..255.
QImage sharpenImage(const QImage& rgb32, int level);

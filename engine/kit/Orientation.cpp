#include "Orientation.h"

#include <QTransform>

QImage applyExifOrientation(const QImage& stored, int orientation)
{
    // Qt rotates by multiples of 90 degrees with its memrotate fast path, no resampling.
    const auto rotated = [&](int degrees) { return stored.transformed(QTransform().rotate(degrees)); };
    switch (orientation) {
    case 2:
        return stored.mirrored(true, false);
    case 3:
        return stored.mirrored(true, true);
    case 4:
        return stored.mirrored(false, true);
    case 5:
        return rotated(90).mirrored(true, false); // transpose
    case 6:
        return rotated(90);
    case 7:
        return rotated(90).mirrored(false, true); // transverse
    case 8:
        return rotated(270);
    default:
        return stored;
    }
}

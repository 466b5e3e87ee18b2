#pragma once
#include <QImage>

// The picture turned upright for an EXIF Orientation value (1..8, as stored in IFD0).
// Values outside 2..8 return the image unchanged.
QImage applyExifOrientation(const QImage& stored, int orientation);

// True when the orientation swaps width and height (5..8).
inline bool orientationSwapsAxes(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

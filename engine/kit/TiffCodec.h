#pragma once
#include <QByteArray>
#include <QImage>

// TIFF bytes of an RGB32 image as 8-bit RGB, uncompressed (compression 0 or 1) or LZW (5 or 6,
// the latter being the value callers pass). Empty on failure or an unknown compression.
QByteArray encodeTiff(const QImage& rgb32, int compression);

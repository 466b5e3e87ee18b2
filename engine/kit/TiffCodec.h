#pragma once
#include "OutputMetadata.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// TIFF bytes of an RGB32 image as 8-bit RGB, uncompressed (compression 0 or 1) or LZW (5 or 6,
// the latter being the value callers pass), with meta's EXIF (IFD0 text tags and the Exif IFD)
// and sRGB profile. Empty on failure or an unknown compression.
QByteArray encodeTiff(
    const QImage& rgb32, int compression, const OutputMetadata& meta = {}, QString* reason = nullptr);

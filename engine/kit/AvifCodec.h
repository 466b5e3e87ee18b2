#pragma once
#include "OutputMetadata.h"

#include <QByteArray>
#include <QImage>

// AVIF bytes of an RGB32 image through libheif's AV1 encoder (libaom): quality 0..100 and
// speed 0 (slowest, smallest) ..9 (fastest), both clamped; chroma 4:4:4 when downSampCode is 2,
// else 4:2:0 (4:2:2 needs AV1's professional profile, which few decoders have). The colour is
// always described as sRGB (nclx); meta's EXIF becomes the Exif item. Empty on failure, the
// reason in *error when given.
QByteArray encodeAvif(const QImage& rgb32, int quality, int speed, int downSampCode,
    const OutputMetadata& meta = {}, QString* error = nullptr);

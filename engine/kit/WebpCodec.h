#pragma once
#include "OutputMetadata.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// WebP bytes of an RGB32 image with libwebp: lossy at quality 0..100 (clamped), or lossless,
// which keeps every pixel exactly. Effort is libwebp's default (method 4). meta's EXIF and sRGB
// tag become EXIF and ICCP chunks. Empty on failure, with the cause in `error` when libwebp or
// its size limit (16383 pixels a side) gave one.
QByteArray encodeWebp(const QImage& rgb32, int quality, bool lossless, const OutputMetadata& meta = {},
    QString* error = nullptr);

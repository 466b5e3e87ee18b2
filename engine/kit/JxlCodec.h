#pragma once
// JPEG XL with libjxl, in and out: the bare codestream and the container, EXIF from its Exif
// box, colour to sRGB, the first frame of an animation; encoding from pixels (lossy at a
// quality, or lossless) and the lossless recompression of a JPEG file, which keeps the JPEG's
// own coefficients so libjxl can give the identical JPEG back.
#include "DecodedPicture.h"
#include "OutputMetadata.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// From the first bytes: the bare codestream (FF 0A) or the container's "JXL " signature box.
bool looksLikeJxl(const QByteArray& head);

// Upright pixels (libjxl applies the codestream's orientation, which takes precedence over the
// Exif box's), alpha over request.background. When the caller asks for 1/8 of the size or
// less, a lossy picture is taken from its 1:8 DC pass, which skips most of the decoding.
DecodedPicture decodeJxlFile(const QString& path, const DecodeRequest& request);

struct JxlEncodeOptions {
    int quality = 90; // 0..100 (clamped), mapped to libjxl's distance (jxlDistanceForQuality)
    int effort = 7; // 1 (fastest) .. 9 (smallest), clamped
    bool lossless = false; // every pixel kept; quality ignored
};

// libjxl's Butteraugli distance for a 0..100 quality, the mapping newer libjxl publishes as
// JxlEncoderDistanceFromQuality (0.7 lacks it):
//   q >= 30: 0.1 + (100 - q) * 0.09      (100 -> 0.1, 90 -> 1.0, the default of cjxl, 30 -> 6.4)
//   q <  30: 53/3000 q^2 - 23/20 q + 25   (continuous at 30, 0 -> 25, libjxl's largest distance)
// 100 is not lossless: that is JxlEncodeOptions::lossless.
float jxlDistanceForQuality(int quality);

// JPEG XL bytes of an RGB32 image, always tagged sRGB; meta's EXIF goes into an Exif box (in
// the container). Empty on failure, the reason in *reason when given.
QByteArray encodeJxl(
    const QImage& rgb32, const JxlEncodeOptions& options, const OutputMetadata& meta, QString* reason);

// The JPEG file recompressed without loss: its DCT coefficients and the data to rebuild the
// file byte for byte (its markers, EXIF and XMP included, which libjxl puts in their boxes).
// Empty on failure (e.g. a JPEG libjxl cannot take, such as arithmetic coding), the reason in
// *reason when given.
QByteArray recompressJpegToJxl(const QByteArray& jpegFileBytes, int effort, QString* reason);

#pragma once
#include "ImageKit.h"
#include "OutputMetadata.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// A decoded JPEG: upright pixels (Format_RGB32), the full upright size of the photo (larger
// than the pixels after a DCT-scaled decode) and the EXIF read from the same pass. Null pixels
// and the reason in error when it failed.
struct DecodedJpeg {
    QImage pixels;
    int fullWidth = 0;
    int fullHeight = 0;
    bool hasExif = false;
    ExifInfo exif;
    QByteArray icc; // the ICC profile of the APP2 chain; empty when none
    QString error;
};

// Decodes with libjpeg; null pixels when the file cannot be read, is not a JPEG, or the pixels
// it would keep (after DCT scaling and averaging for the hint) take more than maxBytes at 4
// bytes a pixel; libjpeg's own buffers are held to maxBytes too. hint is in the upright frame.
DecodedJpeg decodeJpegFile(const QString& path, JpegLoadHint hint, qint64 maxBytes);
// The same for a JPEG held in memory (a camera RAW's embedded preview).
DecodedJpeg decodeJpegBytes(const QByteArray& bytes, JpegLoadHint hint, qint64 maxBytes);

// Reads only the markers of a JPEG file and parses its first EXIF APP1. false when none.
bool readJpegFileExif(const QString& path, ExifInfo& info);

// Encodes an RGB32 image. quality is clamped to 0..100; downSampCode 2 = 4:4:4, 1 = 4:2:2,
// anything else = 4:2:0. meta's EXIF goes into an APP1 segment, its sRGB tag into APP2. Empty
// on failure.
QByteArray encodeJpeg(
    const QImage& rgb32, bool progressive, int quality, int downSampCode, const OutputMetadata& meta = {});

#pragma once
#include "DecodedPicture.h"
#include "OutputMetadata.h"

#include <QByteArray>
#include <QImage>
#include <QString>

bool looksLikeJpeg(const QByteArray& head);

// Decodes with libjpeg: upright pixels, the full upright size of the photo (larger than the
// pixels after a DCT-scaled decode), the EXIF read in the same pass and the ICC profile of the
// APP2 chain (cleared once a CMYK photo went through it: see LoadHint::colourManaged). Null
// pixels when the file cannot be read, is not a JPEG, or the pixels it would keep (after DCT
// scaling and averaging for the hint) take more than request.maxBytes at 4 bytes a pixel;
// libjpeg's own buffers are held to that limit too. The hint is in the upright frame.
DecodedPicture decodeJpegFile(const QString& path, const DecodeRequest& request);
// The same for a JPEG held in memory (a camera RAW's embedded preview).
DecodedPicture decodeJpegBytes(const QByteArray& bytes, const DecodeRequest& request);

// Reads only the markers of a JPEG file and parses its first EXIF APP1. false when none.
bool readJpegFileExif(const QString& path, ExifInfo& info);

// Encodes an RGB32 image. quality is clamped to 0..100; downSampCode 2 = 4:4:4, 1 = 4:2:2,
// anything else = 4:2:0. meta's EXIF goes into an APP1 segment, its sRGB tag into APP2. Empty
// on failure, with libjpeg's words in *reason.
QByteArray encodeJpeg(const QImage& rgb32, bool progressive, int quality, int downSampCode,
    const OutputMetadata& meta = {}, QString* reason = nullptr);

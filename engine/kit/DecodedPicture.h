#pragma once
// What every source decoder hands back, and what it is asked for: one shape for all, so the kit
// treats them as one (colour conversion, EXIF and the logical size work the same for each row
// of the source table, CodecTable.h).
#include "ImageKit.h"

#include <QByteArray>
#include <QImage>
#include <QRgb>

struct DecodedPicture {
    QImage pixels; // upright Format_RGB32, opaque; smaller than the full size after a reduction
    int fullWidth = 0; // the upright size of the whole picture
    int fullHeight = 0;
    bool hasExif = false;
    ExifInfo exif;
    QByteArray icc; // the embedded ICC profile; empty when the picture has none (taken as sRGB)
    QString error; // why it failed (English, for logs and the fuzz harness); empty on success
};

struct DecodeRequest {
    LoadHint hint; // the size the caller will reduce to (see LoadHint), upright
    QRgb background = qRgb(255, 255, 255); // what transparent pixels are laid over
    qint64 maxBytes = ImageKit::kMaxDecodedBytes; // refused above this at 4 bytes a pixel
};

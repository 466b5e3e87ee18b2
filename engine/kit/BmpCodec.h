#pragma once
#include "DecodedPicture.h"

#include <QByteArray>
#include <QImage>
#include <QString>

bool looksLikeBmp(const QByteArray& head);

// Decodes a BMP file with Qt's reader as Format_RGB32, at full size whatever the hint. Null
// pixels, with the reason in error, when unreadable, or when the header's size would take more
// than request.maxBytes at 4 bytes a pixel (checked before reading: a BMP cannot be reduced
// while it is read).
DecodedPicture decodeBmpFile(const QString& path, const DecodeRequest& request);

// 24-bit uncompressed bottom-up BMP (BITMAPINFOHEADER) of an RGB32 image. Empty on failure,
// with why in *reason.
QByteArray encodeBmp24(const QImage& rgb32, QString* reason = nullptr);

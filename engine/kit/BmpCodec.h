#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

// Decodes a BMP file with Qt's reader as Format_RGB32. Null, with the reason in error, when
// unreadable, or when the header's size would take more than maxBytes at 4 bytes a pixel
// (checked before reading: a BMP cannot be reduced while it is read).
QImage decodeBmpFile(const QString& path, qint64 maxBytes, QString& error);

// 24-bit uncompressed bottom-up BMP (BITMAPINFOHEADER) of an RGB32 image. Empty on failure.
QByteArray encodeBmp24(const QImage& rgb32);

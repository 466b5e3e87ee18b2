#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

// 8-bit palette copy (Format_Indexed8, at most 256 colours) of an RGB32 image, quantised by
// libimagequant with full Floyd-Steinberg dithering. Null on failure.
QImage quantizeTo256(const QImage& rgb32);

// GIF bytes of a Format_Indexed8 image (giflib). Empty for any other format or on failure, with
// the cause in `error` when it is GIF's size limit (65535 pixels a side) or giflib's own.
QByteArray encodeGif(const QImage& indexed8, QString* error = nullptr);

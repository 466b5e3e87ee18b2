#pragma once
#include <QByteArray>
#include <QImage>

// 8-bit palette copy (Format_Indexed8, at most 256 colours) of an RGB32 image, quantised by
// libimagequant with full Floyd-Steinberg dithering. Null on failure.
QImage quantizeTo256(const QImage& rgb32);

// GIF bytes of a Format_Indexed8 image (giflib). Empty for any other format or on failure.
QByteArray encodeGif(const QImage& indexed8);

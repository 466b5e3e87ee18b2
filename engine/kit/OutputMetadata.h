#pragma once
#include <QByteArray>

// What an encoder writes besides the pixels.
struct OutputMetadata {
    QByteArray exif; // "Exif\0\0" + TIFF structure, already true for the picture; empty: none
    bool srgb = false; // tag the pixels as sRGB (an ICC profile, or nclx in AVIF)
};

// The TIFF structure alone, as PNG eXIf, WebP EXIF and a TIFF's own reader take it.
inline QByteArray exifWithoutHeader(const QByteArray& block)
{
    return block.size() > 6 ? block.mid(6) : QByteArray();
}

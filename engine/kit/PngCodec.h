#pragma once
#include "OutputMetadata.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// PNG bytes of an image (RGB32 becomes 8-bit RGB, Indexed8 stays a palette), with meta's EXIF
// as an eXIf chunk and its sRGB tag as an iCCP chunk. Empty on failure.
QByteArray encodePng(const QImage& image, const OutputMetadata& meta = {}, QString* reason = nullptr);

#pragma once
// TIFF sources with libtiff: the first page, any layout libtiff's RGBA reader handles (strips,
// tiles, palette, grey, CMYK, YCbCr, 16-bit), alpha over the background, the Orientation tag,
// the date from IFD0 and the Exif IFD, the ICC profile tag. A reader of its own beside
// TiffCodec (the writer): the two share nothing but the library.
#include "DecodedPicture.h"

#include <QByteArray>
#include <QString>

bool looksLikeTiff(const QByteArray& head);

DecodedPicture decodeTiffFile(const QString& path, const DecodeRequest& request);

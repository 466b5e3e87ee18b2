#pragma once
// PNG sources with libpng: every colour type and depth (palette, grey, 16-bit rounded to
// 8-bit, tRNS and alpha laid over the background), the eXIf chunk for date and orientation,
// the iCCP profile. A reader of its own beside PngCodec (Qt's writer): reading needs libpng's
// control over limits, rounding and chunks that Qt's reader does not give.
#include "DecodedPicture.h"

#include <QByteArray>
#include <QString>

bool looksLikePng(const QByteArray& head);

DecodedPicture decodePngFile(const QString& path, const DecodeRequest& request);

#pragma once
// WebP sources with libwebp: lossy and lossless, scaled while decoding to the size the caller
// will reduce to (libwebp's own area-averaging rescaler), alpha over the background, the
// EXIF and ICCP chunks, and an animation's first frame as its canvas shows it.
#include "DecodedPicture.h"

#include <QByteArray>
#include <QString>

bool looksLikeWebp(const QByteArray& head);

DecodedPicture decodeWebpFile(const QString& path, const DecodeRequest& request);

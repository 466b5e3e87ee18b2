#pragma once
// HEIF sources (HEIC, HEIF, AVIF) with libheif: the primary image, turned upright by the file's
// own irot/imir (its EXIF Orientation is ignored, as HEIF requires: a viewer applying both turns
// the photo twice), more than 8 bits per sample rounded to 8, alpha over the background, the
// Exif item for the date, and the colour as an ICC profile (prof/rICC, or one made from nclx).
#include "DecodedPicture.h"

#include <QByteArray>
#include <QString>

bool looksLikeHeif(const QByteArray& head);

DecodedPicture decodeHeifFile(const QString& path, const DecodeRequest& request);

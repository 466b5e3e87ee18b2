#pragma once
#include "ImageKit.h"

#include <cstddef>

// Parses an APP1 EXIF payload (starting with "Exif\0\0") with libexif. Reads the date
// (Exif IFD DateTimeOriginal, else IFD0 DateTime) and the IFD0 Orientation; the thumbnail's
// IFD1 is never consulted. false when the block is not EXIF or its TIFF header is malformed.
bool parseExifBlock(const unsigned char* data, std::size_t size, ExifInfo& info);

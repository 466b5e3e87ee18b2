#pragma once
// An EXIF block laid out anew, small enough for a reader with a size limit. libexif reads at
// most 64 KB of a block, while a TIFF, PNG, WebP or HEIF source may carry far more (a long user
// comment, a maker note of its own), often with the GPS IFD stored after it.
#include <QByteArray>

// block: "Exif\0\0" + TIFF structure. Returns the same form with IFD0, the Exif, GPS and
// interoperability IFDs only, each value copied whole, at most maxBytes long: the thumbnail
// (IFD1) and the maker note go first (an output keeps neither), then the largest values, one
// at a time, until it fits. Every other value stays. Hand-written because libexif, the reader
// that follows, is the one that cannot see past the limit. The block itself when it cannot be
// read as TIFF.
QByteArray compactExifBlock(const QByteArray& block, int maxBytes);

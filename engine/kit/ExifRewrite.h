#pragma once
// The source's EXIF made true for the picture that is written: libexif loads the block, the
// tags that describe the old pixels go, and it is saved again.
#include <QByteArray>

// What of the source's EXIF an output keeps. The values are what a preset stores.
enum class MetadataPolicy : int {
    None = 0, // nothing (the behaviour before the choice existed)
    WithoutLocation = 1, // everything but the GPS IFD, XMP and IPTC
    All = 2,
};

// The largest block any output takes: what fits in one JPEG APP1 segment.
inline constexpr int kMaxExifBlockBytes = 65533;

// block: "Exif\0\0" + TIFF structure, as ExifInfo keeps it. Returns the same form for a
// width x height upright picture: Orientation 1, PixelX/YDimension set, the thumbnail (IFD1),
// the maker note and the tags about the old pixels (subject area, strips, colour profile)
// removed, and for WithoutLocation the GPS IFD, XMP and IPTC too. What makes it longer than
// kMaxExifBlockBytes is dropped (values over 1 KB); empty when the block is not EXIF, the
// policy is None, or nothing that fits is left.
QByteArray rewriteExif(const QByteArray& block, int width, int height, MetadataPolicy policy);

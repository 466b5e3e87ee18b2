#pragma once
// The sizes a HEIF file declares for its images, read from its boxes before libheif is given
// the file. libheif 1.15 can only limit each side, and it allocates a grid's or an overlay's
// canvas from the size in the item's own data, before anyone can ask for the pixel count: to
// judge a panorama by its pixels, as every other source, each declared size is counted here
// first. Hand-written (bounded, no allocation from what the file says) because libheif 1.15
// does not show hidden items, their properties or a grid's data.
#include <QtGlobal>
#include <cstddef>
#include <optional>

struct HeifDeclaredSize {
    qint64 width = 0, height = 0;
    qint64 pixels() const { return width * height; }
};

// The largest (by pixel count) of every size declared in the first 'meta' box (each 'ispe',
// each 'grid' and 'iovl' output size), or nothing when the boxes cannot be read with
// certainty: the caller then keeps its stricter limit.
std::optional<HeifDeclaredSize> largestDeclaredHeifSize(const uchar* data, std::size_t size);

#pragma once
// The item structure of a HEIF file, read from its boxes: which items there are, where their
// data lies, their properties and references. Two uses: every size the file declares is
// counted before libheif is given the file (libheif 1.15 can only limit each side, and it
// allocates a grid's or an overlay's canvas from the size in the item's own data before anyone
// can ask for the pixel count), and a grid's tiles are found to decode them one by one.
// Hand-written, every offset and length checked against the file, because libheif 1.15 shows
// neither hidden items, their properties, a grid's data nor its tiles.
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct HeifDeclaredSize {
    qint64 width = 0, height = 0; // each at most 32 bits, as the boxes hold them
    quint64 pixels() const { return quint64(width) * quint64(height); }
};

struct HeifSpan {
    std::size_t offset = 0, length = 0; // within the file
};

struct HeifLayout {
    struct Item {
        std::uint32_t id = 0, type = 0;
    };
    struct Property {
        std::uint32_t type = 0;
        HeifSpan box; // the whole box, header included
        HeifSpan body; // after the header
    };
    struct Location {
        std::uint32_t id = 0;
        int method = 0; // 0 in the file, 1 in idat
        std::uint64_t base = 0;
        std::size_t firstExtent = 0, extents = 0;
    };
    struct Extent {
        std::uint64_t offset = 0, length = 0;
    };
    struct Reference {
        std::uint32_t type = 0, from = 0;
        std::vector<std::uint32_t> to;
    };
    struct Association {
        std::uint32_t id = 0;
        std::vector<int> properties; // indices into properties, 0-based
    };
    std::uint32_t primary = 0;
    std::vector<Item> items;
    std::vector<Property> properties;
    std::vector<Location> locations;
    std::vector<Extent> extents;
    std::vector<Reference> references;
    std::vector<Association> associations;
    HeifSpan idat;
    bool hasIdat = false;
    std::size_t fileSize = 0;

    // The item's one entry; null when there is none or more than one.
    const Item* item(std::uint32_t id) const;
    const Location* location(std::uint32_t id) const;
    const Association* association(std::uint32_t id) const;
    const Reference* reference(std::uint32_t type, std::uint32_t from) const;
    // Where the item's data lies, extent by extent; nothing when any part is outside the file.
    std::optional<std::vector<HeifSpan>> dataOf(std::uint32_t id) const;
    std::optional<std::vector<HeifSpan>> spansOf(const Location& location) const;
};

constexpr std::uint32_t heifFourcc(const char (&s)[5])
{
    return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16)
        | (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}

// The first 'meta' box read, or nothing when it cannot be read with certainty (truncated,
// a box twice where libheif would pick one, a size past its parent).
std::optional<HeifLayout> scanHeifLayout(const uchar* data, std::size_t size);

// The largest (by pixel count) of every size declared (each 'ispe', each 'grid' and 'iovl'
// output size), or nothing when one cannot be read with certainty: the caller then keeps its
// stricter limit. `except` leaves out one item's canvas and the sizes associated with it.
std::optional<HeifDeclaredSize> largestDeclaredHeifSize(
    const HeifLayout& layout, const uchar* data, std::uint32_t except = 0);
std::optional<HeifDeclaredSize> largestDeclaredHeifSize(const uchar* data, std::size_t size);

#include "HeifItemScan.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

constexpr std::uint32_t fourcc(const char (&s)[5])
{
    return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16)
        | (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}

// Big-endian reads within [pos, end); every read checks its own bounds.
struct Reader {
    const uchar* data;
    std::size_t pos;
    std::size_t end;

    bool read(int bytes, std::uint64_t& v)
    {
        if (bytes < 0 || bytes > 8 || end - pos < std::size_t(bytes))
            return false;
        v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | data[pos++];
        return true;
    }
    bool skip(std::size_t n)
    {
        if (end - pos < n)
            return false;
        pos += n;
        return true;
    }
};

struct Box {
    std::uint32_t type = 0;
    std::size_t body = 0; // first byte after the header
    std::size_t end = 0;
};

// The box at r.pos, r.pos moved past it.
bool nextBox(Reader& r, Box& box)
{
    const std::size_t start = r.pos;
    std::uint64_t size = 0, type = 0;
    if (!r.read(4, size) || !r.read(4, type))
        return false;
    if (size == 1 && !r.read(8, size))
        return false;
    if (size == 0)
        size = r.end - start;
    if (size < r.pos - start || size > r.end - start)
        return false;
    box.type = std::uint32_t(type);
    box.body = r.pos;
    box.end = start + std::size_t(size);
    r.pos = box.end;
    return true;
}

struct Extent {
    std::uint64_t offset = 0, length = 0;
};
struct Location {
    std::uint32_t id = 0;
    int method = 0;
    std::uint64_t base = 0;
    std::size_t firstExtent = 0, extents = 0;
};

// Sides are at most 32 bits, so the product fits.
void keepLarger(HeifDeclaredSize& largest, std::uint64_t w, std::uint64_t h)
{
    if (w * h > std::uint64_t(largest.pixels()))
        largest = { qint64(w), qint64(h) };
}

} // namespace

std::optional<HeifDeclaredSize> largestDeclaredHeifSize(const uchar* data, std::size_t size)
{
    if (!data)
        return std::nullopt;
    Reader top { data, 0, size };
    Box meta;
    for (;;) {
        if (top.pos >= size || !nextBox(top, meta))
            return std::nullopt;
        if (meta.type == fourcc("meta"))
            break;
    }
    Reader inMeta { data, meta.body, meta.end };
    if (!inMeta.skip(4)) // version and flags
        return std::nullopt;
    Box iinf, iloc, idat, iprp, box;
    while (inMeta.pos < inMeta.end) {
        if (!nextBox(inMeta, box))
            return std::nullopt;
        Box* slot = box.type == fourcc("iinf") ? &iinf
            : box.type == fourcc("iloc")       ? &iloc
            : box.type == fourcc("idat")       ? &idat
            : box.type == fourcc("iprp")       ? &iprp
                                               : nullptr;
        // Two of a kind: which one libheif believes is not ours to guess.
        if (slot && slot->type != 0)
            return std::nullopt;
        if (slot)
            *slot = box;
    }
    HeifDeclaredSize largest;

    // Every 'ispe' in the property container, associated or not.
    if (iprp.type != 0) {
        Reader r { data, iprp.body, iprp.end };
        while (r.pos < r.end) {
            if (!nextBox(r, box))
                return std::nullopt;
            if (box.type != fourcc("ipco"))
                continue;
            Reader p { data, box.body, box.end };
            Box prop;
            while (p.pos < p.end) {
                if (!nextBox(p, prop))
                    return std::nullopt;
                if (prop.type != fourcc("ispe"))
                    continue;
                Reader s { data, prop.body, prop.end };
                std::uint64_t w = 0, h = 0;
                if (!s.skip(4) || !s.read(4, w) || !s.read(4, h))
                    return std::nullopt;
                keepLarger(largest, w, h);
            }
        }
    }

    // The items whose data declares a canvas size.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> canvases; // id, type
    if (iinf.type != 0) {
        Reader r { data, iinf.body, iinf.end };
        std::uint64_t version = 0, count = 0;
        if (!r.read(1, version) || !r.skip(3) || !r.read(version == 0 ? 2 : 4, count))
            return std::nullopt;
        while (r.pos < r.end) {
            if (!nextBox(r, box))
                return std::nullopt;
            if (box.type != fourcc("infe"))
                continue;
            Reader e { data, box.body, box.end };
            std::uint64_t v = 0, id = 0, type = 0;
            if (!e.read(1, v) || !e.skip(3))
                return std::nullopt;
            if (v < 2)
                continue; // no item type: not an image
            if (!e.read(v == 2 ? 2 : 4, id) || !e.skip(2) || !e.read(4, type))
                return std::nullopt;
            if (type == fourcc("grid") || type == fourcc("iovl"))
                canvases.emplace_back(std::uint32_t(id), std::uint32_t(type));
        }
    }
    if (canvases.empty())
        return largest;
    if (iloc.type == 0)
        return std::nullopt;

    std::vector<Location> locations;
    std::vector<Extent> extents;
    {
        Reader r { data, iloc.body, iloc.end };
        std::uint64_t version = 0, sizes = 0, sizes2 = 0, count = 0;
        if (!r.read(1, version) || version > 2 || !r.skip(3) || !r.read(1, sizes) || !r.read(1, sizes2)
            || !r.read(version < 2 ? 2 : 4, count))
            return std::nullopt;
        const int offsetSize = int(sizes >> 4), lengthSize = int(sizes & 15), baseSize = int(sizes2 >> 4);
        const int indexSize = version == 0 ? 0 : int(sizes2 & 15);
        for (int s : { offsetSize, lengthSize, baseSize, indexSize })
            if (s != 0 && s != 4 && s != 8)
                return std::nullopt;
        for (std::uint64_t i = 0; i < count; ++i) {
            Location l;
            std::uint64_t id = 0, method = 0, n = 0, skipped = 0;
            if (!r.read(version < 2 ? 2 : 4, id))
                return std::nullopt;
            if (version > 0 && !r.read(2, method))
                return std::nullopt;
            if (!r.read(2, skipped) || !r.read(baseSize, l.base) || !r.read(2, n))
                return std::nullopt;
            l.id = std::uint32_t(id);
            l.method = int(method & 15);
            l.firstExtent = extents.size();
            l.extents = std::size_t(n);
            for (std::uint64_t k = 0; k < n; ++k) {
                Extent x;
                if (!r.read(indexSize, skipped) || !r.read(offsetSize, x.offset)
                    || !r.read(lengthSize, x.length))
                    return std::nullopt;
                extents.push_back(x);
            }
            locations.push_back(l);
        }
    }

    for (const auto& [id, type] : canvases) {
        bool found = false;
        for (const Location& l : locations) {
            if (l.id != id)
                continue;
            found = true;
            // The first bytes of the item's data, its extents joined as libheif joins them.
            uchar head[16];
            std::size_t have = 0;
            for (std::size_t k = 0; k < l.extents && have < sizeof head; ++k) {
                const Extent& x = extents[l.firstExtent + k];
                std::uint64_t from = 0, limit = 0;
                if (l.method == 0) {
                    from = 0, limit = size;
                } else if (l.method == 1 && idat.type != 0) {
                    from = idat.body, limit = idat.end;
                } else {
                    return std::nullopt;
                }
                if (l.base > limit - from)
                    return std::nullopt;
                from += l.base;
                if (x.offset > limit - from)
                    return std::nullopt;
                from += x.offset;
                const std::uint64_t length = x.length == 0 ? limit - from : x.length;
                if (length > limit - from)
                    return std::nullopt;
                const std::size_t take = std::size_t(std::min<std::uint64_t>(length, sizeof head - have));
                std::copy(data + from, data + from + take, head + have);
                have += take;
            }
            Reader g { head, 0, have };
            std::uint64_t version = 0, flags = 0, w = 0, h = 0;
            if (!g.read(1, version) || !g.read(1, flags))
                return std::nullopt;
            const int field = (flags & 1) ? 4 : 2;
            if (!g.skip(type == fourcc("grid") ? 2 : 8) || !g.read(field, w) || !g.read(field, h))
                return std::nullopt;
            keepLarger(largest, w, h);
        }
        if (!found)
            return std::nullopt;
    }
    return largest;
}

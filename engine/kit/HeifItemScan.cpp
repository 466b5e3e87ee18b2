/*
 * Walks the box tree of a HEIF file held in memory. It finds the first top-level 'meta' box and
 * keeps its one 'pitm', 'iinf', 'iloc', 'idat', 'iprp' and 'iref' child, then parses each into the
 * flat vectors of HeifLayout. Every read goes through Reader, which cannot step past the end of
 * the box it was made for, and nextBox refuses a box whose size leaves its parent, so a malformed
 * layout ends as nullopt rather than a partial result. After parsing, items, locations,
 * associations and references are stable-sorted by id, which the binary-searching lookups need.
 * largestDeclaredHeifSize then reads every 'ispe' property and the header of each 'grid' and
 * 'iovl' item's data to find the largest canvas the file declares.
 */
#include "HeifItemScan.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace
{

// Big-endian reads within [pos, end); every read checks its own bounds.
struct Reader {
    // Shared by every Reader over the same file; pos and end are absolute offsets into it, so a
    // Reader for a child box starts at its body and stops at its end.
    const uchar* data;
    std::size_t pos;
    // pos never passes end: both methods compare against end - pos before advancing, so that
    // subtraction cannot wrap.
    std::size_t end;

    bool read(int bytes, std::uint64_t& v)
    {
        // A width of 0 is accepted and yields v = 0 without moving, which is how iloc fields of
        // size 0 read as zero; more than 8 would shift bits out of the 64-bit value.
        if (bytes < 0 || bytes > 8 || end - pos < std::size_t(bytes))
            return false;
        v = 0;
        // Big-endian accumulation: bytes 01 02 read with bytes = 2 give (0x01 << 8) | 0x02 = 258.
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

// found() treats type 0 as a slot that was never filled, which scanHeifLayout uses to spot a
// second box of one kind.
struct Box {
    std::uint32_t type = 0;
    std::size_t start = 0;
    std::size_t body = 0; // first byte after the header
    std::size_t end = 0;
    bool found() const { return type != 0; }
};

// The box at r.pos, r.pos moved past it.
bool nextBox(Reader& r, Box& box)
{
    // start is kept because the declared size counts the header, which is read before the size can
    // be checked.
    const std::size_t start = r.pos;
    std::uint64_t size = 0, type = 0;
    if (!r.read(4, size) || !r.read(4, type))
        return false;
    // Size 1 means a 64-bit size follows the type, making the header 16 bytes; size 0 (next line)
    // means the box runs to the end of its parent.
    if (size == 1 && !r.read(8, size))
        return false;
    if (size == 0)
        size = r.end - start;
    // Refuses a size smaller than the header already read or reaching past the parent; e.g. size 4
    // after an 8-byte header fails. Both checks keep box.end within [start, r.end].
    if (size < r.pos - start || size > r.end - start)
        return false;
    box.type = std::uint32_t(type);
    box.start = start;
    box.body = r.pos;
    box.end = start + std::size_t(size);
    // The reader jumps past the whole box, so siblings are walked without knowing what the box
    // holds.
    r.pos = box.end;
    return true;
}

// Appends one Item per 'infe' entry of version 2 or later; other child boxes and older entries,
// which carry no item type, are passed over.
bool readItems(const uchar* data, const Box& iinf, HeifLayout& l)
{
    Reader r { data, iinf.body, iinf.end };
    std::uint64_t version = 0, count = 0;
    // The entry count is 16 bits in version 0 and 32 bits otherwise; the loop below walks child
    // boxes to the end of 'iinf' rather than counting them.
    if (!r.read(1, version) || !r.skip(3) || !r.read(version == 0 ? 2 : 4, count))
        return false;
    Box box;
    while (r.pos < r.end) {
        if (!nextBox(r, box))
            return false;
        if (box.type != heifFourcc("infe"))
            continue;
        Reader e { data, box.body, box.end };
        std::uint64_t v = 0, id = 0, type = 0;
        if (!e.read(1, v) || !e.skip(3))
            return false;
        if (v < 2)
            continue; // no item type: not an image
        // Version 2 holds a 16-bit item id and later versions a 32-bit one; the 2 skipped bytes
        // are the protection index, followed by the four-letter item type.
        if (!e.read(v == 2 ? 2 : 4, id) || !e.skip(2) || !e.read(4, type))
            return false;
        l.items.push_back({ std::uint32_t(id), std::uint32_t(type) });
    }
    return true;
}

// Parses 'iloc': each item's construction method and base offset, with its extents appended to
// l.extents and the Location pointing at its run by firstExtent and extents.
bool readLocations(const uchar* data, const Box& iloc, HeifLayout& l)
{
    Reader r { data, iloc.body, iloc.end };
    std::uint64_t version = 0, sizes = 0, sizes2 = 0, count = 0;
    if (!r.read(1, version) || version > 2 || !r.skip(3) || !r.read(1, sizes) || !r.read(1, sizes2)
        || !r.read(version < 2 ? 2 : 4, count))
        return false;
    // The two size bytes pack four nibbles; e.g. 0x44 0x40 gives 4-byte offsets, 4-byte lengths
    // and a 4-byte base. Version 0 has no index field, so its low nibble is ignored.
    const int offsetSize = int(sizes >> 4), lengthSize = int(sizes & 15), baseSize = int(sizes2 >> 4);
    const int indexSize = version == 0 ? 0 : int(sizes2 & 15);
    // Only widths of 0, 4 and 8 bytes are accepted; a 0 width makes Reader::read leave the field
    // at 0.
    for (int s : { offsetSize, lengthSize, baseSize, indexSize })
        if (s != 0 && s != 4 && s != 8)
            return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        HeifLayout::Location loc;
        std::uint64_t id = 0, method = 0, n = 0, skipped = 0;
        if (!r.read(version < 2 ? 2 : 4, id))
            return false;
        // Versions 1 and 2 carry a 16-bit field whose low 4 bits are the construction method;
        // version 0 has none, so method stays 0.
        if (version > 0 && !r.read(2, method))
            return false;
        // skipped receives the data reference index, which is not kept.
        if (!r.read(2, skipped) || !r.read(baseSize, loc.base) || !r.read(2, n))
            return false;
        loc.id = std::uint32_t(id);
        loc.method = int(method & 15);
        // firstExtent is the index the next pushed extent will get, so this item's extents are
        // l.extents[firstExtent, firstExtent + extents).
        loc.firstExtent = l.extents.size();
        loc.extents = std::size_t(n);
        // Extents of no bytes would let a small file list millions of them.
        if (offsetSize + lengthSize + indexSize == 0 && n > 1)
            return false;
        for (std::uint64_t k = 0; k < n; ++k) {
            HeifLayout::Extent x;
            if (!r.read(indexSize, skipped) || !r.read(offsetSize, x.offset) || !r.read(lengthSize, x.length))
                return false;
            l.extents.push_back(x);
        }
        l.locations.push_back(loc);
    }
    return true;
}

// Fills l.properties with every child of 'ipco' in file order, so that a 1-based 'ipma' index
// minus one selects its property; a second 'ipco' or 'ipma' fails the scan.
bool readProperties(const uchar* data, const Box& iprp, HeifLayout& l)
{
    Reader r { data, iprp.body, iprp.end };
    Box box;
    bool seenIpco = false, seenIpma = false;
    while (r.pos < r.end) {
        if (!nextBox(r, box))
            return false;
        if (box.type == heifFourcc("ipco")) {
            if (seenIpco)
                return false;
            seenIpco = true;
            Reader p { data, box.body, box.end };
            Box prop;
            while (p.pos < p.end) {
                if (!nextBox(p, prop))
                    return false;
                l.properties.push_back({ prop.type, { prop.start, prop.end - prop.start },
                    { prop.body, prop.end - prop.body } });
            }
        } else if (box.type == heifFourcc("ipma")) {
            if (seenIpma)
                return false;
            seenIpma = true;
            Reader a { data, box.body, box.end };
            std::uint64_t version = 0, flags = 0, count = 0;
            if (!a.read(1, version) || !a.read(3, flags) || !a.read(4, count))
                return false;
            for (std::uint64_t i = 0; i < count; ++i) {
                std::uint64_t id = 0, n = 0;
                if (!a.read(version < 1 ? 2 : 4, id) || !a.read(1, n))
                    return false;
                HeifLayout::Association as;
                as.id = std::uint32_t(id);
                for (std::uint64_t k = 0; k < n; ++k) {
                    std::uint64_t v = 0;
                    // Flags bit 0 chooses 16-bit entries. The top bit (the essential flag) is
                    // masked off, leaving a 15- or 7-bit index; e.g. 8-bit entry 0x83 is index 3,
                    // stored as 2. Index 0 names no property and is dropped.
                    if (!a.read((flags & 1) ? 2 : 1, v))
                        return false;
                    const int index = int(v & ((flags & 1) ? 0x7FFF : 0x7F));
                    if (index > 0)
                        as.properties.push_back(index - 1);
                }
                l.associations.push_back(std::move(as));
            }
        }
    }
    // Checked only after the loop because 'ipma' may come before 'ipco'; an index past the
    // properties read fails the whole scan instead of pointing outside the vector.
    for (const auto& as : l.associations)
        for (int p : as.properties)
            if (p >= int(l.properties.size()))
                return false;
    return true;
}

// Each child box is one reference: its box type is the reference type, followed by a from id, a
// 16-bit count and that many target ids, all 16-bit in version 0 and 32-bit otherwise.
bool readReferences(const uchar* data, const Box& iref, HeifLayout& l)
{
    Reader r { data, iref.body, iref.end };
    std::uint64_t version = 0;
    if (!r.read(1, version) || !r.skip(3))
        return false;
    const int idSize = version == 0 ? 2 : 4;
    Box box;
    while (r.pos < r.end) {
        if (!nextBox(r, box))
            return false;
        Reader e { data, box.body, box.end };
        std::uint64_t from = 0, n = 0;
        if (!e.read(idSize, from) || !e.read(2, n))
            return false;
        HeifLayout::Reference ref { box.type, std::uint32_t(from), {} };
        for (std::uint64_t k = 0; k < n; ++k) {
            std::uint64_t to = 0;
            if (!e.read(idSize, to))
                return false;
            ref.to.push_back(std::uint32_t(to));
        }
        l.references.push_back(std::move(ref));
    }
    return true;
}

// The one entry of the key in a list sorted by it; null when there is none or more than one.
// Sorted lists: a file of many items and tiles costs a search per tile, not a scan.
template <typename T, typename Key, typename KeyOf>
const T* single(const std::vector<T>& list, Key key, KeyOf keyOf)
{
    // equal_range calls the comparator both ways round (element against key and key against
    // element), so the lambda tells the two apart by argument type.
    const auto range = std::equal_range(list.begin(), list.end(), key, [&](const auto& a, const auto& b) {
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, T>)
            return keyOf(a) < b;
        else
            return a < keyOf(b);
    });
    // With the list sorted by keyOf, a range of exactly one is the answer; e.g. two items with id
    // 7 give a range of two and null.
    return range.second - range.first == 1 ? &*range.first : nullptr;
}

// Ties keep the size found first, since only a strictly larger pixel count replaces it.
void keepLarger(HeifDeclaredSize& largest, std::uint64_t w, std::uint64_t h)
{
    // Sides are at most 32 bits, so the product fits.
    if (w * h > largest.pixels())
        largest = { qint64(w), qint64(h) };
}

} // namespace

const HeifLayout::Item* HeifLayout::item(std::uint32_t id) const
{
    return single(items, id, [](const Item& i) { return i.id; });
}

const HeifLayout::Location* HeifLayout::location(std::uint32_t id) const
{
    return single(locations, id, [](const Location& l) { return l.id; });
}

const HeifLayout::Association* HeifLayout::association(std::uint32_t id) const
{
    return single(associations, id, [](const Association& a) { return a.id; });
}

// References are sorted by the (type, from) pair, so both must match for a hit.
const HeifLayout::Reference* HeifLayout::reference(std::uint32_t type, std::uint32_t from) const
{
    return single(references, std::make_pair(type, from),
        [](const Reference& r) { return std::make_pair(r.type, r.from); });
}

// Null when the id has no location or has several; otherwise spansOf decides.
std::optional<std::vector<HeifSpan>> HeifLayout::dataOf(std::uint32_t id) const
{
    const Location* l = location(id);
    return l ? spansOf(*l) : std::nullopt;
}

std::optional<std::vector<HeifSpan>> HeifLayout::spansOf(const Location& where) const
{
    const Location* l = &where;
    std::vector<HeifSpan> spans;
    for (std::size_t k = 0; k < l->extents; ++k) {
        const Extent& x = extents[l->firstExtent + k];
        std::uint64_t from = 0, limit = 0;
        // Method 0 offsets count from the start of the file and may reach fileSize; method 1
        // offsets count from the start of 'idat' and must stay inside it. Any other method, or
        // method 1 without 'idat', gives nothing.
        if (l->method == 0) {
            limit = fileSize;
        } else if (l->method == 1 && hasIdat) {
            from = idat.offset, limit = idat.offset + idat.length;
        } else {
            return std::nullopt;
        }
        // Each step compares against the room left, limit - from, instead of adding first, so no
        // sum can overflow; e.g. with idat at 100 of length 50, base 10 and offset 30, from goes
        // 100, 110, 140 and any length over 10 is refused.
        if (l->base > limit - from)
            return std::nullopt;
        from += l->base;
        if (x.offset > limit - from)
            return std::nullopt;
        from += x.offset;
        // A length of 0 means the extent runs to the end of its area.
        const std::uint64_t length = x.length == 0 ? limit - from : x.length;
        if (length > limit - from)
            return std::nullopt;
        spans.push_back({ std::size_t(from), std::size_t(length) });
    }
    return spans;
}

std::optional<HeifLayout> scanHeifLayout(const uchar* data, std::size_t size)
{
    if (!data)
        return std::nullopt;
    Reader top { data, 0, size };
    Box meta;
    for (;;) {
        // Top-level boxes are walked until the first 'meta'; running out of data or meeting an
        // unreadable box before it gives nothing.
        if (top.pos >= size || !nextBox(top, meta))
            return std::nullopt;
        if (meta.type == heifFourcc("meta"))
            break;
    }
    Reader inMeta { data, meta.body, meta.end };
    // 'meta' carries 4 bytes of version and flags before its children.
    if (!inMeta.skip(4)) // version and flags
        return std::nullopt;
    Box pitm, iinf, iloc, idat, iprp, iref, box;
    while (inMeta.pos < inMeta.end) {
        if (!nextBox(inMeta, box))
            return std::nullopt;
        // Only these six kinds are kept; any other child box is stepped over.
        Box* slot = box.type == heifFourcc("iinf") ? &iinf
            : box.type == heifFourcc("iloc")       ? &iloc
            : box.type == heifFourcc("idat")       ? &idat
            : box.type == heifFourcc("iprp")       ? &iprp
            : box.type == heifFourcc("iref")       ? &iref
            : box.type == heifFourcc("pitm")       ? &pitm
                                                   : nullptr;
        // Two of a kind: which one libheif believes is not ours to guess.
        if (slot && slot->found())
            return std::nullopt;
        if (slot)
            *slot = box;
    }
    HeifLayout l;
    l.fileSize = size;
    // Without 'pitm', primary stays 0.
    if (pitm.found()) {
        Reader r { data, pitm.body, pitm.end };
        std::uint64_t version = 0, id = 0;
        if (!r.read(1, version) || !r.skip(3) || !r.read(version == 0 ? 2 : 4, id))
            return std::nullopt;
        l.primary = std::uint32_t(id);
    }
    if (idat.found()) {
        // The body span of 'idat' is what method 1 offsets are measured from in spansOf.
        l.idat = { idat.body, idat.end - idat.body };
        l.hasIdat = true;
    }
    // Parsed in this fixed order whatever their order in the file; readProperties checks its
    // indices only against the properties it has just filled.
    if ((iinf.found() && !readItems(data, iinf, l)) || (iloc.found() && !readLocations(data, iloc, l))
        || (iprp.found() && !readProperties(data, iprp, l))
        || (iref.found() && !readReferences(data, iref, l)))
        return std::nullopt;
    // stable_sort keeps entries with the same id in file order; lookups return null for such
    // duplicates, but largestDeclaredHeifSize walks every location of an id.
    std::stable_sort(
        l.items.begin(), l.items.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    std::stable_sort(
        l.locations.begin(), l.locations.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    std::stable_sort(l.associations.begin(), l.associations.end(),
        [](const auto& a, const auto& b) { return a.id < b.id; });
    std::stable_sort(l.references.begin(), l.references.end(), [](const auto& a, const auto& b) {
        return std::make_pair(a.type, a.from) < std::make_pair(b.type, b.from);
    });
    return l;
}

std::optional<HeifDeclaredSize> largestDeclaredHeifSize(
    const HeifLayout& l, const uchar* data, std::uint32_t except)
{
    HeifDeclaredSize largest;
    // Marks every property associated with the excepted item, following each of its associations
    // if it has more than one.
    std::vector<bool> skipped(l.properties.size());
    if (except)
        for (const auto& a : l.associations)
            if (a.id == except)
                for (int p : a.properties)
                    skipped[size_t(p)] = true;
    // Every 'ispe' in the property container, associated or not.
    for (size_t i = 0; i < l.properties.size(); ++i) {
        const HeifLayout::Property& p = l.properties[i];
        // An 'ispe' body holds 4 bytes of version and flags, then 32-bit width and height.
        if (p.type != heifFourcc("ispe") || skipped[i])
            continue;
        Reader s { data, p.body.offset, p.body.offset + p.body.length };
        std::uint64_t w = 0, h = 0;
        if (!s.skip(4) || !s.read(4, w) || !s.read(4, h))
            return std::nullopt;
        keepLarger(largest, w, h);
    }
    // The items whose data declares a canvas size; every entry of the item, as libheif might
    // take any of them.
    for (const auto& item : l.items) {
        if ((item.type != heifFourcc("grid") && item.type != heifFourcc("iovl"))
            || (except && item.id == except))
            continue;
        bool found = false;
        // lower_bound rather than location(): every location of the id is read, because location()
        // gives null when there are several.
        const auto first = std::lower_bound(l.locations.begin(), l.locations.end(), item.id,
            [](const HeifLayout::Location& a, std::uint32_t id) { return a.id < id; });
        for (auto at = first; at != l.locations.end() && at->id == item.id; ++at) {
            const HeifLayout::Location& loc = *at;
            found = true;
            const auto spans = l.spansOf(loc);
            if (!spans)
                return std::nullopt;
            // The first bytes of the item's data, its extents joined as libheif joins them.
            uchar head[16];
            std::size_t have = 0;
            for (const HeifSpan& s : *spans) {
                const std::size_t take = std::min(s.length, sizeof head - have);
                std::copy(data + s.offset, data + s.offset + take, head + have);
                have += take;
            }
            Reader g { head, 0, have };
            std::uint64_t version = 0, flags = 0, w = 0, h = 0;
            if (!g.read(1, version) || !g.read(1, flags))
                return std::nullopt;
            // Flags bit 0 selects 32-bit output width and height, else 16-bit; a 'grid' skips 2
            // bytes before them, an 'iovl' 8.
            const int field = (flags & 1) ? 4 : 2;
            if (!g.skip(item.type == heifFourcc("grid") ? 2 : 8) || !g.read(field, w) || !g.read(field, h))
                return std::nullopt;
            keepLarger(largest, w, h);
        }
        // A 'grid' or 'iovl' item with no location has a canvas size that cannot be read, so
        // nothing is returned.
        if (!found)
            return std::nullopt;
    }
    return largest;
}

// Scans, then measures with no item excepted; an unreadable layout gives nothing.
std::optional<HeifDeclaredSize> largestDeclaredHeifSize(const uchar* data, std::size_t size)
{
    const auto layout = scanHeifLayout(data, size);
    return layout ? largestDeclaredHeifSize(*layout, data) : std::nullopt;
}

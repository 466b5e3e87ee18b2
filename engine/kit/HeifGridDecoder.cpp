/*
 * Decodes a HEIF primary image that is a grid of HEVC tiles, working from a parsed HeifLayout and
 * the file's bytes. plainHeifGrid checks the grid and its tiles and describes them in a HeifGrid;
 * decodeHeifGrid takes that description with the same layout and data. decodeHeifGrid works one
 * row of tiles at a time. Worker threads decode the row's tiles, and the row is then copied into a
 * full-size image or fed line by line to a LanczosReducer. Each tile is wrapped by tileFile as a
 * small standalone HEIF file, decoded by libheif in decodeTile, and turned into RGB32 by
 * heifPlanesToImage.
 */
#include "HeifGridDecoder.h"

#include "CHandle.h"
#include "FailureReason.h"
#include "KitLog.h"
#include "LanczosReducer.h"

#include <QCoreApplication>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <libheif/heif.h>
#include <memory>
#include <system_error>
#include <thread>

// Atomic because decodeTile runs on several threads at once and each successful decode increments
// it.
std::atomic<long> heifGridTilesDecoded { 0 };

namespace
{

std::uint32_t readU32(const uchar* p)
{
    return qFromBigEndian<quint32>(p);
}

// The item's one property of the type; null when it has none, or two.
const HeifLayout::Property* property(
    const HeifLayout& l, const HeifLayout::Association* a, std::uint32_t type)
{
    // Scans every property the item is associated with, so a duplicate of the type is seen however
    // far apart the two are.
    const HeifLayout::Property* found = nullptr;
    for (int i : a->properties) {
        const HeifLayout::Property& p = l.properties[size_t(i)];
        if (p.type != type)
            continue;
        if (found)
            return nullptr;
        found = &p;
    }
    return found;
}

bool onlyThese(
    const HeifLayout& l, const HeifLayout::Association* a, std::initializer_list<std::uint32_t> types)
{
    // True when every associated property's type is in the list, including when the item has no
    // properties at all.
    for (int i : a->properties)
        if (std::find(types.begin(), types.end(), l.properties[size_t(i)].type) == types.end())
            return false;
    return true;
}

bool readIspe(const HeifLayout::Property* p, const uchar* data, int& w, int& h)
{
    // The body needs at least 12 bytes: four skipped bytes at its start, then width at offset 4
    // and height at offset 8, both big-endian.
    if (!p || p->body.length < 12)
        return false;
    const std::uint32_t pw = readU32(data + p->body.offset + 4), ph = readU32(data + p->body.offset + 8);
    // Each side must be 1 to 65535, so a tile's size always fits an int and the +64 limit in
    // decodeTile cannot overflow.
    if (pw < 1 || ph < 1 || pw > 65535 || ph > 65535)
        return false;
    w = int(pw), h = int(ph);
    return true;
}

void appendU32(QByteArray& b, std::uint32_t v)
{
    const uchar bytes[4] = { uchar(v >> 24), uchar(v >> 16), uchar(v >> 8), uchar(v) };
    b.append(reinterpret_cast<const char*>(bytes), 4);
}

QByteArray box(const char* type, const QByteArray& payload)
{
    QByteArray b;
    // The size field counts the 8-byte header itself: a 16-byte payload gives a size of 24.
    appendU32(b, std::uint32_t(8 + payload.size()));
    b.append(type, 4);
    return b + payload;
}

QByteArray span(const uchar* data, const HeifSpan& s)
{
    return QByteArray(reinterpret_cast<const char*>(data + s.offset), qsizetype(s.length));
}

// One tile as a file of one image: its coded data with the properties it needs to decode.
QByteArray tileFile(const HeifLayout& l, const uchar* data, std::uint32_t id)
{
    const HeifLayout::Association* a = l.association(id);
    const auto spans = l.dataOf(id);
    if (!a || !spans)
        return {};
    const HeifLayout::Property* hvcc = property(l, a, heifFourcc("hvcC"));
    const HeifLayout::Property* ispe = property(l, a, heifFourcc("ispe"));
    const HeifLayout::Property* colr = property(l, a, heifFourcc("colr"));
    if (!hvcc || !ispe)
        return {};
    // coded never exceeds l.fileSize, so fileSize - coded cannot wrap below zero.
    std::size_t coded = 0;
    for (const HeifSpan& s : *spans) {
        // Extents may overlap: more coded bytes than the file holds is no tile.
        if (s.length > l.fileSize - coded)
            return {};
        coded += s.length;
    }
    // The cap keeps 8 + coded within the 32-bit mdat size written below and within a QByteArray's
    // size.
    if (coded == 0 || coded > 0x7FFFFFFF)
        return {};
    QByteArray props = span(data, hvcc->box) + span(data, ispe->box);
    // libheif 1.15 converts each tile of a grid with the tile's own colour description (the
    // grid's is not used for it): so does this.
    const HeifSpan colour = colr ? colr->box : HeifSpan {};
    if (colour.length)
        props += span(data, colour);
    // The array's last byte is passed to QByteArray only when a colour box is present (14 bytes
    // against 13).
    const char ipma[] = { 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, char(colour.length ? 3 : 2), char(0x81), 2, 3 };
    const QByteArray iprp
        = box("iprp", box("ipco", props) + box("ipma", QByteArray(ipma, colour.length ? 14 : 13)));
    const QByteArray hdlr = box("hdlr", QByteArray(8, '\0') + "pict" + QByteArray(13, '\0'));
    const QByteArray pitm = box("pitm", QByteArray("\0\0\0\0\0\1", 6));
    const QByteArray iinf
        = box("iinf", QByteArray("\0\0\0\0\0\1", 6) + box("infe", QByteArray("\2\0\0\0\0\1\0\0hvc1\0", 13)));
    const QByteArray ftyp = box("ftyp", QByteArray("heic\0\0\0\0mif1heic", 16));
    // Built as a lambda so that meta can be measured with a placeholder offset before the real one
    // is known.
    auto meta = [&](std::uint32_t offset) {
        QByteArray iloc("\0\0\0\0\x44\0\0\1\0\1\0\0\0\1", 14);
        appendU32(iloc, offset);
        appendU32(iloc, std::uint32_t(coded));
        return box("meta", QByteArray(4, '\0') + hdlr + pitm + box("iloc", iloc) + iinf + iprp);
    };
    // The offset is always written as four bytes, so meta(0) and meta(body) have the same size.
    // The coded data therefore starts right after ftyp, meta and the 8-byte mdat header.
    const qsizetype body = ftyp.size() + meta(0).size() + 8;
    QByteArray out = ftyp + meta(std::uint32_t(body));
    appendU32(out, std::uint32_t(8 + coded));
    out.append("mdat", 4);
    for (const HeifSpan& s : *spans)
        out.append(reinterpret_cast<const char*>(data + s.offset), qsizetype(s.length));
    return out;
}

QImage decodeTile(
    const HeifLayout& l, const uchar* data, const HeifGrid& grid, std::uint32_t id, QString& error)
{
    const QByteArray file = tileFile(l, data, id);
    if (file.isEmpty()) {
        error = QCoreApplication::translate("HeifDecoder", "ﾀｲﾙ %1 のﾃﾞｰﾀが壊れています").arg(id);
        return {};
    }
    // file is declared before ctx and so outlives it, which the without-copy read below needs,
    // since libheif reads file's bytes in place.
    CHandle<heif_context, heif_context_free> ctx(heif_context_alloc());
    if (!ctx) {
        error = outOfMemoryReason(grid.tileWidth, grid.tileHeight);
        return {};
    }
    // HEVC codes whole blocks (up to 64 pixels) and crops to the tile: the coded size may pass
    // the tile's by that much, no more.
    heif_context_set_maximum_image_size_limit(ctx.get(), std::max(grid.tileWidth, grid.tileHeight) + 64);
    // Keeps each tile's decode on the calling thread; the tiles of a row are spread over threads
    // by decodeHeifGrid instead.
    heif_context_set_max_decoding_threads(ctx.get(), 0);
    heif_error e = heif_context_read_from_memory_without_copy(
        ctx.get(), file.constData(), size_t(file.size()), nullptr);
    heif_image_handle* rawHandle = nullptr;
    if (e.code == heif_error_Ok)
        e = heif_context_get_primary_image_handle(ctx.get(), &rawHandle);
    CHandle<heif_image_handle, heif_image_handle_release> handle(rawHandle);
    heif_image* rawImage = nullptr;
    if (e.code == heif_error_Ok && handle) {
        // Only 8-bit tiles are taken, because heifPlanesToImage rejects any plane that is not 8
        // bits per pixel.
        if (heif_image_handle_get_luma_bits_per_pixel(handle.get()) != 8) {
            error = QCoreApplication::translate("HeifDecoder", "ﾀｲﾙ %1 の色深度が想定外です").arg(id);
            return {};
        }
        e = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_444, nullptr);
    }
    CHandle<heif_image, heif_image_release> image(rawImage);
    if (e.code != heif_error_Ok || !image) {
        error = QCoreApplication::translate("HeifDecoder", "ﾀｲﾙ %1: %2")
                    .arg(id)
                    .arg(QString::fromUtf8(e.message ? e.message : "HEIF error").trimmed());
        return {};
    }
    // Counted once libheif has decoded the tile, even if the plane check below then returns a null
    // image.
    ++heifGridTilesDecoded;
    QImage tile = heifPlanesToImage(image.get(), grid.tileWidth, grid.tileHeight);
    if (tile.isNull())
        error = QCoreApplication::translate("HeifDecoder", "ﾀｲﾙ %1 の大きさが宣言と違います").arg(id);
    return tile;
}

} // namespace

QImage heifPlanesToImage(const heif_image* img, int w, int h)
{
    // Each plane has its own stride in bytes. Rows are addressed as y * stride, not y * w, because
    // a plane's rows may be padded.
    int rs = 0, gs = 0, bs = 0;
    const uint8_t* rp = heif_image_get_plane_readonly(img, heif_channel_R, &rs);
    const uint8_t* gp = heif_image_get_plane_readonly(img, heif_channel_G, &gs);
    const uint8_t* bp = heif_image_get_plane_readonly(img, heif_channel_B, &bs);
    if (!rp || !gp || !bp)
        return {};
    for (heif_channel c : { heif_channel_R, heif_channel_G, heif_channel_B })
        if (heif_image_get_width(img, c) != w || heif_image_get_height(img, c) != h
            || heif_image_get_bits_per_pixel(img, c) != 8)
            return {};
    QImage out(w, h, QImage::Format_RGB32);
    if (out.isNull())
        return {};
    for (int y = 0; y < h; ++y) {
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uint8_t* r = rp + size_t(y) * size_t(rs);
        const uint8_t* g = gp + size_t(y) * size_t(gs);
        const uint8_t* b = bp + size_t(y) * size_t(bs);
        for (int x = 0; x < w; ++x)
            dst[x] = 0xFF000000u | (QRgb(r[x]) << 16) | (QRgb(g[x]) << 8) | QRgb(b[x]);
    }
    return out;
}

std::optional<HeifGrid> plainHeifGrid(const HeifLayout& l, const uchar* data)
{
    const HeifLayout::Item* item = l.item(l.primary);
    if (!item || item->type != heifFourcc("grid"))
        return std::nullopt;
    const HeifLayout::Association* a = l.association(item->id);
    const HeifLayout::Reference* dimg = l.reference(heifFourcc("dimg"), item->id);
    const auto gridData = l.dataOf(item->id);
    if (!a || !dimg || !gridData || gridData->size() != 1
        || !onlyThese(
            l, a, { heifFourcc("ispe"), heifFourcc("colr"), heifFourcc("pixi"), heifFourcc("irot") }))
        return std::nullopt;
    // Alpha, depth or anything else laid over the grid: libheif's way.
    for (const auto& r : l.references)
        if (r.type == heifFourcc("auxl") && std::find(r.to.begin(), r.to.end(), item->id) != r.to.end())
            return std::nullopt;
    HeifGrid g;
    const HeifSpan& d = gridData->front();
    // The grid body begins with a version byte that must be 0. Bit 0 of the next byte selects
    // 32-bit output sizes instead of 16-bit ones.
    if (d.length < 8 || data[d.offset] != 0)
        return std::nullopt;
    const bool wide = data[d.offset + 1] & 1;
    if (d.length < (wide ? 12u : 8u))
        return std::nullopt;
    // The stored counts are one less than the real ones: bytes of 1 and 3 give 2 rows of 4
    // columns.
    g.rows = data[d.offset + 2] + 1;
    g.columns = data[d.offset + 3] + 1;
    const std::uint32_t w
        = wide ? readU32(data + d.offset + 4) : qFromBigEndian<quint16>(data + d.offset + 4);
    const std::uint32_t h
        = wide ? readU32(data + d.offset + 8) : qFromBigEndian<quint16>(data + d.offset + 6);
    // Capping each side at 2^30 keeps it, and the products with tile sizes formed later in qint64,
    // away from int overflow.
    if (w < 1 || h < 1 || w > 1u << 30 || h > 1u << 30)
        return std::nullopt;
    g.width = int(w), g.height = int(h);
    // One dimg reference per grid cell; any other count is left to libheif.
    if (dimg->to.size() != size_t(g.rows) * size_t(g.columns))
        return std::nullopt;
    if (const HeifLayout::Property* irot = property(l, a, heifFourcc("irot"))) {
        if (irot->body.length < 1)
            return std::nullopt;
        // irot turns counter-clockwise; EXIF names the turn that makes the picture upright.
        static const int byQuarter[4] = { 1, 8, 3, 6 };
        // Only the low two bits count. An irot of 1 indexes the table at 1 and gives orientation
        // 8.
        g.orientation = byQuarter[data[irot->body.offset] & 3];
    }
    // Carried over every tile, so extents that together claim more bytes than the file has reject
    // the whole grid.
    std::size_t coded = 0; // of all tiles: a tile per extent of the whole file is no photo
    for (std::uint32_t id : dimg->to) {
        const auto spans = l.dataOf(id);
        if (!spans)
            return std::nullopt;
        for (const HeifSpan& s : *spans) {
            if (s.length > l.fileSize - coded)
                return std::nullopt;
            coded += s.length;
        }
        const HeifLayout::Item* tile = l.item(id);
        const HeifLayout::Association* ta = l.association(id);
        int tw = 0, th = 0;
        if (!tile || tile->type != heifFourcc("hvc1") || !ta
            || !onlyThese(
                l, ta, { heifFourcc("hvcC"), heifFourcc("ispe"), heifFourcc("colr"), heifFourcc("pixi") })
            || !readIspe(property(l, ta, heifFourcc("ispe")), data, tw, th))
            return std::nullopt;
        // The first tile sets the tile size, and every later tile must match it exactly.
        if (g.tiles.empty())
            g.tileWidth = tw, g.tileHeight = th;
        else if (tw != g.tileWidth || th != g.tileHeight)
            return std::nullopt;
        g.tiles.push_back(id);
    }
    // Tiles that do not cover the output, or a whole row or column past it: libheif decides.
    if (qint64(g.columns) * g.tileWidth < g.width || qint64(g.rows) * g.tileHeight < g.height
        || qint64(g.columns - 1) * g.tileWidth >= g.width || qint64(g.rows - 1) * g.tileHeight >= g.height)
        return std::nullopt;
    return g;
}

HeifGridResult decodeHeifGrid(
    const HeifLayout& l, const uchar* data, const HeifGrid& g, const HeifGridRequest& request)
{
    HeifGridResult r;
    // An invalid or empty target means the full-size image is built instead of a reduced one.
    const bool reduce = request.target.isValid() && !request.target.isEmpty();
    // No more threads than columns, since work is shared per tile of a row. A request for 8 on a
    // grid of 4 columns gives 4, and 0 gives 1.
    const int threads = std::max(1, std::min(request.threads, g.columns));
    // What is held at once: the tiles of a row, the ones being decoded (libheif's YCbCr and RGB
    // planes), the reducer's rows (less than 20 bytes a source column) and the output.
    const qint64 outW = reduce ? request.target.width() : g.width;
    const qint64 outH = reduce ? request.target.height() : g.height;
    const qint64 tile = qint64(g.tileWidth) * g.tileHeight;
    // Example: 8 columns of 512 × 512 tiles on 4 threads, reduced from a width of 4096 to 1000 ×
    // 750, gives 8388608 + 6291456 + 81920 + 3000000 = 17761984 bytes.
    const qint64 held = qint64(g.columns) * tile * 4 + threads * tile * 6
        + (reduce ? qint64(g.width) * 20 : 0) + outW * outH * 4;
    if (held > request.maxBytes) {
        r.error = reduce ? overLimitReason(int(outW), int(outH), request.maxBytes)
                         : overLimitReason(g.width, g.height, request.maxBytes);
        return r;
    }
    std::unique_ptr<LanczosReducer> reducer;
    QImage full;
    if (reduce) {
        reducer = std::make_unique<LanczosReducer>(g.width, g.height, int(outW), int(outH));
        if (!reducer->isValid()) {
            r.error = outOfMemoryReason(int(outW), int(outH));
            return r;
        }
    } else {
        full = QImage(g.width, g.height, QImage::Format_RGB32);
        if (full.isNull()) {
            r.error = outOfMemoryReason(g.width, g.height);
            return r;
        }
    }
    qCDebug(lcKit) << "HEIF grid" << g.columns << "x" << g.rows << "tiles of" << g.tileWidth << "x"
                   << g.tileHeight << "on" << threads << "threads";
    // Tiles apart from what is needed are neither decoded nor counted.
    auto needed = [&](int c, int ty) {
        return request.needed.isEmpty()
            || request.needed.intersects(
                QRect(c * g.tileWidth, ty * g.tileHeight, g.tileWidth, g.tileHeight));
    };
    std::vector<QImage> row(size_t(g.columns));
    std::vector<QString> errors(size_t(g.columns));
    std::vector<QRgb> line(reduce ? size_t(g.width) : 0);
    for (int ty = 0; ty < g.rows; ++ty) {
        // A fresh counter per row. Each thread claims the next column until all are taken, so a
        // slow tile holds up no other column.
        std::atomic<int> next { 0 };
        auto work = [&] {
            for (int c = next++; c < g.columns; c = next++)
                row[size_t(c)] = needed(c, ty)
                    ? decodeTile(l, data, g, g.tiles[size_t(ty * g.columns + c)], errors[size_t(c)])
                    : QImage();
        };
        std::vector<std::thread> pool;
        for (int i = 1; i < threads; ++i) {
            // A thread the system will not start leaves its share to the others.
            try {
                pool.emplace_back(work);
            } catch (const std::system_error&) {
                break;
            }
        }
        // The calling thread also works, so the row is decoded even when no extra thread could be
        // started.
        work();
        for (auto& t : pool)
            t.join();
        // Only tiles that were needed count as failures. The error reported is that of the
        // leftmost failed column.
        for (int c = 0; c < g.columns; ++c) {
            if (row[size_t(c)].isNull() && needed(c, ty)) {
                r.error = errors[size_t(c)];
                return r;
            }
        }
        // The last row of tiles is cropped to the output: a height of 3000 in 512-pixel tiles
        // leaves 440 lines in row 5.
        const int rows = std::min(g.tileHeight, g.height - ty * g.tileHeight);
        for (int y = 0; y < rows; ++y) {
            QRgb* dst = reduce ? line.data() : reinterpret_cast<QRgb*>(full.scanLine(ty * g.tileHeight + y));
            for (int c = 0; c < g.columns; ++c) {
                const int x = c * g.tileWidth;
                // Likewise the last column: a width of 4000 leaves 416 pixels of column 7.
                const int n = std::min(g.tileWidth, g.width - x);
                if (row[size_t(c)].isNull())
                    std::fill(dst + x, dst + x + n, qRgb(128, 128, 128));
                else
                    std::memcpy(dst + x, row[size_t(c)].constScanLine(y), size_t(n) * 4);
            }
            // The reducer receives each source line once, top to bottom, g.height lines in all,
            // through the one reused line buffer.
            if (reduce)
                reducer->addRow(reinterpret_cast<const uchar*>(line.data()));
        }
    }
    r.stored = reduce ? reducer->result() : full;
    return r;
}

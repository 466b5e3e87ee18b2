#include "HeifDecoder.h"

#include "CHandle.h"
#include "DecodeSteps.h"
#include "ExifReader.h"
#include "FailureReason.h"
#include "HdrToSdr.h"
#include "HeifGridDecoder.h"
#include "HeifItemScan.h"
#include "NclxProfile.h"
#include "Orientation.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QThread>
#include <atomic>
#include <climits>
#include <cmath>
#include <libheif/heif.h>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace
{

QString reason(const heif_error& e)
{
    return libraryMessage(e.message, "HEIF error");
}

bool readExif(const heif_image_handle* handle, ExifInfo& exif)
{
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1)
        return false;
    const size_t size = heif_image_handle_get_metadata_size(handle, id);
    if (size < 4 || size > 64 * 1024 * 1024)
        return false;
    std::vector<unsigned char> data(size);
    if (heif_image_handle_get_metadata(handle, id, data.data()).code != heif_error_Ok)
        return false;
    // Four bytes give the offset of the TIFF header after them.
    const size_t offset
        = (size_t(data[0]) << 24) | (size_t(data[1]) << 16) | (size_t(data[2]) << 8) | data[3];
    if (offset > size - 4)
        return false;
    QByteArray block("Exif\0\0", 6);
    block.append(reinterpret_cast<const char*>(data.data() + 4 + offset), qsizetype(size - 4 - offset));
    if (!parseExifBlock(
            reinterpret_cast<const unsigned char*>(block.constData()), size_t(block.size()), exif))
        return false;
    exif.orientation = 1; // irot and imir have turned the picture already
    return true;
}

// The profile as ICC; `hdr` is set instead when nclx states a PQ or HLG transfer.
QByteArray readProfile(const heif_image_handle* handle, std::optional<HdrSource>& hdr)
{
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        QByteArray icc(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)), Qt::Uninitialized);
        if (!icc.isEmpty()
            && heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok)
            return icc;
        return {};
    }
    heif_color_profile_nclx* nclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok || !nclx)
        return {};
    NclxColour c;
    c.primaries = int(nclx->color_primaries);
    c.transfer = int(nclx->transfer_characteristics);
    c.red = { nclx->color_primary_red_x, nclx->color_primary_red_y };
    c.green = { nclx->color_primary_green_x, nclx->color_primary_green_y };
    c.blue = { nclx->color_primary_blue_x, nclx->color_primary_blue_y };
    c.white = { nclx->color_primary_white_x, nclx->color_primary_white_y };
    heif_nclx_color_profile_free(nclx);
    if (isHdrTransfer(c.transfer)) {
        HdrSource s;
        s.transfer = c.transfer == 18 ? HdrSource::Transfer::Hlg : HdrSource::Transfer::Pq;
        // Unspecified primaries (2) with an HDR transfer: BT.2100's own, BT.2020.
        if (c.primaries != 2 && c.white.y > 0 && c.red.y > 0 && c.green.y > 0 && c.blue.y > 0) {
            s.red[0] = c.red.x, s.red[1] = c.red.y, s.green[0] = c.green.x, s.green[1] = c.green.y;
            s.blue[0] = c.blue.x, s.blue[1] = c.blue.y, s.white[0] = c.white.x, s.white[1] = c.white.y;
        }
        hdr = s;
        return {};
    }
    return iccFromNclx(c);
}

QImage copyPixels(const heif_image* img, int w, int h, bool alpha, int bits)
{
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(img, heif_channel_interleaved, &stride);
    if (!plane || heif_image_get_width(img, heif_channel_interleaved) != w
        || heif_image_get_height(img, heif_channel_interleaved) != h)
        return {};
    QImage out(w, h, QImage::Format_ARGB32);
    if (out.isNull())
        return {};
    const int channels = alpha ? 4 : 3;
    for (int y = 0; y < h; ++y) {
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uint8_t* src = plane + size_t(y) * size_t(stride);
        if (bits <= 8) {
            for (int x = 0; x < w; ++x, src += channels)
                dst[x] = qRgba(src[0], src[1], src[2], alpha ? src[3] : 255);
        } else {
            const uint16_t* s = reinterpret_cast<const uint16_t*>(src); // little-endian, asked for
            for (int x = 0; x < w; ++x, s += channels)
                dst[x] = qRgba(to8Bit(s[0], bits), to8Bit(s[1], bits), to8Bit(s[2], bits),
                    alpha ? to8Bit(s[3], bits) : 255);
        }
    }
    return out;
}

// The part of the stored grid that the kept part of the reduced picture is made from, with a
// margin of four reduced pixels for a reduction whose kernel reaches past its own pixel; empty:
// all of it.
QRect neededPart(const LoadHint& hint, const HeifGrid& grid, QSize target)
{
    if (!hint.keptFor || !target.isValid() || target.isEmpty())
        return {};
    const int o = grid.orientation;
    const bool swap = orientationSwapsAxes(o);
    const int uw = swap ? target.height() : target.width(), uh = swap ? target.width() : target.height();
    const int fullW = swap ? grid.height : grid.width, fullH = swap ? grid.width : grid.height;
    const QRect keptAtNeed = hint.keptFor(fullW, fullH);
    const QSize need = hint.minSizeFor ? hint.minSizeFor(fullW, fullH) : QSize(hint.minWidth, hint.minHeight);
    if (keptAtNeed.isEmpty() || need.isEmpty())
        return {};
    // The kept part is given at the size asked for; the decoder may reduce to another.
    const double kx = double(uw) / need.width(), ky = double(uh) / need.height();
    const QRect kept(QPoint(int(std::floor(keptAtNeed.left() * kx)), int(std::floor(keptAtNeed.top() * ky))),
        QPoint(int(std::ceil((keptAtNeed.right() + 1) * kx)) - 1,
            int(std::ceil((keptAtNeed.bottom() + 1) * ky)) - 1));
    // Upright (x, y) in the stored frame, for the turns irot can make.
    auto stored = [&](int x, int y) {
        switch (o) {
        case 3:
            return QPoint(uw - 1 - x, uh - 1 - y);
        case 6:
            return QPoint(y, uw - 1 - x);
        case 8:
            return QPoint(uh - 1 - y, x);
        default:
            return QPoint(x, y);
        }
    };
    const QRect inTarget
        = QRect(stored(kept.left(), kept.top()), stored(kept.right(), kept.bottom())).normalized();
    const double sx = double(grid.width) / target.width(), sy = double(grid.height) / target.height();
    const int margin = 4;
    const int left = int(std::floor((inTarget.left() - margin) * sx));
    const int top = int(std::floor((inTarget.top() - margin) * sy));
    const int right = int(std::ceil((inTarget.right() + 1 + margin) * sx));
    const int bottom = int(std::ceil((inTarget.bottom() + 1 + margin) * sy));
    return QRect(QPoint(left, top), QPoint(right, bottom)) & QRect(0, 0, grid.width, grid.height);
}

} // namespace

bool looksLikeHeif(const QByteArray& head)
{
    return head.size() >= 12 && head.mid(4, 4) == "ftyp"
        && heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()), int(head.size()))
        == heif_filetype_yes_supported;
}

DecodedPicture decodeHeifFile(const QString& path, const DecodeRequest& request)
{
    DecodedPicture r;
    CHandle<heif_context, heif_context_free> ctx(heif_context_alloc());
    if (!ctx) {
        r.error = QCoreApplication::translate("HeifDecoder", "ﾒﾓﾘが足りません");
        return r;
    }
    // Each HEIF decode in flight holds one share of the cores for libheif's grid tile threads:
    // a photo decoded alone (one job, or the last file of a run) uses every core, a full batch
    // keeps one file per worker. 0 decodes the tiles on this thread.
    static std::atomic<int> inFlight { 0 };
    const int sharing = ++inFlight;
    const auto leave = qScopeGuard([] { --inFlight; });
    const int share = std::max(1, QThread::idealThreadCount()) / std::max(1, sharing);
    heif_context_set_max_decoding_threads(ctx.get(), share > 1 ? share : 0);

    QFile file(path);
#ifdef _WIN32
    // libheif opens names through the ANSI code page: the file comes through Qt instead.
    if (!file.open(QIODevice::ReadOnly)) {
        r.error = openFailureReason(file);
        return r;
    }
    const QByteArray bytes = file.readAll();
    const uchar* data = reinterpret_cast<const uchar*>(bytes.constData());
    const size_t size = size_t(bytes.size());
#else
    // Mapped for the item reader and the grid's tiles; libheif reads the file itself.
    uchar* data = file.open(QIODevice::ReadOnly) && file.size() > 0 ? file.map(0, file.size()) : nullptr;
    const size_t size = data ? size_t(file.size()) : 0;
#endif
    const std::optional<HeifLayout> layout = scanHeifLayout(data, size);
    const std::optional<HeifDeclaredSize> declared
        = layout ? largestDeclaredHeifSize(*layout, data) : std::nullopt;
    const std::optional<HeifGrid> grid = layout ? plainHeifGrid(*layout, data) : std::nullopt;
    // libheif 1.15 limits each side, not the area, and allocates a grid's or an overlay's canvas
    // before the pixel count below can be asked (a fuzz input took 3.2 GB so). When every size
    // the file declares is within the pixel budget, a side may be as long as the budget allows,
    // so a panorama is judged by its pixels as every other source; otherwise each side stays
    // within the square of the budget. A grid we decode tile by tile never has its canvas made:
    // its own size is judged by what is held.
    const double maxPixels = double(request.maxBytes) / 4.0;
    // The primary grid's own canvas may pass the budget when its tiles are reduced as they come.
    const std::optional<HeifDeclaredSize> others
        = declared && grid ? largestDeclaredHeifSize(*layout, data, layout->primary) : declared;
    const bool canvasFits = declared && double(declared->pixels()) <= maxPixels;
    const HeifDeclaredSize largest = declared.value_or(HeifDeclaredSize {});
    const QString declaredOverLimit = overLimitReason(int(std::min<qint64>(largest.width, INT_MAX)),
        int(std::min<qint64>(largest.height, INT_MAX)), request.maxBytes);
    if (declared && (!others || double(others->pixels()) > maxPixels)) {
        r.error = declaredOverLimit;
        return r;
    }
    heif_context_set_maximum_image_size_limit(
        ctx.get(), int(std::min(declared ? maxPixels : std::floor(std::sqrt(maxPixels)), 1.0e9)));
#ifdef _WIN32
    heif_error e = heif_context_read_from_memory(ctx.get(), bytes.constData(), size_t(bytes.size()), nullptr);
#else
    heif_error e = heif_context_read_from_file(ctx.get(), QFile::encodeName(path).constData(), nullptr);
#endif
    if (e.code != heif_error_Ok) {
        // libheif calls every open failure "Input file does not exist"; the file's fault in the
        // words every decoder uses.
        QFile probe(path);
        r.error = e.code == heif_error_Input_does_not_exist && !probe.open(QIODevice::ReadOnly)
            ? openFailureReason(probe)
            : reason(e);
        return r;
    }
    heif_image_handle* rawHandle = nullptr;
    e = heif_context_get_primary_image_handle(ctx.get(), &rawHandle);
    CHandle<heif_image_handle, heif_image_handle_release> handle(rawHandle);
    if (e.code != heif_error_Ok || !handle) {
        r.error = reason(e);
        return r;
    }
    // The size after irot, as the decoded picture will have it.
    const int w = heif_image_handle_get_width(handle.get());
    const int h = heif_image_handle_get_height(handle.get());
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    const int bits = heif_image_handle_get_luma_bits_per_pixel(handle.get());
    const bool deep = bits > 8 && bits <= 16;
    r.hasExif = readExif(handle.get(), r.exif);
    std::optional<HdrSource> hdr;
    r.icc = readProfile(handle.get(), hdr);
    if (grid && !alpha && !deep && !hdr) {
        const bool swap = orientationSwapsAxes(grid->orientation);
        if (w == (swap ? grid->height : grid->width) && h == (swap ? grid->width : grid->height)) {
            HeifGridRequest tiled;
            tiled.target = reductionTarget(request.hint, grid->width, grid->height, grid->orientation);
            tiled.threads = std::max(1, share);
            tiled.maxBytes = request.maxBytes;
            tiled.needed = neededPart(request.hint, *grid, tiled.target);
            HeifGridResult t = decodeHeifGrid(*layout, data, *grid, tiled);
            if (t.stored.isNull()) {
                r.error = t.error;
                return r;
            }
            r.fullWidth = w;
            r.fullHeight = h;
            r.pixels = finishPicture(std::move(t.stored), QSize(), grid->orientation);
            return r;
        }
    }
    // All that is held at once, counted before libheif allocates: its decoded planes (at most
    // 4:4:4), its RGB(A) conversion of them, and our picture; and the grid's canvas as declared.
    const qint64 channels = alpha ? 4 : 3, sample = deep ? 2 : 1;
    if (declared && !canvasFits) {
        r.error = declaredOverLimit;
        return r;
    }
    if (!pictureFits(w, h, request.maxBytes)
        || qint64(w) * h * (4 + 2 * channels * sample) > request.maxBytes) {
        r.error = overLimitReason(w, h, request.maxBytes);
        return r;
    }

    const heif_chroma chroma = deep
        ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
        : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    CHandle<heif_decoding_options, heif_decoding_options_free> options(heif_decoding_options_alloc());
    options->convert_hdr_to_8bit = 0; // we round ourselves; libheif would cut
    heif_image* rawImage = nullptr;
    // Most photos: planar RGB. libheif 1.15 makes it straight from the YCbCr planes; asked for
    // interleaved pixels it makes the planes first and then interleaves them (12 % of a decode).
    const bool planar = !alpha && !deep && !hdr;
    e = heif_decode_image(
        handle.get(), &rawImage, heif_colorspace_RGB, planar ? heif_chroma_444 : chroma, options.get());
    CHandle<heif_image, heif_image_release> image(rawImage);
    if (e.code != heif_error_Ok || !image) {
        r.error = reason(e);
        return r;
    }
    const int outBits = deep ? heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved) : 8;
    QImage stored;
    if (hdr) {
        int stride = 0;
        const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
        if (heif_image_get_width(image.get(), heif_channel_interleaved) == w
            && heif_image_get_height(image.get(), heif_channel_interleaved) == h)
            stored = hdrToSdr(*hdr, plane, stride, w, h, alpha, outBits);
    } else {
        stored
            = planar ? heifPlanesToImage(image.get(), w, h) : copyPixels(image.get(), w, h, alpha, outBits);
    }
    image.reset();
    if (stored.isNull()) {
        r.error = QCoreApplication::translate("HeifDecoder", "復号結果の形式が想定外です");
        return r;
    }
    const bool premultiplied = alpha && heif_image_handle_is_premultiplied_alpha(handle.get());
    bool converted = false;
    for (int y = 0; alpha && y < stored.height(); ++y)
        converted |= flattenRowToSrgb(reinterpret_cast<QRgb*>(stored.scanLine(y)), stored.width(),
            request.background, premultiplied, r.icc);
    if (converted)
        r.icc.clear();
    stored.reinterpretAsFormat(QImage::Format_RGB32);
    finishDecoded(r, std::move(stored), reductionTarget(request.hint, w, h, 1), 1);
    return r;
}

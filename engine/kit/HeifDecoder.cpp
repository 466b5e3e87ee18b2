#include "HeifDecoder.h"

#include "DecodeSteps.h"
#include "ExifReader.h"
#include "NclxProfile.h"
#include "YcbcrPixels.h"

#include <QCoreApplication>
#include <QFile>
#include <cmath>
#include <libheif/heif.h>
#include <memory>
#include <vector>

namespace
{

struct ContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsDeleter {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

QString reason(const heif_error& e)
{
    return QString::fromUtf8(e.message ? e.message : "HEIF error");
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

QByteArray readProfile(const heif_image_handle* handle)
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

// Whether every HEVC or AV1 configuration in the file's meta box codes 4:2:0 chroma. libheif
// 1.15 does not tell the coded layout, and asking it for 4:2:0 planes would silently subsample
// a 4:4:4 picture, so the few bytes are read here. Anything unreadable answers false, which
// only means the slower path through libheif's own conversion.
bool codedAs420(const QByteArray& file)
{
    const auto u32 = [&](qsizetype at) {
        const auto* b = reinterpret_cast<const unsigned char*>(file.constData()) + at;
        return (quint64(b[0]) << 24) | (quint64(b[1]) << 16) | (quint64(b[2]) << 8) | quint64(b[3]);
    };
    qsizetype at = 0;
    while (at + 8 <= file.size()) {
        quint64 size = u32(at);
        qsizetype header = 8;
        if (size == 1) {
            if (at + 16 > file.size())
                return false;
            size = (u32(at + 8) << 32) | u32(at + 12);
            header = 16;
        } else if (size == 0) {
            size = quint64(file.size() - at);
        }
        if (size < quint64(header) || size > quint64(file.size() - at))
            return false;
        if (file.mid(at + 4, 4) == "meta") {
            const QByteArray meta = file.mid(at, qsizetype(size));
            int found = 0;
            for (const char* type : { "hvcC", "av1C" }) {
                for (qsizetype t = meta.indexOf(type); t >= 4; t = meta.indexOf(type, t + 4)) {
                    const qsizetype payload = t + 4;
                    if (type[0] == 'h') {
                        if (payload + 17 > meta.size() || (uchar(meta[payload + 16]) & 3) != 1)
                            return false;
                    } else {
                        // monochrome, subsampling x, subsampling y
                        if (payload + 3 > meta.size() || (uchar(meta[payload + 2]) & 0x1C) != 0x0C)
                            return false;
                    }
                    ++found;
                }
            }
            return found > 0;
        }
        at += qsizetype(size);
    }
    return false;
}

// The matrix the decoded planes were made with: the one the decoder found in the stream, else
// BT.601 full range. libheif 1.15 converts with exactly these (the colr box's matrix is used
// by neither its encoder nor its decoder), so the pixels stay the ones libheif would give.
bool planesMatrix(const heif_image* img, YcbcrMatrix& m)
{
    heif_color_profile_nclx* nclx = nullptr;
    if (heif_image_get_nclx_color_profile(img, &nclx).code != heif_error_Ok || !nclx)
        return ycbcrMatrixFor(6, true, m);
    const bool ok = ycbcrMatrixFor(int(nclx->matrix_coefficients), nclx->full_range_flag != 0, m);
    heif_nclx_color_profile_free(nclx);
    return ok;
}

// 8-bit 4:2:0 planes as packed (Cr, Y, Cb) pixels; null when the decoded
// picture is anything else.
QImage packedPlanes(const heif_image* img, int w, int h)
{
    if (heif_image_get_colorspace(img) != heif_colorspace_YCbCr)
        return {};
    YcbcrPlanes p;
    if (heif_image_get_chroma_format(img) != heif_chroma_420)
        return {};
    p.shiftX = p.shiftY = 1;
    // Storage bits: libheif 1.15 leaves the range of libde265's planes unset.
    for (heif_channel c : { heif_channel_Y, heif_channel_Cb, heif_channel_Cr })
        if (heif_image_get_bits_per_pixel(img, c) != 8)
            return {};
    if (heif_image_get_width(img, heif_channel_Y) != w || heif_image_get_height(img, heif_channel_Y) != h)
        return {};
    const int cw = (w + p.shiftX) >> p.shiftX, ch = (h + p.shiftY) >> p.shiftY;
    for (heif_channel c : { heif_channel_Cb, heif_channel_Cr })
        if (heif_image_get_width(img, c) < cw || heif_image_get_height(img, c) < ch)
            return {};
    p.y = heif_image_get_plane_readonly(img, heif_channel_Y, &p.yStride);
    p.cb = heif_image_get_plane_readonly(img, heif_channel_Cb, &p.cbStride);
    p.cr = heif_image_get_plane_readonly(img, heif_channel_Cr, &p.crStride);
    if (!p.y || !p.cb || !p.cr)
        return {};
    p.width = w;
    p.height = h;
    return packYcbcr(p);
}

} // namespace

DecodedPicture decodeHeifFile(const QString& path, const DecodeRequest& request)
{
    DecodedPicture r;
    std::unique_ptr<heif_context, ContextDeleter> ctx(heif_context_alloc());
    if (!ctx) {
        r.error = QCoreApplication::translate("HeifDecoder", "ﾒﾓﾘが足りません");
        return r;
    }
    // libheif refuses anything with more pixels than the square of this before it allocates.
    const double maxPixels = double(request.maxBytes) / 4.0;
    heif_context_set_maximum_image_size_limit(
        ctx.get(), int(std::min(std::floor(std::sqrt(maxPixels)), 1.0e9)));
    // The batch runs one file per worker; libheif's own tile threads would fight them for cores.
    heif_context_set_max_decoding_threads(ctx.get(), 0);
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        r.error = QCoreApplication::translate("HeifDecoder", "ﾌｧｲﾙを開けません (%1)").arg(in.errorString());
        return r;
    }
    if (in.size() > request.maxBytes) {
        r.error = QCoreApplication::translate("HeifDecoder", "大きすぎます (上限 1 GiB)");
        return r;
    }
    const QByteArray file = in.readAll();
    in.close();
    heif_error e = heif_context_read_from_memory_without_copy(
        ctx.get(), file.constData(), size_t(file.size()), nullptr);
    if (e.code != heif_error_Ok) {
        r.error = reason(e);
        return r;
    }
    heif_image_handle* rawHandle = nullptr;
    e = heif_context_get_primary_image_handle(ctx.get(), &rawHandle);
    std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);
    if (e.code != heif_error_Ok || !handle) {
        r.error = reason(e);
        return r;
    }
    // The size after irot, as the decoded picture will have it.
    const int w = heif_image_handle_get_width(handle.get());
    const int h = heif_image_handle_get_height(handle.get());
    if (!pictureFits(w, h, request.maxBytes)) {
        r.error = QCoreApplication::translate("HeifDecoder", "大きすぎます (上限 1 GiB)");
        return r;
    }
    r.hasExif = readExif(handle.get(), r.exif);
    r.icc = readProfile(handle.get());

    const bool alpha = heif_image_handle_has_alpha_channel(handle.get());
    const int bits = heif_image_handle_get_luma_bits_per_pixel(handle.get());
    const bool deep = bits > 8 && bits <= 16;
    const heif_chroma chroma = deep
        ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
        : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    std::unique_ptr<heif_decoding_options, OptionsDeleter> options(heif_decoding_options_alloc());
    options->convert_hdr_to_8bit = 0; // we round ourselves; libheif would cut
    heif_image* rawImage = nullptr;
    if (!alpha && bits == 8 && codedAs420(file)) {
        // Most photos: take the planes as decoded, reduce, then convert the small picture.
        e = heif_decode_image(handle.get(), &rawImage, heif_colorspace_YCbCr, heif_chroma_420, options.get());
        std::unique_ptr<heif_image, ImageDeleter> planes(rawImage);
        rawImage = nullptr;
        if (e.code != heif_error_Ok || !planes) {
            r.error = reason(e);
            return r;
        }
        YcbcrMatrix matrix;
        if (planesMatrix(planes.get(), matrix)) {
            QImage packed = packedPlanes(planes.get(), w, h);
            planes.reset();
            if (!packed.isNull()) {
                finishDecoded(r, std::move(packed), reductionTarget(request.hint, w, h, 1), 1);
                ycbcrToRgb(r.pixels, matrix);
                return r;
            }
        }
        // Monochrome, deeper planes or an unusual matrix: libheif converts them below.
    }
    e = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, chroma, options.get());
    std::unique_ptr<heif_image, ImageDeleter> image(rawImage);
    if (e.code != heif_error_Ok || !image) {
        r.error = reason(e);
        return r;
    }
    const int outBits = deep ? heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved) : 8;
    QImage stored = copyPixels(image.get(), w, h, alpha, outBits);
    image.reset();
    if (stored.isNull()) {
        r.error = QCoreApplication::translate("HeifDecoder", "復号結果の形式が想定外です");
        return r;
    }
    const bool premultiplied = alpha && heif_image_handle_is_premultiplied_alpha(handle.get());
    for (int y = 0; alpha && y < stored.height(); ++y)
        flattenRow(
            reinterpret_cast<QRgb*>(stored.scanLine(y)), stored.width(), request.background, premultiplied);
    stored.reinterpretAsFormat(QImage::Format_RGB32);
    finishDecoded(r, std::move(stored), reductionTarget(request.hint, w, h, 1), 1);
    return r;
}

/*
 * Encodes an RGB32 QImage as AVIF with libheif. It sets up an AV1 encoder, copies the pixels into
 * an interleaved 8-bit RGB heif image, tags it as sRGB with an nclx profile, encodes it into a
 * context, attaches EXIF, and writes the context into a QByteArray through a callback. Every
 * libheif object is held by a CHandle, so each early return frees what was made so far.
 */
#include "AvifCodec.h"

#include "CHandle.h"
#include "FailureReason.h"

#include <algorithm>
#include <cstring>
#include <libheif/heif.h>
#include <memory>

namespace
{

// heif_context_write calls this for each chunk, with userdata being the QByteArray it was given.
// It always reports success, so the write is never stopped from here.
heif_error appendTo(heif_context*, const void* data, size_t size, void* userdata)
{
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error { heif_error_Ok, heif_suberror_Unspecified, "" };
}

// A null error pointer is allowed, and *error is written only on failure.
bool ok(const heif_error& e, QString* error)
{
    if (e.code == heif_error_Ok)
        return true;
    if (error)
        *error = libraryMessage(e.message, "libheif");
    return false;
}

// sRGB as AV1 states it: BT.709 primaries, the sRGB curve, full-range BT.601 matrix (the one
// JPEG uses, which every decoder knows).
CHandle<heif_color_profile_nclx, heif_nclx_color_profile_free> srgbNclx()
{
    // When allocation fails the handle stays empty, and the caller checks for that before using
    // it.
    CHandle<heif_color_profile_nclx, heif_nclx_color_profile_free> n(heif_nclx_color_profile_alloc());
    if (n) {
        n->color_primaries = heif_color_primaries_ITU_R_BT_709_5;
        n->transfer_characteristics = heif_transfer_characteristic_IEC_61966_2_1;
        n->matrix_coefficients = heif_matrix_coefficients_ITU_R_BT_601_6;
        n->full_range_flag = 1;
    }
    return n;
}

} // namespace

QByteArray encodeAvif(
    const QImage& rgb32, int quality, int speed, int downSampCode, const OutputMetadata& meta, QString* error)
{
    // Input that is null or not RGB32 returns empty bytes without writing *error.
    if (rgb32.isNull() || rgb32.format() != QImage::Format_RGB32)
        return {};
    const int w = rgb32.width(), h = rgb32.height();
    CHandle<heif_context, heif_context_free> ctx(heif_context_alloc());
    if (!ctx)
        return {};
    heif_encoder* rawEncoder = nullptr;
    if (!ok(heif_context_get_encoder_for_format(ctx.get(), heif_compression_AV1, &rawEncoder), error))
        return {};
    CHandle<heif_encoder, heif_encoder_release> encoder(rawEncoder);
    // Any downSampCode other than 2 means 4:2:0.
    if (!ok(heif_encoder_set_lossy_quality(encoder.get(), std::clamp(quality, 0, 100)), error)
        || !ok(heif_encoder_set_parameter_integer(encoder.get(), "speed", std::clamp(speed, 0, 9)), error)
        || !ok(heif_encoder_set_parameter_string(encoder.get(), "chroma", downSampCode == 2 ? "444" : "420"),
            error))
        return {};

    heif_image* rawImage = nullptr;
    // Interleaved RGB at 8 bits per channel, which is 3 bytes per pixel.
    if (!ok(heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &rawImage), error))
        return {};
    CHandle<heif_image, heif_image_release> image(rawImage);
    if (!ok(heif_image_add_plane(image.get(), heif_channel_interleaved, w, h, 8), error))
        return {};
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    if (!plane)
        return {};
    // Rows start at y * stride because libheif may pad rows beyond 3 * w. The qsizetype cast keeps
    // y * stride from overflowing int on very tall images. qRed, qGreen and qBlue take the
    // channels out of each 0xffRRGGBB value, and the alpha byte is dropped.
    for (int y = 0; y < h; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(rgb32.constScanLine(y));
        uint8_t* out = plane + qsizetype(y) * stride;
        for (int x = 0; x < w; ++x) {
            out[3 * x] = uint8_t(qRed(in[x]));
            out[3 * x + 1] = uint8_t(qGreen(in[x]));
            out[3 * x + 2] = uint8_t(qBlue(in[x]));
        }
    }
    // The same nclx object describes the image and, through options, the output. It is declared
    // before options, so it is still alive when the encoder reads it.
    const auto nclx = srgbNclx();
    if (!nclx || !ok(heif_image_set_nclx_color_profile(image.get(), nclx.get()), error))
        return {};

    CHandle<heif_encoding_options, heif_encoding_options_free> options(heif_encoding_options_alloc());
    if (!options)
        return {};
    options->save_alpha_channel = 0;
    options->output_nclx_profile = nclx.get();
    // Without it libheif leaves the colour box out for sRGB, and viewers guess.
    options->macOS_compatibility_workaround_no_nclx_profile = 0;
    heif_image_handle* rawHandle = nullptr;
    if (!ok(heif_context_encode_image(ctx.get(), image.get(), encoder.get(), options.get(), &rawHandle),
            error))
        return {};
    CHandle<heif_image_handle, heif_image_handle_release> handle(rawHandle);
    // When the metadata has no EXIF, no Exif item is added.
    const QByteArray tiff = exifWithoutHeader(meta.exif);
    if (!tiff.isEmpty()
        && !ok(heif_context_add_exif_metadata(ctx.get(), handle.get(), tiff.constData(), int(tiff.size())),
            error))
        return {};

    QByteArray bytes;
    heif_writer writer;
    // Zeroing the writer leaves every field the code does not set at zero; only the API version
    // and the callback are filled in.
    std::memset(&writer, 0, sizeof writer);
    writer.writer_api_version = 1;
    writer.write = appendTo;
    // bytes grows through appendTo. If the write fails, an empty array is returned instead of
    // partial output.
    if (!ok(heif_context_write(ctx.get(), &writer, &bytes), error))
        return {};
    return bytes;
}

/*
 * Encodes an RGB32 QImage into WebP bytes with libwebp and, when metadata is asked for, wraps the
 * bitstream with WebPMux to add ICCP and EXIF chunks. encodeWebp checks the picture, configures
 * and validates libwebp, imports the pixels, and encodes into a memory writer. Only then does
 * withChunks rebuild the file around that bitstream. Every failure gives an empty QByteArray. A
 * reason goes into the optional error string only where libwebp or the size check supplied one.
 */
#include "WebpCodec.h"

#include "CHandle.h"
#include "SrgbProfile.h"

#include <QCoreApplication>
#include <algorithm>
#include <memory>
#include <webp/encode.h>
#include <webp/mux.h>

namespace
{

// The final 1 asks libwebp to copy the bytes, so a temporary such as the result of
// exifWithoutHeader may be destroyed right after the call.
bool setChunk(WebPMux* mux, const char fourcc[4], const QByteArray& bytes)
{
    const WebPData data { reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()) };
    return WebPMuxSetChunk(mux, fourcc, &data, 1) == WEBP_MUX_OK;
}

// Returns empty if any mux step fails, even though the plain bitstream was fine; encodeWebp passes
// that empty result on.
QByteArray withChunks(const QByteArray& image, const OutputMetadata& meta)
{
    CHandle<WebPMux, WebPMuxDelete> mux(WebPMuxNew());
    if (!mux)
        return {};
    const WebPData bitstream { reinterpret_cast<const uint8_t*>(image.constData()), size_t(image.size()) };
    if (WebPMuxSetImage(mux.get(), &bitstream, 1) != WEBP_MUX_OK)
        return {};
    // If srgbIccProfile() is empty, the ICCP chunk is skipped rather than treated as a failure.
    if (meta.srgb && !srgbIccProfile().isEmpty() && !setChunk(mux.get(), "ICCP", srgbIccProfile()))
        return {};
    // A block of 6 bytes or fewer holds no more than the "Exif\0\0" prefix, so no EXIF chunk is
    // added for it.
    if (meta.exif.size() > 6 && !setChunk(mux.get(), "EXIF", exifWithoutHeader(meta.exif)))
        return {};
    WebPData out;
    WebPDataInit(&out);
    // WebPMuxAssemble allocates out. Its bytes are copied into the QByteArray and then released
    // with WebPDataClear.
    if (WebPMuxAssemble(mux.get(), &out) != WEBP_MUX_OK)
        return {};
    QByteArray bytes(reinterpret_cast<const char*>(out.bytes), qsizetype(out.size));
    WebPDataClear(&out);
    return bytes;
}

// libwebp's reason for a failed encode, in the user's words.
QString encodingErrorText(WebPEncodingError code)
{
    switch (code) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
        return QCoreApplication::translate("WebpCodec", "ﾒﾓﾘが足りません");
    case VP8_ENC_ERROR_BAD_DIMENSION:
        return QCoreApplication::translate("WebpCodec", "WebP にできない大きさです");
    // libwebp's own limits on the lossy bitstream's partitions.
    case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
        return QCoreApplication::translate(
            "WebpCodec", "圧縮したﾃﾞｰﾀが WebP の上限 (最初の区画は 512 KiB まで) を超えます");
    case VP8_ENC_ERROR_PARTITION_OVERFLOW:
        return QCoreApplication::translate(
            "WebpCodec", "圧縮したﾃﾞｰﾀが WebP の上限 (区画ごとに 16 MiB まで) を超えます");
    case VP8_ENC_ERROR_FILE_TOO_BIG:
        return QCoreApplication::translate("WebpCodec", "ﾌｧｲﾙが WebP の上限 (4 GB) を超えます");
    default:
        return QCoreApplication::translate("WebpCodec", "libwebp のｴﾗｰ %1").arg(int(code));
    }
}

// error may be null, for callers that do not want the reason.
void fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
}

} // namespace

QByteArray encodeWebp(
    const QImage& rgb32, int quality, bool lossless, const OutputMetadata& meta, QString* error)
{
    // A null or non-RGB32 image gives an empty result without setting error.
    if (rgb32.isNull() || rgb32.format() != QImage::Format_RGB32)
        return {};
    // Checked before anything is allocated. For example, 20000×100 is refused here with both sizes
    // and the limit in the message.
    if (rgb32.width() > WEBP_MAX_DIMENSION || rgb32.height() > WEBP_MAX_DIMENSION) {
        fail(error,
            QCoreApplication::translate(
                "WebpCodec", "%1×%2 ﾋﾟｸｾﾙは WebP の上限 (幅も高さも %3 ﾋﾟｸｾﾙまで) を超えます")
                .arg(rgb32.width())
                .arg(rgb32.height())
                .arg(WEBP_MAX_DIMENSION));
        return {};
    }
    WebPConfig config;
    // Failures of config init or validation leave error untouched.
    if (!WebPConfigInit(&config))
        return {};
    config.lossless = lossless ? 1 : 0;
    // For lossless the quality is the effort; libwebp's default keeps it as quick as lossy.
    config.quality = lossless ? 75.0f : float(std::clamp(quality, 0, 100));
    // exact is set only for lossless, so it keeps the RGB values libwebp could otherwise alter.
    config.exact = lossless ? 1 : 0;
    if (!WebPValidateConfig(&config))
        return {};

    WebPPicture picture;
    if (!WebPPictureInit(&picture))
        return {};
    CHandle<WebPPicture, WebPPictureFree> owner(&picture);
    picture.width = rgb32.width();
    picture.height = rgb32.height();
    // Lossless encodes from ARGB. Lossy takes YUV, into which the import converts the pixels.
    picture.use_argb = lossless ? 1 : 0;
    // RGB32 is B, G, R, X in memory on little endian; elsewhere it is reordered first.
    bool imported;
    // Chosen at compile time. The big-endian copy in RGBX8888 has R, G, B, X byte order on every
    // platform, and it lives until the import has read it.
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        imported = WebPPictureImportBGRX(&picture, rgb32.constBits(), int(rgb32.bytesPerLine()));
    } else {
        const QImage rgbx = rgb32.convertToFormat(QImage::Format_RGBX8888);
        imported = WebPPictureImportRGBX(&picture, rgbx.constBits(), int(rgbx.bytesPerLine()));
    }
    if (!imported) {
        fail(error, encodingErrorText(picture.error_code));
        return {};
    }

    // The memory writer collects libwebp's output and must be cleared on both the success and the
    // failure path, which is why the clear comes before any return.
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    const bool ok = WebPEncode(&config, &picture) != 0;
    if (!ok)
        fail(error, encodingErrorText(picture.error_code));
    QByteArray bytes;
    // A successful encode that wrote nothing still gives an empty result.
    if (ok && writer.size > 0)
        bytes = QByteArray(reinterpret_cast<const char*>(writer.mem), qsizetype(writer.size));
    WebPMemoryWriterClear(&writer);
    // Without sRGB or EXIF, the bare bitstream is returned as it is, and an empty result is never
    // passed to the mux.
    if (bytes.isEmpty() || (!meta.srgb && meta.exif.isEmpty()))
        return bytes;
    return withChunks(bytes, meta);
}

#include "WebpCodec.h"

#include "SrgbProfile.h"

#include <algorithm>
#include <memory>
#include <webp/encode.h>
#include <webp/mux.h>

namespace
{

struct PictureFree {
    void operator()(WebPPicture* p) const { WebPPictureFree(p); }
};
struct MuxDelete {
    void operator()(WebPMux* m) const { WebPMuxDelete(m); }
};

bool setChunk(WebPMux* mux, const char fourcc[4], const QByteArray& bytes)
{
    const WebPData data { reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()) };
    return WebPMuxSetChunk(mux, fourcc, &data, 1) == WEBP_MUX_OK;
}

QByteArray withChunks(const QByteArray& image, const OutputMetadata& meta)
{
    std::unique_ptr<WebPMux, MuxDelete> mux(WebPMuxNew());
    if (!mux)
        return {};
    const WebPData bitstream { reinterpret_cast<const uint8_t*>(image.constData()), size_t(image.size()) };
    if (WebPMuxSetImage(mux.get(), &bitstream, 1) != WEBP_MUX_OK)
        return {};
    if (meta.srgb && !srgbIccProfile().isEmpty() && !setChunk(mux.get(), "ICCP", srgbIccProfile()))
        return {};
    if (meta.exif.size() > 6 && !setChunk(mux.get(), "EXIF", exifWithoutHeader(meta.exif)))
        return {};
    WebPData out;
    WebPDataInit(&out);
    if (WebPMuxAssemble(mux.get(), &out) != WEBP_MUX_OK)
        return {};
    QByteArray bytes(reinterpret_cast<const char*>(out.bytes), qsizetype(out.size));
    WebPDataClear(&out);
    return bytes;
}

} // namespace

QByteArray encodeWebp(const QImage& rgb32, int quality, bool lossless, const OutputMetadata& meta)
{
    if (rgb32.isNull() || rgb32.format() != QImage::Format_RGB32 || rgb32.width() > WEBP_MAX_DIMENSION
        || rgb32.height() > WEBP_MAX_DIMENSION)
        return {};
    WebPConfig config;
    if (!WebPConfigInit(&config))
        return {};
    config.lossless = lossless ? 1 : 0;
    // For lossless the quality is the effort; libwebp's default keeps it as quick as lossy.
    config.quality = lossless ? 75.0f : float(std::clamp(quality, 0, 100));
    config.exact = lossless ? 1 : 0;
    if (!WebPValidateConfig(&config))
        return {};

    WebPPicture picture;
    if (!WebPPictureInit(&picture))
        return {};
    std::unique_ptr<WebPPicture, PictureFree> owner(&picture);
    picture.width = rgb32.width();
    picture.height = rgb32.height();
    picture.use_argb = lossless ? 1 : 0;
    // RGB32 is B, G, R, X in memory on little endian; elsewhere it is reordered first.
    bool imported;
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        imported = WebPPictureImportBGRX(&picture, rgb32.constBits(), int(rgb32.bytesPerLine()));
    } else {
        const QImage rgbx = rgb32.convertToFormat(QImage::Format_RGBX8888);
        imported = WebPPictureImportRGBX(&picture, rgbx.constBits(), int(rgbx.bytesPerLine()));
    }
    if (!imported)
        return {};

    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    const bool ok = WebPEncode(&config, &picture) != 0;
    QByteArray bytes;
    if (ok && writer.size > 0)
        bytes = QByteArray(reinterpret_cast<const char*>(writer.mem), qsizetype(writer.size));
    WebPMemoryWriterClear(&writer);
    if (bytes.isEmpty() || (!meta.srgb && meta.exif.isEmpty()))
        return bytes;
    return withChunks(bytes, meta);
}

#include "WebpDecoder.h"

#include "DecodeSteps.h"
#include "ExifReader.h"
#include "Orientation.h"

#include <QCoreApplication>
#include <QFile>
#include <cstring>
#include <memory>
#include <webp/decode.h>
#include <webp/demux.h>

namespace
{

struct DemuxDeleter {
    void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};
struct AnimDeleter {
    void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

QByteArray chunk(WebPDemuxer* demux, const char* fourcc)
{
    WebPChunkIterator it;
    QByteArray bytes;
    if (WebPDemuxGetChunk(demux, fourcc, 1, &it)) {
        bytes = QByteArray(reinterpret_cast<const char*>(it.chunk.bytes), qsizetype(it.chunk.size));
        WebPDemuxReleaseChunkIterator(&it);
    }
    return bytes;
}

bool parseExifChunk(QByteArray block, ExifInfo& exif)
{
    // Writers disagree on whether the chunk starts with "Exif\0\0"; the parser wants it.
    if (!block.startsWith(QByteArray("Exif\0\0", 6)))
        block.prepend(QByteArray("Exif\0\0", 6));
    return parseExifBlock(
        reinterpret_cast<const unsigned char*>(block.constData()), size_t(block.size()), exif);
}

QImage firstFrameOfAnimation(const WebPData& data, int w, int h)
{
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return {};
    options.color_mode = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_BGRA : MODE_ARGB;
    options.use_threads = 0;
    std::unique_ptr<WebPAnimDecoder, AnimDeleter> dec(WebPAnimDecoderNew(&data, &options));
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!dec || !WebPAnimDecoderGetNext(dec.get(), &canvas, &timestamp) || !canvas)
        return {};
    QImage image(w, h, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < h; ++y)
        std::memcpy(image.scanLine(y), canvas + size_t(y) * size_t(w) * 4, size_t(w) * 4);
    return image;
}

QImage decodeStill(const WebPData& data, int w, int h, QSize target, QString& error)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)
        || WebPGetFeatures(data.bytes, data.size, &config.input) != VP8_STATUS_OK) {
        error = QCoreApplication::translate("WebpDecoder", "WebP として読めません");
        return {};
    }
    const QSize size = target.isValid() ? target : QSize(w, h);
    if (target.isValid()) {
        config.options.use_scaling = 1;
        config.options.scaled_width = target.width();
        config.options.scaled_height = target.height();
    }
    QImage image(size, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    config.output.colorspace = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? MODE_BGRA : MODE_ARGB;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.bits();
    config.output.u.RGBA.stride = int(image.bytesPerLine());
    config.output.u.RGBA.size = size_t(image.sizeInBytes());
    const VP8StatusCode status = WebPDecode(data.bytes, data.size, &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        error
            = QCoreApplication::translate("WebpDecoder", "WebP を復号できません (状態 %1)").arg(int(status));
        return {};
    }
    return image;
}

} // namespace

DecodedPicture decodeWebpFile(const QString& path, const DecodeRequest& request)
{
    DecodedPicture r;
    QFile file(path);
    // A WebP file holds its whole picture in one RIFF chunk; larger than the limit is nonsense.
    if (!file.open(QIODevice::ReadOnly) || file.size() > request.maxBytes) {
        r.error = QCoreApplication::translate("WebpDecoder", "ﾌｧｲﾙを開けません");
        return r;
    }
    const QByteArray bytes = file.readAll();
    const WebPData data { reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()) };
    std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&data));
    if (!demux) {
        r.error = QCoreApplication::translate("WebpDecoder", "WebP ﾌｧｲﾙが途中で切れています");
        return r;
    }
    const int w = int(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
    const int h = int(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));
    const uint32_t flags = WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS);
    if (!pictureFits(w, h, request.maxBytes)) {
        r.error = QCoreApplication::translate("WebpDecoder", "大きすぎます (上限 1 GiB)");
        return r;
    }
    if (flags & EXIF_FLAG)
        r.hasExif = parseExifChunk(chunk(demux.get(), "EXIF"), r.exif);
    if (flags & ICCP_FLAG)
        r.icc = chunk(demux.get(), "ICCP");
    const int orientation = r.hasExif ? r.exif.orientation : 1;
    const bool swap = orientationSwapsAxes(orientation);
    r.fullWidth = swap ? h : w;
    r.fullHeight = swap ? w : h;

    const QSize target = reductionTarget(request.hint, w, h, orientation);
    const bool animated = flags & ANIMATION_FLAG;
    QImage stored = animated ? firstFrameOfAnimation(data, w, h) : decodeStill(data, w, h, target, r.error);
    if (stored.isNull()) {
        if (r.error.isEmpty())
            r.error = QCoreApplication::translate("WebpDecoder", "WebP を復号できません");
        return r;
    }
    // Without an alpha channel every pixel comes out opaque: nothing to lay over the background.
    const bool alpha = (flags & ALPHA_FLAG) || animated;
    for (int y = 0; alpha && y < stored.height(); ++y)
        flattenRow(reinterpret_cast<QRgb*>(stored.scanLine(y)), stored.width(), request.background, false);
    stored.reinterpretAsFormat(QImage::Format_RGB32);
    // A still picture came out at the target already; an animation's canvas is reduced here.
    r.pixels = finishPicture(std::move(stored), animated ? target : QSize(), orientation);
    return r;
}

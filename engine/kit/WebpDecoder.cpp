#include "WebpDecoder.h"

#include "CHandle.h"
#include "DecodeSteps.h"
#include "ExifReader.h"
#include "FailureReason.h"
#include "LanczosReducer.h"
#include "Orientation.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>
#include <webp/decode.h>
#include <webp/demux.h>

namespace
{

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

// The first frame of an animation on its canvas, laid over the background and reduced to
// target (when valid) row by row. Only the first frame is shown, so the canvas is transparent
// but for that frame: libwebp's animation decoder would hold three canvases (its own, the
// previous frame's, ours), 3 GiB for a canvas its header may claim in 136 bytes. Here the
// frame and the output are held, and counted against maxBytes before anything is allocated.
// Sets `converted` when the rows went to sRGB through `icc` first.
QImage firstFrame(WebPDemuxer* demux, int w, int h, QSize target, const DecodeRequest& request,
    const QByteArray& icc, bool& converted, QString& error)
{
    WebPIterator it;
    if (!WebPDemuxGetFrame(demux, 1, &it)) {
        error = QCoreApplication::translate("WebpDecoder", "ｱﾆﾒｰｼｮﾝにｺﾏがありません");
        return {};
    }
    CHandle<WebPIterator, WebPDemuxReleaseIterator> release(&it);
    const WebPData fragment { it.fragment.bytes, it.fragment.size };
    const int fx = it.x_offset, fy = it.y_offset, fw = it.width, fh = it.height;
    if (fx == 0 && fy == 0 && fw == w && fh == h) {
        QImage frame = decodeStill(fragment, w, h, target, error); // at the target already
        for (int y = 0; y < frame.height(); ++y)
            converted |= flattenRowToSrgb(
                reinterpret_cast<QRgb*>(frame.scanLine(y)), frame.width(), request.background, false, icc);
        frame.reinterpretAsFormat(QImage::Format_RGB32);
        return frame;
    }
    const bool reduce = target.isValid();
    const qint64 held = qint64(fw) * fh * 4
        + (reduce ? qint64(target.width()) * target.height() * 4 + qint64(w) * (4 + 16) : qint64(w) * h * 4);
    if (held > request.maxBytes) {
        error = overLimitReason(w, h, request.maxBytes);
        return {};
    }
    const QImage frame = decodeStill(fragment, fw, fh, QSize(), error);
    if (frame.isNull())
        return {};
    LanczosReducer reducer(
        reduce ? w : 1, reduce ? h : 1, reduce ? target.width() : 1, reduce ? target.height() : 1);
    QImage canvas = reduce ? QImage() : QImage(w, h, QImage::Format_RGB32);
    if (reduce ? !reducer.isValid() : canvas.isNull())
        return {};
    std::vector<QRgb> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        std::fill(row.begin(), row.end(), QRgb(0)); // transparent
        if (y >= fy && y < fy + fh)
            std::memcpy(row.data() + fx, frame.constScanLine(y - fy), size_t(fw) * 4);
        converted |= flattenRowToSrgb(row.data(), w, request.background, false, icc);
        if (reduce)
            reducer.addRow(reinterpret_cast<const uchar*>(row.data()));
        else
            std::memcpy(canvas.scanLine(y), row.data(), size_t(w) * 4);
    }
    return reduce ? reducer.result() : canvas;
}

} // namespace

bool looksLikeWebp(const QByteArray& head)
{
    return head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP";
}

DecodedPicture decodeWebpFile(const QString& path, const DecodeRequest& request)
{
    DecodedPicture r;
    QFile file(path);
    // A WebP file holds its whole picture in one RIFF chunk; larger than the limit is nonsense.
    if (!file.open(QIODevice::ReadOnly)) {
        r.error = openFailureReason(file);
        return r;
    }
    if (file.size() > request.maxBytes) {
        r.error = QCoreApplication::translate(
            "WebpDecoder", "大きすぎます: %1 ﾊﾞｲﾄの WebP ﾌｧｲﾙは上限の %2 を超えます")
                      .arg(file.size())
                      .arg(byteLimitText(request.maxBytes));
        return r;
    }
    const QByteArray bytes = file.readAll();
    const WebPData data { reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()) };
    CHandle<WebPDemuxer, WebPDemuxDelete> demux(WebPDemux(&data));
    if (!demux) {
        r.error = QCoreApplication::translate("WebpDecoder", "WebP ﾌｧｲﾙが途中で切れています");
        return r;
    }
    const int w = int(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
    const int h = int(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));
    const uint32_t flags = WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS);
    if (!pictureFits(w, h, request.maxBytes)) {
        r.error = overLimitReason(w, h, request.maxBytes);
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
    bool converted = false;
    QImage stored = animated ? firstFrame(demux.get(), w, h, target, request, r.icc, converted, r.error)
                             : decodeStill(data, w, h, target, r.error);
    if (stored.isNull()) {
        if (r.error.isEmpty())
            r.error = QCoreApplication::translate("WebpDecoder", "WebP を復号できません");
        return r;
    }
    // Without an alpha channel every pixel comes out opaque: nothing to lay over the background.
    const bool alpha = (flags & ALPHA_FLAG) && !animated;
    for (int y = 0; alpha && y < stored.height(); ++y)
        converted |= flattenRowToSrgb(
            reinterpret_cast<QRgb*>(stored.scanLine(y)), stored.width(), request.background, false, r.icc);
    if (converted)
        r.icc.clear();
    stored.reinterpretAsFormat(QImage::Format_RGB32);
    // At the target already.
    r.pixels = finishPicture(std::move(stored), QSize(), orientation);
    return r;
}

#include "ImageKit.h"

#include "AreaReducer.h"
#include "BmpCodec.h"
#include "GifCodec.h"
#include "HeifDecoder.h"
#include "IccConverter.h"
#include "JpegCodec.h"
#include "PngCodec.h"
#include "PngDecoder.h"
#include "SharpenFilter.h"
#include "SourceSniffer.h"
#include "TextRenderer.h"
#include "TiffCodec.h"
#include "TiffDecoder.h"
#include "WebpDecoder.h"
#include "platform/AtomicFileWriter.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace
{

struct Entry {
    QImage pixels; // RGB32 or Indexed8
    int logicalWidth = 0; // full photo size; differs from pixels only after a scaled decode
    int logicalHeight = 0;
    bool hasExif = false;
    ExifInfo exif;
};

bool isByte(int v)
{
    return v >= 0 && v <= 255;
}

bool sizeAllowed(int w, int h)
{
    return w >= 1 && h >= 1 && qint64(w) * h * 4 <= ImageKit::kMaxDecodedBytes;
}

// Every operation works in RGB32; a palette image is expanded first.
// An encoder that produced nothing must not replace a good file with an empty one.
bool saveEncoded(const QString& path, const QByteArray& bytes)
{
    return !bytes.isEmpty() && writeFileAtomically(path, bytes);
}

QImage asRgb32(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

struct ImageKit::Table {
    mutable std::mutex mutex;
    std::unordered_map<ImageHandle, Entry> entries;
    ImageHandle lastId = 0;
    std::atomic<qint64> maxBytes { ImageKit::kMaxDecodedBytes };

    ImageHandle add(Entry e)
    {
        if (e.pixels.isNull())
            return 0;
        if (e.logicalWidth <= 0 || e.logicalHeight <= 0) {
            e.logicalWidth = e.pixels.width();
            e.logicalHeight = e.pixels.height();
        }
        std::lock_guard<std::mutex> lock(mutex);
        // Ids count up and wrap, skipping 0 and ids still alive, so a stale id is not reused soon.
        do {
            ++lastId;
        } while (lastId == 0 || entries.count(lastId));
        entries.emplace(lastId, std::move(e));
        return lastId;
    }

    ImageHandle add(const QImage& pixels) { return add(Entry { pixels, 0, 0, false, {} }); }

    // A shallow copy (QImage is implicitly shared): pixel work then runs without the lock.
    std::optional<Entry> get(ImageHandle h) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = entries.find(h);
        if (it == entries.end())
            return std::nullopt;
        return it->second;
    }

    bool replacePixels(ImageHandle h, const QImage& pixels)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = entries.find(h);
        if (it == entries.end())
            return false;
        it->second.pixels = pixels;
        return true;
    }
};

ImageKit::ImageKit()
    : d(std::make_unique<Table>())
{
}
ImageKit::~ImageKit() = default;

ImageHandle ImageKit::IKJpegFileLoad(const QString& path, JpegLoadHint hint)
{
    DecodedJpeg j = decodeJpegFile(path, hint, d->maxBytes);
    if (j.pixels.isNull())
        return 0;
    return d->add(Entry { std::move(j.pixels), j.fullWidth, j.fullHeight, j.hasExif, j.exif });
}

ImageHandle ImageKit::IKBmpFileLoad(const QString& path)
{
    return d->add(decodeBmpFile(path, d->maxBytes));
}

namespace
{

DecodedPicture decodeByContent(const QString& path, const DecodeRequest& request)
{
    switch (sniffSourceFile(path)) {
    case SourceKind::Jpeg: {
        DecodedJpeg j = decodeJpegFile(path, request.hint, request.maxBytes);
        DecodedPicture p;
        p.pixels = std::move(j.pixels);
        p.fullWidth = j.fullWidth;
        p.fullHeight = j.fullHeight;
        p.hasExif = j.hasExif;
        p.exif = j.exif;
        p.icc = std::move(j.icc);
        if (p.pixels.isNull())
            p.error = QStringLiteral("not a readable JPEG");
        return p;
    }
    case SourceKind::Bmp: {
        DecodedPicture p;
        p.pixels = decodeBmpFile(path, request.maxBytes);
        if (p.pixels.isNull())
            p.error = QStringLiteral("not a readable BMP");
        return p;
    }
    case SourceKind::Png:
        return decodePngFile(path, request);
    case SourceKind::Tiff:
        return decodeTiffFile(path, request);
    case SourceKind::Webp:
        return decodeWebpFile(path, request);
    case SourceKind::Heif:
        return decodeHeifFile(path, request);
    case SourceKind::Unknown:
        break;
    }
    DecodedPicture p;
    p.error = QStringLiteral("unknown file format");
    return p;
}

} // namespace

ImageHandle ImageKit::IKPictureFileLoad(
    const QString& path, JpegLoadHint hint, QRgb background, QString* error)
{
    DecodeRequest request;
    request.hint = std::move(hint);
    request.hint.colourManaged = true;
    request.background = background;
    request.maxBytes = d->maxBytes;
    DecodedPicture p = decodeByContent(path, request);
    if (p.pixels.isNull() || p.pixels.format() != QImage::Format_RGB32) {
        if (error)
            *error = p.error.isEmpty() ? QStringLiteral("cannot decode") : p.error;
        return 0;
    }
    // At the reduced size: the conversion costs what the output costs.
    if (!p.icc.isEmpty())
        convertRgbToSrgb(p.pixels, p.icc);
    return d->add(Entry { std::move(p.pixels), p.fullWidth, p.fullHeight, p.hasExif, p.exif });
}

void ImageKit::setDecodeLimit(qint64 bytes)
{
    d->maxBytes = std::min(bytes, kMaxDecodedBytes);
}

ImageHandle ImageKit::IKCreateImage(int w, int h, int r, int g, int b)
{
    if (!sizeAllowed(w, h) || !isByte(r) || !isByte(g) || !isByte(b))
        return 0;
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return 0;
    image.fill(qRgb(r, g, b));
    return d->add(image);
}

ImageHandle ImageKit::IKResize(ImageHandle src, int w, int h, bool interpolate)
{
    const auto e = d->get(src);
    if (!e || !sizeAllowed(w, h))
        return 0;
    // From the actual pixels: after a scaled decode they are smaller than the logical size,
    // and scaling them to the caller's size gives the same geometry as a full decode.
    const QImage pixels = asRgb32(e->pixels);
    // Already that size (a decode that averaged as it went): share the pixels, copy nothing.
    if (w == pixels.width() && h == pixels.height())
        return d->add(pixels);
    if (interpolate && w <= pixels.width() && h <= pixels.height())
        return d->add(areaScaleDown(pixels, w, h));
    // Enlarging (on either axis) interpolates linearly, which Qt's smooth scaling does.
    const QImage scaled = pixels.scaled(
        w, h, Qt::IgnoreAspectRatio, interpolate ? Qt::SmoothTransformation : Qt::FastTransformation);
    return d->add(asRgb32(scaled));
}

ImageHandle ImageKit::IKCutRectImage(ImageHandle src, const CropRect& rect)
{
    const auto e = d->get(src);
    if (!e)
        return 0;
    const QImage& p = e->pixels;
    if (rect.left < 0 || rect.top < 0 || rect.right < rect.left || rect.bottom < rect.top
        || rect.right >= p.width() || rect.bottom >= p.height())
        return 0;
    return d->add(asRgb32(p.copy(QRect(QPoint(rect.left, rect.top), QPoint(rect.right, rect.bottom)))));
}

ImageHandle ImageKit::IKLayer(
    ImageHandle base, ImageHandle over, int opacity, bool useKeyColor, int r, int g, int b, int x, int y)
{
    if (!isByte(opacity) || !isByte(r) || !isByte(g) || !isByte(b))
        return 0;
    const auto eb = d->get(base);
    const auto eo = d->get(over);
    if (!eb || !eo)
        return 0;
    const QImage under = asRgb32(eb->pixels);
    const QImage top = asRgb32(eo->pixels);
    QImage out(under.size(), QImage::Format_RGB32);
    if (out.isNull())
        return 0;
    const QRect area = out.rect().intersected(QRect(x, y, top.width(), top.height()));
    const QRgb key = qRgb(r, g, b) & 0xFFFFFF;
    const int a = opacity, ia = 255 - opacity;
    const size_t rowBytes = size_t(out.width()) * 4;
    // One pass: each output row is written once, from the base around the picture and from
    // the picture over it, instead of copying the whole base and then overwriting the middle.
    for (int ty = 0; ty < out.height(); ++ty) {
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(ty));
        const QRgb* base = reinterpret_cast<const QRgb*>(under.constScanLine(ty));
        if (area.isEmpty() || ty < area.top() || ty > area.bottom()) {
            std::memcpy(dst, base, rowBytes);
            continue;
        }
        std::memcpy(dst, base, size_t(area.left()) * 4);
        std::memcpy(dst + area.right() + 1, base + area.right() + 1, size_t(out.width() - area.right() - 1) * 4);
        const QRgb* src = reinterpret_cast<const QRgb*>(top.constScanLine(ty - y));
        if (a == 255 && !useKeyColor) {
            // The common case (a photo placed on its canvas): a straight copy, vectorised.
            for (int tx = area.left(); tx <= area.right(); ++tx)
                dst[tx] = src[tx - x] | 0xFF000000;
            continue;
        }
        for (int tx = area.left(); tx <= area.right(); ++tx) {
            const QRgb o = src[tx - x];
            const QRgb u = base[tx];
            if (useKeyColor && (o & 0xFFFFFF) == key) {
                dst[tx] = u;
                continue;
            }
            if (a == 255) {
                dst[tx] = o | 0xFF000000;
                continue;
            }
            // Rounded to nearest: (over*a + base*(255-a) + 127) / 255.
            dst[tx] = qRgb((qRed(o) * a + qRed(u) * ia + 127) / 255,
                (qGreen(o) * a + qGreen(u) * ia + 127) / 255, (qBlue(o) * a + qBlue(u) * ia + 127) / 255);
        }
    }
    return d->add(out);
}

ImageHandle ImageKit::IKConvertColor(ImageHandle src)
{
    const auto e = d->get(src);
    if (!e)
        return 0;
    return d->add(quantizeTo256(asRgb32(e->pixels)));
}

ImageHandle ImageKit::IKSharp(ImageHandle src, int level)
{
    if (!isByte(level))
        return 0;
    const auto e = d->get(src);
    if (!e)
        return 0;
    return d->add(sharpenImage(asRgb32(e->pixels), level));
}

bool ImageKit::IKGetImageType(ImageHandle h, ImageInfo& info) const
{
    const auto e = d->get(h);
    if (!e)
        return false;
    info.width = e->logicalWidth;
    info.height = e->logicalHeight;
    info.bitsPerPixel = e->pixels.format() == QImage::Format_Indexed8 ? 8 : 24;
    return true;
}

bool ImageKit::IKJpegExifInfo(const QString& path, ExifInfo& info) const
{
    return readJpegFileExif(path, info);
}

bool ImageKit::IKImageExifInfo(ImageHandle h, ExifInfo& info) const
{
    const auto e = d->get(h);
    if (!e || !e->hasExif)
        return false;
    info = e->exif;
    return true;
}

bool ImageKit::IKGetTextExtent(const TextInfo& ti, const QString& text, int& w, int& h) const
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    measureText(ti, text, w, h);
    return true;
}

bool ImageKit::IKTextOut(ImageHandle h, int x, int y, const TextInfo& ti, const QString& text)
{
    const auto e = d->get(h);
    if (!e || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // Drawn on a private copy and stored back, so readers of the handle never see half a stamp.
    QImage image = asRgb32(e->pixels).copy();
    if (!drawText(image, x, y, ti, text))
        return false;
    return d->replacePixels(h, image);
}

bool ImageKit::IKJpegFileSave(
    const QString& path, ImageHandle h, bool progressive, int quality, int downSampCode)
{
    const auto e = d->get(h);
    return e && saveEncoded(path, encodeJpeg(asRgb32(e->pixels), progressive, quality, downSampCode));
}

bool ImageKit::IKBmpFileSave(const QString& path, ImageHandle h)
{
    const auto e = d->get(h);
    return e && saveEncoded(path, encodeBmp24(asRgb32(e->pixels)));
}

bool ImageKit::IKTiffFileSave(const QString& path, ImageHandle h, int tiffCompression)
{
    const auto e = d->get(h);
    return e && saveEncoded(path, encodeTiff(asRgb32(e->pixels), tiffCompression));
}

bool ImageKit::IKGifFileSave(const QString& path, ImageHandle h8)
{
    const auto e = d->get(h8);
    return e && saveEncoded(path, encodeGif(e->pixels));
}

bool ImageKit::IKPngFileSave(const QString& path, ImageHandle h)
{
    const auto e = d->get(h);
    return e && saveEncoded(path, encodePng(e->pixels));
}

bool ImageKit::IKFreeMemory(ImageHandle h)
{
    Entry released; // destroyed after the lock is dropped: freeing pixels needs no lock
    std::lock_guard<std::mutex> lock(d->mutex);
    const auto it = d->entries.find(h);
    if (it == d->entries.end())
        return false;
    released = std::move(it->second);
    d->entries.erase(it);
    return true;
}

int ImageKit::liveCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return int(d->entries.size());
}

QImage ImageKit::toQImage(ImageHandle h) const
{
    const auto e = d->get(h);
    return e ? e->pixels : QImage();
}

ImageHandle ImageKit::adopt(const QImage& image)
{
    if (image.isNull() || !sizeAllowed(image.width(), image.height()))
        return 0;
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() <= 256)
        return d->add(image);
    return d->add(asRgb32(image));
}

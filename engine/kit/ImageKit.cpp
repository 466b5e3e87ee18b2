#include "ImageKit.h"

#include "AreaReducer.h"
#include "AvifCodec.h"
#include "BmpCodec.h"
#include "FailureReason.h"
#include "GifCodec.h"
#include "HeifDecoder.h"
#include "IccConverter.h"
#include "ImpliedProfile.h"
#include "JpegCodec.h"
#include "KitLog.h"
#include "PngCodec.h"
#include "PngDecoder.h"
#include "RawDecoder.h"
#include "SharpenFilter.h"
#include "SourceSniffer.h"
#include "TextRenderer.h"
#include "TiffCodec.h"
#include "TiffDecoder.h"
#include "WebpCodec.h"
#include "WebpDecoder.h"
#include "platform/AtomicFileWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace
{

struct Entry {
    QImage pixels; // RGB32 or Indexed8
    PhotoSize photo; // differs from the pixels' size only after a reducing decode
    bool hasExif = false;
    ExifInfo exif;
};

bool isByte(int v)
{
    return v >= 0 && v <= 255;
}

// Every failure leaves its reason for the caller (see FailureReason.h) and in the log.
ImageHandle fail(const QString& reason)
{
    setFailureReason(reason);
    qCDebug(lcKit) << "failed:" << reason;
    return 0;
}

bool failed(const QString& reason)
{
    fail(reason);
    return false;
}

bool sizeAllowed(int w, int h, qint64 maxBytes)
{
    return w >= 1 && h >= 1 && qint64(w) * h * 4 <= maxBytes;
}

QString sizeRefusal(int w, int h, qint64 maxBytes)
{
    if (w < 1 || h < 1)
        return QCoreApplication::translate("ImageKit", "大きさが不正です (%1×%2)").arg(w).arg(h);
    return overLimitReason(w, h, maxBytes);
}

QString badHandle(ImageHandle h)
{
    return QCoreApplication::translate("ImageKit", "画像がありません (ﾊﾝﾄﾞﾙ %1)").arg(h);
}

QString colourOutOfRange(int r, int g, int b)
{
    return QCoreApplication::translate("ImageKit", "色が 0〜255 の外です (%1, %2, %3)").arg(r).arg(g).arg(b);
}

// An encoder that produced nothing must not replace a good file with an empty one.
bool saveEncoded(const FileTarget& target, const QByteArray& bytes, const char* format)
{
    if (bytes.isEmpty())
        return failed(
            QCoreApplication::translate("ImageKit", "%1 に変換できません").arg(QLatin1String(format)));
    QString why;
    switch (writeFileAtomically(target, bytes, &why).outcome) {
    case WrittenFile::Written:
        return true;
    case WrittenFile::NameTaken:
        return failed(QCoreApplication::translate("ImageKit", "同じ名前のﾌｧｲﾙがあります"));
    case WrittenFile::Failed:
        break;
    }
    return failed(why);
}

// Every operation works in RGB32; a palette image is expanded first.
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
    std::atomic<bool> rawEmbeddedPreview { false };

    ImageHandle add(Entry e)
    {
        // The operations hand over a null image only when Qt could not allocate one.
        if (e.pixels.isNull())
            return fail(QCoreApplication::translate("ImageKit", "ﾒﾓﾘが足りません"));
        if (e.photo.width <= 0 || e.photo.height <= 0)
            e.photo = { e.pixels.width(), e.pixels.height() };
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
    if (const QString refused = sourceFileReason(path); !refused.isEmpty())
        return fail(refused);
    DecodedJpeg j = decodeJpegFile(path, hint, d->maxBytes);
    if (j.pixels.isNull())
        return fail(j.error);
    return d->add(Entry { std::move(j.pixels), j.fullWidth, j.fullHeight, j.hasExif, j.exif });
}

ImageHandle ImageKit::IKBmpFileLoad(const QString& path)
{
    if (const QString refused = sourceFileReason(path); !refused.isEmpty())
        return fail(refused);
    QString error;
    const QImage image = decodeBmpFile(path, d->maxBytes, error);
    if (image.isNull())
        return fail(error);
    return d->add(image);
}

QString ImageKit::IKLastError() const
{
    return failureReason();
}

namespace
{

DecodedPicture decodeByContent(const QString& path, const DecodeRequest& request)
{
    // Before any decoder opens it: an entry swapped for a FIFO since the listing would make
    // their blocking opens wait for a writer forever.
    if (QString refused = sourceFileReason(path); !refused.isEmpty()) {
        DecodedPicture p;
        p.error = std::move(refused);
        return p;
    }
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
        p.error = j.error;
        return p;
    }
    case SourceKind::Bmp: {
        DecodedPicture p;
        p.pixels = decodeBmpFile(path, request.maxBytes, p.error);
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
    case SourceKind::Raw: // moves into the source table with the others
        return decodeRawFile(path, request);
    case SourceKind::Unknown:
        break;
    }
    DecodedPicture p;
    // Say the plain fault where there is one: no file, no permission, nothing in it.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        p.error = QFileInfo::exists(path)
            ? QCoreApplication::translate("ImageKit", "ﾌｧｲﾙを開けません (%1)").arg(file.errorString())
            : openFailureReason(ENOENT);
    else if (file.size() == 0)
        p.error = QCoreApplication::translate("ImageKit", "ﾌｧｲﾙが空です");
    else
        p.error = QCoreApplication::translate("ImageKit", "読める画像形式ではありません");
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
    request.rawEmbeddedPreview = d->rawEmbeddedPreview;
    DecodedPicture p = decodeByContent(path, request);
    if (p.pixels.isNull() || p.pixels.format() != QImage::Format_RGB32) {
        if (error)
            *error = p.error.isEmpty() ? QCoreApplication::translate("ImageKit", "画像を復号できません")
                                       : p.error;
        return 0;
    }
    if (p.icc.isEmpty() && p.hasExif && p.exif.adobeRgb)
        p.icc = adobeRgbProfile();
    // At the reduced size: the conversion costs what the output costs.
    if (!p.icc.isEmpty())
        convertRgbToSrgb(p.pixels, p.icc);
    return d->add(Entry { std::move(p.pixels), p.fullWidth, p.fullHeight, p.hasExif, p.exif });
}

void ImageKit::setDecodeLimit(qint64 bytes)
{
    d->maxBytes = std::min(bytes, kMaxDecodedBytes);
}

void ImageKit::setRawEmbeddedPreview(bool on)
{
    d->rawEmbeddedPreview = on;
}

ImageHandle ImageKit::IKCreateImage(int w, int h, int r, int g, int b)
{
    if (!sizeAllowed(w, h, d->maxBytes))
        return fail(sizeRefusal(w, h, d->maxBytes));
    if (!isByte(r) || !isByte(g) || !isByte(b))
        return fail(colourOutOfRange(r, g, b));
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return fail(outOfMemoryReason(w, h));
    image.fill(qRgb(r, g, b));
    return d->add(image);
}

ImageHandle ImageKit::IKResize(ImageHandle src, int w, int h, bool interpolate)
{
    const auto e = d->get(src);
    if (!e)
        return fail(badHandle(src));
    if (!sizeAllowed(w, h, d->maxBytes))
        return fail(sizeRefusal(w, h, d->maxBytes));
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
        return fail(badHandle(src));
    const QImage& p = e->pixels;
    if (rect.left < 0 || rect.top < 0 || rect.right < rect.left || rect.bottom < rect.top
        || rect.right >= p.width() || rect.bottom >= p.height())
        return fail(
            QCoreApplication::translate("ImageKit", "切り抜く範囲 (%1, %2)-(%3, %4) が %5×%6 の画像の外です")
                .arg(rect.left)
                .arg(rect.top)
                .arg(rect.right)
                .arg(rect.bottom)
                .arg(p.width())
                .arg(p.height()));
    return d->add(asRgb32(p.copy(QRect(QPoint(rect.left, rect.top), QPoint(rect.right, rect.bottom)))));
}

ImageHandle ImageKit::IKLayer(
    ImageHandle base, ImageHandle over, int opacity, bool useKeyColor, int r, int g, int b, int x, int y)
{
    if (!isByte(opacity))
        return fail(QCoreApplication::translate("ImageKit", "不透明度 %1 が 0〜255 の外です").arg(opacity));
    if (!isByte(r) || !isByte(g) || !isByte(b))
        return fail(colourOutOfRange(r, g, b));
    const auto eb = d->get(base);
    const auto eo = d->get(over);
    if (!eb || !eo)
        return fail(badHandle(eb ? over : base));
    const QImage under = asRgb32(eb->pixels);
    const QImage top = asRgb32(eo->pixels);
    QImage out(under.size(), QImage::Format_RGB32);
    if (out.isNull())
        return fail(outOfMemoryReason(under.width(), under.height()));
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
        std::memcpy(
            dst + area.right() + 1, base + area.right() + 1, size_t(out.width() - area.right() - 1) * 4);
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
        return fail(badHandle(src));
    const QImage indexed = quantizeTo256(asRgb32(e->pixels));
    if (indexed.isNull())
        return fail(QCoreApplication::translate("ImageKit", "256 色に減らせません"));
    return d->add(indexed);
}

ImageHandle ImageKit::IKSharp(ImageHandle src, int level)
{
    if (!isByte(level))
        return fail(QCoreApplication::translate("ImageKit", "ｼｬｰﾌﾟの強さ %1 が 0〜255 の外です").arg(level));
    const auto e = d->get(src);
    if (!e)
        return fail(badHandle(src));
    const QImage sharpened = sharpenImage(asRgb32(e->pixels), level);
    if (sharpened.isNull())
        return fail(outOfMemoryReason(e->pixels.width(), e->pixels.height()));
    return d->add(sharpened);
}

bool ImageKit::IKGetImageType(ImageHandle h, ImageInfo& info) const
{
    const auto e = d->get(h);
    if (!e)
        return failed(badHandle(h));
    info.photo = e->photo;
    info.held = { e->pixels.width(), e->pixels.height() };
    info.bitsPerPixel = e->pixels.format() == QImage::Format_Indexed8 ? 8 : 24;
    return true;
}

bool ImageKit::IKJpegExifInfo(const QString& path, ExifInfo& info) const
{
    return readJpegFileExif(path, info);
}

bool ImageKit::IKRawExifInfo(const QString& path, ExifInfo& info) const
{
    return readRawFileExif(path, info);
}

bool ImageKit::IKImageExifInfo(ImageHandle h, ExifInfo& info) const
{
    const auto e = d->get(h);
    if (!e || !e->hasExif)
        return false;
    info = e->exif;
    return true;
}

namespace
{
bool canDrawText()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return true;
    return failed(QCoreApplication::translate("ImageKit", "文字を描けません (QGuiApplication がありません)"));
}
} // namespace

bool ImageKit::IKGetTextExtent(const TextInfo& ti, const QString& text, int& w, int& h) const
{
    if (!canDrawText())
        return false;
    measureText(ti, text, w, h);
    return true;
}

bool ImageKit::IKTextOut(ImageHandle h, int x, int y, const TextInfo& ti, const QString& text)
{
    const auto e = d->get(h);
    if (!e)
        return failed(badHandle(h));
    if (!canDrawText())
        return false;
    // Drawn on a private copy and stored back, so readers of the handle never see half a stamp.
    QImage image = asRgb32(e->pixels).copy();
    if (!drawText(image, x, y, ti, text))
        return failed(QCoreApplication::translate("ImageKit", "文字を描けません"));
    return d->replacePixels(h, image) || failed(badHandle(h));
}

bool ImageKit::IKJpegFileSave(const FileTarget& target, ImageHandle h, bool progressive, int quality,
    int downSampCode, const OutputMetadata& meta)
{
    const auto e = d->get(h);
    if (!e)
        return failed(badHandle(h));
    return saveEncoded(
        target, encodeJpeg(asRgb32(e->pixels), progressive, quality, downSampCode, meta), "JPEG");
}

bool ImageKit::IKBmpFileSave(const FileTarget& target, ImageHandle h)
{
    const auto e = d->get(h);
    if (!e)
        return failed(badHandle(h));
    return saveEncoded(target, encodeBmp24(asRgb32(e->pixels)), "BMP");
}

bool ImageKit::IKTiffFileSave(
    const FileTarget& target, ImageHandle h, int tiffCompression, const OutputMetadata& meta)
{
    const auto e = d->get(h);
    if (!e)
        return failed(badHandle(h));
    return saveEncoded(target, encodeTiff(asRgb32(e->pixels), tiffCompression, meta), "TIFF");
}

bool ImageKit::IKGifFileSave(const FileTarget& target, ImageHandle h8)
{
    const auto e = d->get(h8);
    if (!e)
        return failed(badHandle(h8));
    QString why;
    const QByteArray bytes = encodeGif(e->pixels, &why);
    if (bytes.isEmpty() && !why.isEmpty())
        return failed(QCoreApplication::translate("ImageKit", "GIF に変換できません (%1)").arg(why));
    return saveEncoded(target, bytes, "GIF");
}

bool ImageKit::IKPngFileSave(const FileTarget& target, ImageHandle h, const OutputMetadata& meta)
{
    const auto e = d->get(h);
    if (!e)
        return failed(badHandle(h));
    return saveEncoded(target, encodePng(e->pixels, meta), "PNG");
}

bool ImageKit::IKWebpFileSave(
    const FileTarget& target, ImageHandle h, int quality, bool lossless, const OutputMetadata& meta)
{
    const auto e = d->get(h);
    if (!e)
        return failed(badHandle(h));
    QString why;
    const QByteArray bytes = encodeWebp(asRgb32(e->pixels), quality, lossless, meta, &why);
    if (bytes.isEmpty() && !why.isEmpty())
        return failed(QCoreApplication::translate("ImageKit", "WebP に変換できません (%1)").arg(why));
    return saveEncoded(target, bytes, "WebP");
}

bool ImageKit::IKAvifFileSave(const FileTarget& target, ImageHandle h, int quality, int speed,
    int downSampCode, const OutputMetadata& meta)
{
    const auto e = d->get(h);
    if (!e)
        return failed(badHandle(h));
    QString why;
    const QByteArray bytes = encodeAvif(asRgb32(e->pixels), quality, speed, downSampCode, meta, &why);
    if (bytes.isEmpty() && !why.isEmpty())
        return failed(QCoreApplication::translate("ImageKit", "AVIF に変換できません (%1)").arg(why));
    return saveEncoded(target, bytes, "AVIF");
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
    if (image.isNull())
        return fail(QCoreApplication::translate("ImageKit", "画像がありません"));
    if (!sizeAllowed(image.width(), image.height(), d->maxBytes))
        return fail(sizeRefusal(image.width(), image.height(), d->maxBytes));
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() <= 256)
        return d->add(image);
    return d->add(asRgb32(image));
}

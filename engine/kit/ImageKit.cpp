/*
 * Keeps pictures in a table keyed by integer handles and implements the kit's operations over it:
 * loading with colour management, creating, resizing, cropping, layering, reducing to 256 colours,
 * sharpening, drawing text, saving and freeing. Each operation takes a shallow copy of its source
 * entry under the table's mutex and works on the pixels without the lock. Most add their result as
 * a new entry with a new handle, but IKTextOut replaces the pixels of the handle it was given.
 * Failures return handle 0 or false and leave a reason through setFailureReason for IKLastError.
 * Sizes are checked against a byte limit that setDecodeLimit sets, capped at kMaxDecodedBytes.
 */
#include "ImageKit.h"

#include "CodecTable.h"
#include "FailureReason.h"
#include "GifCodec.h"
#include "IccConverter.h"
#include "ImpliedProfile.h"
#include "JpegCodec.h"
#include "KitLog.h"
#include "LanczosReducer.h"
#include "SharpenFilter.h"
#include "TextRenderer.h"
#include "platform/AtomicFileWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace
{

// One table entry. photo keeps the full size of a reduced decode; add() fills it from the pixels
// when it is not positive.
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
bool saveEncoded(const FileTarget& target, const Encoded& encoded, const char* format)
{
    if (encoded.bytes.isEmpty()) {
        const QString what
            = QCoreApplication::translate("ImageKit", "%1 に変換できません").arg(QLatin1String(format));
        return failed(encoded.reason.isEmpty() ? what : QStringLiteral("%1 (%2)").arg(what, encoded.reason));
    }
    QString why;
    // NameTaken gets its own message, while Failed passes on the reason the writer reported.
    switch (writeFileAtomically(target, encoded.bytes, &why).outcome) {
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
    // An RGB32 image is returned as it is, sharing its pixels; any other format is converted.
    return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

// mutex guards entries and lastId; maxBytes is atomic, so size checks read it without the lock.
struct ImageKit::Table {
    mutable std::mutex mutex;
    std::unordered_map<ImageHandle, Entry> entries;
    ImageHandle lastId = 0;
    std::atomic<qint64> maxBytes { ImageKit::kMaxDecodedBytes };

    ImageHandle add(Entry e)
    {
        // The operations hand over a null image only when Qt could not allocate one.
        if (e.pixels.isNull())
            return fail(QCoreApplication::translate("ImageKit", "ﾒﾓﾘが足りません"));
        // A zero or negative photo size, which every operation result passes, takes the pixels'
        // size.
        if (e.photo.width <= 0 || e.photo.height <= 0)
            e.photo = { e.pixels.width(), e.pixels.height() };
        std::lock_guard<std::mutex> lock(mutex);
        // Ids count up and wrap, skipping 0 and ids still alive, so a stale id is not reused soon.
        do {
            // E.g. with handles 2 and 3 alive and lastId at 1, the loop passes 2 and 3 and takes
            // 4.
            ++lastId;
        } while (lastId == 0 || entries.count(lastId));
        entries.emplace(lastId, std::move(e));
        return lastId;
    }

    // The 0×0 photo size makes the other add use the pixel size, and no Exif is attached.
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

    // Gives false when the handle was freed after it was read, so the caller learns that its
    // result was dropped.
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

ImageHandle ImageKit::IKJpegFileLoad(const QString& path, LoadHint hint)
{
    return load(path, DecodeRequest { std::move(hint) }, sourceCodecOf(SourceKind::Jpeg));
}

ImageHandle ImageKit::IKBmpFileLoad(const QString& path)
{
    return load(path, DecodeRequest {}, sourceCodecOf(SourceKind::Bmp));
}

// No codec is given, so load() leaves the choice to decodeSourceFile, and colour management is
// turned on whatever the hint says.
ImageHandle ImageKit::loadPicture(const QString& path, LoadHint hint, QRgb background)
{
    DecodeRequest request { std::move(hint), background };
    request.hint.colourManaged = true;
    return load(path, request, nullptr);
}

ImageHandle ImageKit::load(const QString& path, const DecodeRequest& asked, const SourceCodec* codec)
{
    DecodeRequest request = asked;
    // The caller's limit can only tighten the kit's own.
    request.maxBytes = std::min<qint64>(request.maxBytes, d->maxBytes);
    DecodedPicture p;
    // With a fixed codec, sourceFileReason is checked first, and a non-empty reason stops the
    // decode.
    if (!codec)
        p = decodeSourceFile(path, request);
    else if (QString refused = sourceFileReason(path); !refused.isEmpty())
        p.error = std::move(refused);
    else
        p = codec->decode(path, request);
    // Only an RGB32 result is accepted; a null or other-format result fails, with the decoder's
    // error when it gave one.
    if (p.pixels.isNull() || p.pixels.format() != QImage::Format_RGB32)
        return fail(
            p.error.isEmpty() ? QCoreApplication::translate("ImageKit", "画像を復号できません") : p.error);
    if (request.hint.colourManaged) {
        // A photo whose Exif marks it Adobe RGB but which embeds no profile gets the built-in
        // Adobe RGB profile.
        if (p.icc.isEmpty() && p.hasExif && p.exif.adobeRgb)
            p.icc = adobeRgbProfile();
        // At the reduced size: the conversion costs what the output costs.
        if (!p.icc.isEmpty() && !convertRgbToSrgb(p.pixels, p.icc)) {
            // An unconverted picture is still kept unless rgbProfileProblem calls the problem
            // fatal; e.g. a CMYK profile on an RGB photo only logs a warning, and the pixels stay
            // as decoded.
            bool fatal = false;
            const QString problem = rgbProfileProblem(p.icc, fatal);
            qCWarning(lcKit) << path << "colour profile not applied:" << problem;
            if (fatal)
                return fail(problem);
        }
    }
    // fullWidth and fullHeight become photo; add() uses the pixel size where they are not
    // positive.
    return d->add(Entry { std::move(p.pixels), p.fullWidth, p.fullHeight, p.hasExif, p.exif });
}

QString ImageKit::IKLastError() const
{
    return failureReason();
}

void ImageKit::setDecodeLimit(qint64 bytes)
{
    // Capped at kMaxDecodedBytes; every later size check and load uses this value.
    d->maxBytes = std::min(bytes, kMaxDecodedBytes);
}

ImageHandle ImageKit::IKCreateImage(int w, int h, int r, int g, int b)
{
    // The size is checked before the colour, so an image both too large and off-colour reports its
    // size.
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
    // Lanczos is used only when both sides shrink; e.g. 800×600 to 400×900 enlarges the height and
    // goes to Qt's scaling below.
    if (interpolate && w <= pixels.width() && h <= pixels.height())
        return d->add(lanczosScaleDown(pixels, w, h));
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
    // right and bottom are inclusive: a rectangle from (0, 0) to (9, 9) cuts 10×10, so right must
    // be less than the width.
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
    // A QRect built from two corner points includes both, matching the inclusive rectangle checked
    // above.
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
    // Names the missing handle, or the base when both are missing.
    if (!eb || !eo)
        return fail(badHandle(eb ? over : base));
    const QImage under = asRgb32(eb->pixels);
    const QImage top = asRgb32(eo->pixels);
    QImage out(under.size(), QImage::Format_RGB32);
    if (out.isNull())
        return fail(outOfMemoryReason(under.width(), under.height()));
    // Only the overlap of the picture placed at (x, y) with the base is drawn; a negative x or y
    // clips the picture's left or top.
    const QRect area = out.rect().intersected(QRect(x, y, top.width(), top.height()));
    // The alpha byte is dropped so that the key compares RGB only.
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
        // Copies the base columns left and right of the overlap; either side may be zero wide.
        std::memcpy(dst, base, size_t(area.left()) * 4);
        std::memcpy(
            dst + area.right() + 1, base + area.right() + 1, size_t(out.width() - area.right() - 1) * 4);
        // Row ty - y of the picture lies under output row ty; area keeps that row in range.
        const QRgb* src = reinterpret_cast<const QRgb*>(top.constScanLine(ty - y));
        if (a == 255 && !useKeyColor) {
            // The common case (a photo placed on its canvas): a straight copy, vectorised.
            for (int tx = area.left(); tx <= area.right(); ++tx)
                dst[tx] = src[tx - x] | 0xFF000000;
            continue;
        }
        // Blended channel example: over 200, base 100 and opacity 128 give (25600 + 12700 + 127) /
        // 255 = 150.
        for (int tx = area.left(); tx <= area.right(); ++tx) {
            const QRgb o = src[tx - x];
            const QRgb u = base[tx];
            // A pixel of the key colour shows the base through, whatever the opacity.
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
    // The source is expanded to RGB32 first, so an image that is already indexed is quantised
    // again; a null result means the reduction failed.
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
    // Indexed8 reports 8 bits; everything else is held as RGB32 and reports 24, since its fourth
    // byte carries no colour.
    info.bitsPerPixel = e->pixels.format() == QImage::Format_Indexed8 ? 8 : 24;
    return true;
}

bool ImageKit::IKJpegExifInfo(const QString& path, ExifInfo& info) const
{
    return readJpegFileExif(path, info);
}

bool ImageKit::IKSourceExifInfo(const QString& path, ExifInfo& info) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The first 32 bytes and the path pick the codec; a codec with no Exif reader gives false.
    const SourceCodec* codec = sourceCodecFor(file.read(32), path);
    return codec && codec->readExif && codec->readExif(path, info);
}

bool ImageKit::IKImageExifInfo(ImageHandle h, ExifInfo& info) const
{
    const auto e = d->get(h);
    // Only loaded entries carry Exif; results of the operations are added without it.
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
    // If the handle was freed while the text was drawn, the stamp is dropped and the call fails.
    return d->replacePixels(h, image) || failed(badHandle(h));
}

bool ImageKit::save(const FileTarget& target, ImageHandle h, const OutputCodec& codec,
    const EncodeSettings& settings, const OutputMetadata& meta)
{
    const auto e = d->get(h);
    if (!e)
        return failed(badHandle(h));
    // Codecs that take palette pixels get the entry as held; RGB32 codecs get it expanded.
    const QImage pixels = codec.pixels == OutputCodec::Pixels::Rgb32 ? asRgb32(e->pixels) : e->pixels;
    return saveEncoded(target, codec.encode(pixels, settings, meta), codec.name);
}

bool ImageKit::IKJpegFileSave(const FileTarget& target, ImageHandle h, bool progressive, int quality,
    int downSampCode, const OutputMetadata& meta)
{
    return save(target, h, outputCodec(progressive ? OutputFormat::ProgressiveJpeg : OutputFormat::Jpeg),
        EncodeSettings { quality, downSampCode }, meta);
}

bool ImageKit::IKBmpFileSave(const FileTarget& target, ImageHandle h)
{
    return save(target, h, outputCodec(OutputFormat::Bmp), {});
}

bool ImageKit::IKTiffFileSave(
    const FileTarget& target, ImageHandle h, int tiffCompression, const OutputMetadata& meta)
{
    // 0 or 1 (libtiff's COMPRESSION_NONE), 6 or 5 (COMPRESSION_LZW), as the historical call took them.
    if (tiffCompression == 0 || tiffCompression == 1)
        return save(target, h, outputCodec(OutputFormat::Tiff), {}, meta);
    if (tiffCompression == 6 || tiffCompression == 5)
        return save(target, h, outputCodec(OutputFormat::TiffLzw), {}, meta);
    // Any other code goes through saveEncoded with empty bytes, so the call fails with the TIFF
    // message and this reason, and no file is written.
    return saveEncoded(target,
        { {}, QStringLiteral("compression %1 is neither none nor LZW").arg(tiffCompression) }, "TIFF");
}

bool ImageKit::IKGifFileSave(const FileTarget& target, ImageHandle h8)
{
    return save(target, h8, outputCodec(OutputFormat::Gif), {});
}

bool ImageKit::IKPngFileSave(const FileTarget& target, ImageHandle h, const OutputMetadata& meta)
{
    return save(target, h, outputCodec(OutputFormat::Png), {}, meta);
}

// Already-encoded bytes bypass the table; empty bytes fail without writing.
bool ImageKit::IKEncodedFileSave(const FileTarget& target, const QByteArray& bytes, const char* format)
{
    return saveEncoded(target, Encoded { bytes, {} }, format);
}

bool ImageKit::IKFreeMemory(ImageHandle h)
{
    Entry released; // destroyed after the lock is dropped: freeing pixels needs no lock
    std::lock_guard<std::mutex> lock(d->mutex);
    const auto it = d->entries.find(h);
    if (it == d->entries.end())
        return false;
    // Moved out under the lock; released was declared before the guard, so it is destroyed after
    // the mutex is unlocked.
    released = std::move(it->second);
    d->entries.erase(it);
    return true;
}

int ImageKit::liveCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return int(d->entries.size());
}

// Gives a null QImage for an unknown handle; otherwise the entry's image itself, shared rather
// than copied.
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
    // A palette image of at most 256 colours is kept as Indexed8; every other image, an Indexed8
    // one with more colours included, is stored as RGB32.
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() <= 256)
        return d->add(image);
    return d->add(asRgb32(image));
}

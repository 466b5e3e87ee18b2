#pragma once
// The image kit: every pixel and codec operation of the program, behind 32-bit handles.
// A handle names one image in a thread-safe table; 0 means none. Every operation that makes
// a picture returns a new handle and leaves its inputs alone; the caller owns what it gets
// and releases it with IKFreeMemory (see FreeImage). All operations may be called from any
// thread; two threads may work on different handles at once. An operation that returns 0 or
// false leaves the reason on its thread, for IKLastError.
//
// Images hold 24-bit RGB in QImage::Format_RGB32 (the byte X is always 0xFF; it is the layout
// Qt's smooth scaling and libjpeg-turbo work in without conversions) or, after IKConvertColor,
// 8-bit indexed (Format_Indexed8).
#include "OutputMetadata.h"
#include "SourceSniffer.h"
#include "platform/AtomicFileWriter.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

using ImageHandle = std::uint32_t;

struct DecodeRequest;
struct EncodeSettings;
struct OutputCodec;
struct SourceCodec;

// The two sizes of an image, as different types so that one cannot be passed for the other.
// PhotoSize: the whole photo, upright, as the user sees it; all geometry is computed from it.
struct PhotoSize {
    int width = 0;
    int height = 0;
};
// HeldSize: the pixels the kit actually holds. After a decode that reduced while reading (see
// LoadHint) it is smaller than the PhotoSize; otherwise the two are equal.
struct HeldSize {
    int width = 0;
    int height = 0;
};

// What IKGetImageType reports.
struct ImageInfo {
    PhotoSize photo;
    HeldSize held;
    int bitsPerPixel = 0; // 24 or 8
};

// The EXIF facts the program uses, read from the main image's IFD0 and Exif IFD.
struct ExifInfo {
    QString dateTime; // "YYYY:MM:DD HH:MM:SS" (DateTimeOriginal, else DateTime); empty if none
    int orientation = 1; // IFD0 Orientation 1..8 (1 when absent or invalid)
    QByteArray block; // the whole block as read ("Exif\0\0" + TIFF structure), to write it again
    // DCF's rule for Adobe RGB without a profile: ColorSpace "uncalibrated" (0xFFFF) with the
    // interoperability index "R03", as cameras in their Adobe RGB mode write it.
    bool adobeRgb = false;
};

// Optional decode hint: the smallest size (after orientation) the caller will scale the photo
// to. The kit may then decode reduced (libjpeg's DCT scaling, libpng's rows averaged, a
// smaller HEIF/WebP decode) to a size not below it. {0,0} = full.
// When minSizeFor is set it is asked instead, with the photo's upright full size read from the
// header, so the hint can follow the photo's own shape (a portrait photo fitted into a
// landscape output needs fewer pixels than the whole output).
// reduceToMinSize says the caller will reduce the photo smoothly to exactly that size; the kit
// then reduces the rows (LanczosReducer) as it decodes and delivers pixels of that size (the full size
// stays the logical size), which IKResize to the same size passes through untouched.
struct LoadHint {
    int minWidth = 0;
    int minHeight = 0;
    std::function<QSize(int uprightWidth, int uprightHeight)> minSizeFor;
    bool reduceToMinSize = false;
    // The part of the picture at minSizeFor's size the run keeps (a trim's crop), upright; an
    // empty rectangle: all of it. A decoder may leave the rest unfilled (HEIC grid tiles).
    std::function<QRect(int uprightWidth, int uprightHeight)> keptFor = {};
    // A CMYK JPEG with an ICC profile goes through the profile (lcms2) instead of the plain
    // formula, and an RGB profile is converted to sRGB. loadPicture sets it; IKJpegFileLoad
    // keeps the formula and the pixels as stored.
    bool colourManaged = false;
    // A camera RAW may answer with its own embedded JPEG when that covers minSizeFor's size
    // ([Mivora] RawEmbeddedPreview).
    bool rawEmbeddedPreview = false;
};

// Inclusive crop rectangle, as the resize geometry computes it.
struct CropRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Attributes of stamp text. Point sizes become pixels at 96 dpi (points x 96 / 72).
struct TextInfo {
    QString fontName;
    int pointSize = 9; // whole points; 0 or less draws at 9
    bool bold = false;
    bool italic = false;
    int color = 0; // packed red + green*256 + blue*65536
};

class ImageKit
{
public:
    ImageKit();
    ~ImageKit();
    ImageKit(const ImageKit&) = delete;
    ImageKit& operator=(const ImageKit&) = delete;

    // Decoding. 0 when the file cannot be opened or decoded, or the pixels it would hold take
    // more than kMaxDecodedBytes: for a JPEG, the pixels after the reduction the hint allows
    // (a 20000 x 15000 photo fitted into 1920 x 1080 holds 2500 x 1875), for a BMP its full
    // size. A JPEG is turned upright by its IFD0 Orientation; CMYK and grayscale JPEGs become
    // RGB. A JPEG whose data ends early gives what was recovered.
    // The EXIF block read during the decode is kept with the image (IKImageExifInfo).
    ImageHandle IKJpegFileLoad(const QString& path, LoadHint hint = {});
    ImageHandle IKBmpFileLoad(const QString& path);
    // Any source by what it holds, whatever its name says: a row of the source table
    // (CodecTable.h: JPEG, BMP, PNG, TIFF, WebP, HEIF...). Upright, transparent pixels laid over
    // `background`, 16-bit samples rounded to 8, an embedded ICC profile converted to sRGB after
    // any reduction. The EXIF date (and, except for HEIF, whose own transformations decide, the
    // orientation) is kept with the image. 0 when unreadable (IKLastError says why).
    ImageHandle loadPicture(const QString& path, LoadHint hint = {}, QRgb background = 0xFFFFFFFF);

    // Every operation refuses sizes whose pixels would take more than kMaxDecodedBytes.
    // A 24-bit w x h canvas filled with (r, g, b); 0 for a size below 1 or a colour outside 0..255.
    ImageHandle IKCreateImage(int w, int h, int r, int g, int b);
    // Scaled copy of w x h. interpolate: smooth (Lanczos-3 when reducing, bilinear when
    // enlarging); otherwise nearest neighbour. It scales the pixels the image holds, so after a
    // DCT-scaled decode the result is a scale of the full photo from fewer pixels.
    ImageHandle IKResize(ImageHandle src, int w, int h, bool interpolate);
    // Cropped copy of the inclusive rectangle; 0 when it does not lie inside the image.
    ImageHandle IKCutRectImage(ImageHandle src, const CropRect& rect);
    // New picture: `over` laid on a copy of `base` with its top-left at (x, y). Pixels of
    // `over` equal to (r, g, b) are skipped when useKeyColor; the others are blended with
    // weight opacity/255. 0 for an opacity or colour outside 0..255.
    ImageHandle IKLayer(
        ImageHandle base, ImageHandle over, int opacity, bool useKeyColor, int r, int g, int b, int x, int y);
    // 8-bit indexed copy with at most 256 colours (libimagequant, dithered).
    ImageHandle IKConvertColor(ImageHandle src);
    // Sharpened copy; level 0..255 (strength grows with it). 0 for a level outside 0..255.
    ImageHandle IKSharp(ImageHandle src, int level);

    // Why the latest call on this thread that returned 0 or false failed, in words for the user
    // (what failed, e.g. "ﾌｧｲﾙがありません", "JPEGのﾍｯﾀﾞｰが壊れています (...)", an over-limit
    // size); the caller names the file. Per thread, not per kit; a call that succeeds leaves it.
    QString IKLastError() const;

    bool IKGetImageType(ImageHandle h, ImageInfo& info) const;
    // EXIF of a JPEG file, reading only its markers (no pixel decode). false when none.
    bool IKJpegExifInfo(const QString& path, ExifInfo& info) const;
    // EXIF of any source whose kind can be read without decoding the pixels (JPEG's markers, a
    // camera RAW's metadata as LibRaw reads it), chosen by the file's content. false when none.
    bool IKSourceExifInfo(const QString& path, ExifInfo& info) const;
    // EXIF kept from the decode of h. false when the image had none.
    bool IKImageExifInfo(ImageHandle h, ExifInfo& info) const;

    // Text measured and drawn with QPainter in the stamp font (pixels).
    bool IKGetTextExtent(const TextInfo& ti, const QString& text, int& w, int& h) const;
    bool IKTextOut(ImageHandle h, int x, int y, const TextInfo& ti, const QString& text);

    // Encoding: h in the format of an output row (CodecTable.h), written to a temporary file in
    // the target folder that then gets the target's name (replacing it, or only where the name
    // is free: FileTarget), so a failure never leaves a truncated file nor harms an existing
    // one. A palette row takes the 256-colour copy (IKConvertColor). The historical savers
    // below are that call with their row.
    bool save(const FileTarget& target, ImageHandle h, const OutputCodec& codec,
        const EncodeSettings& settings, const OutputMetadata& meta = {});
    // downSampCode: 2 = 4:4:4, 1 = 4:2:2, 0 = 4:2:0. tiffCompression: 0 none, 6 LZW.
    // meta: the EXIF and colour tag written with the pixels, by the formats that hold them.
    bool IKJpegFileSave(const FileTarget& target, ImageHandle h, bool progressive, int quality,
        int downSampCode, const OutputMetadata& meta = {});
    bool IKBmpFileSave(const FileTarget& target, ImageHandle h);
    bool IKTiffFileSave(
        const FileTarget& target, ImageHandle h, int tiffCompression, const OutputMetadata& meta = {});
    bool IKGifFileSave(const FileTarget& target, ImageHandle h8);
    bool IKPngFileSave(const FileTarget& target, ImageHandle h, const OutputMetadata& meta = {});
    // A file made already in its format (a JPEG recompressed as JPEG XL).
    bool IKEncodedFileSave(const FileTarget& target, const QByteArray& bytes, const char* format);

    bool IKFreeMemory(ImageHandle h);

    // Number of images alive in this kit (for tests and leak checks).
    int liveCount() const;

    // Direct access for tests and previews: a copy of the pixels (null image for a bad handle),
    // and adopting a QImage as a new handle (converted to RGB32 or kept Indexed8).
    QImage toQImage(ImageHandle h) const;
    ImageHandle adopt(const QImage& image);

    static constexpr qint64 kMaxDecodedBytes = qint64(1) << 30; // 1 GiB
    // Lowers this kit's picture limit, for decoding and for every picture an operation makes
    // (the fuzz harness keeps pictures small, as the libraries' own fuzzers do).
    void setDecodeLimit(qint64 bytes);

private:
    // One source row, or by content when codec is nullptr.
    ImageHandle load(const QString& path, const DecodeRequest& request, const SourceCodec* codec);

    struct Table;
    std::unique_ptr<Table> d;
};

// Releases *h through the kit when it is above 0, and sets it to 0 when the kit confirms.
inline void FreeImage(ImageKit& kit, ImageHandle& h)
{
    if (h > 0 && kit.IKFreeMemory(h))
        h = 0;
}

#include "TiffDecoder.h"

#include "DecodeSteps.h"
#include "TiffExifReader.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <tiffio.h>

namespace
{

int keepError(TIFF*, void* user, const char*, const char* fmt, va_list ap)
{
    char text[256];
    std::vsnprintf(text, sizeof text, fmt, ap);
    auto* error = static_cast<QString*>(user);
    if (error->isEmpty())
        *error = QString::fromLocal8Bit(text);
    return 1; // handled: nothing reaches stderr
}

int ignoreWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

QString textField(TIFF* tif, ttag_t tag)
{
    char* text = nullptr;
    if (TIFFGetField(tif, tag, &text) != 1 || !text)
        return {};
    return QString::fromLatin1(text, int(qstrnlen(text, 64))).trimmed();
}

// Date as the JPEG path reads it: DateTimeOriginal of the Exif IFD, else IFD0 DateTime.
// Leaves the directory on the Exif IFD, so it runs after the pixels are read.
void readDate(TIFF* tif, DecodedPicture& r)
{
    const QString dateTime = textField(tif, TIFFTAG_DATETIME);
    toff_t exifOffset = 0;
    QString original;
    if (TIFFGetField(tif, TIFFTAG_EXIFIFD, &exifOffset) == 1 && exifOffset > 0
        && TIFFReadEXIFDirectory(tif, exifOffset))
        original = textField(tif, EXIFTAG_DATETIMEORIGINAL);
    r.exif.dateTime = original.isEmpty() ? dateTime : original;
    r.hasExif = r.hasExif || !r.exif.dateTime.isEmpty();
}

} // namespace

DecodedPicture decodeTiffFile(const QString& path, const DecodeRequest& request)
{
    DecodedPicture r;
    QString error;
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> opts(
        TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    // No single allocation of libtiff's may exceed the picture limit, whatever a tag claims.
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts.get(), tmsize_t(request.maxBytes));
    TIFFOpenOptionsSetErrorHandlerExtR(opts.get(), keepError, &error);
    TIFFOpenOptionsSetWarningHandlerExtR(opts.get(), ignoreWarning, nullptr);
#ifdef _WIN32
    // A narrow name would pass through the ANSI code page.
    std::unique_ptr<TIFF, TiffCloser> tif(
        TIFFOpenWExt(reinterpret_cast<const wchar_t*>(path.utf16()), "r", opts.get()));
#else
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpenExt(QFile::encodeName(path).constData(), "r", opts.get()));
#endif
    if (!tif) {
        r.error
            = error.isEmpty() ? QCoreApplication::translate("TiffDecoder", "TIFF として読めません") : error;
        return r;
    }
    uint32_t w = 0, h = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
    if (!pictureFits(w, h, request.maxBytes)) {
        r.error = QCoreApplication::translate("TiffDecoder", "大きすぎます (上限 1 GiB)");
        return r;
    }
    uint16_t orientation = 1;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
    if (orientation < 1 || orientation > 8)
        orientation = 1;
    r.exif.orientation = orientation;
    r.hasExif = orientation != 1;
    uint32_t iccSize = 0;
    void* icc = nullptr;
    if (TIFFGetField(tif.get(), TIFFTAG_ICCPROFILE, &iccSize, &icc) == 1 && icc && iccSize > 0)
        r.icc = QByteArray(static_cast<const char*>(icc), qsizetype(iccSize));

    char message[1024] = {};
    TIFFRGBAImage img;
    if (!TIFFRGBAImageOK(tif.get(), message) || !TIFFRGBAImageBegin(&img, tif.get(), 1, message)) {
        r.error = QString::fromLocal8Bit(message);
        return r;
    }
    // The rows as stored, top row first; the orientation is applied with the EXIF rule below.
    img.req_orientation = img.orientation;
    QImage stored(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    const bool ok
        = !stored.isNull() && TIFFRGBAImageGet(&img, reinterpret_cast<uint32_t*>(stored.bits()), w, h) != 0;
    TIFFRGBAImageEnd(&img);
    if (!ok) {
        r.error = error.isEmpty() ? QCoreApplication::translate("TiffDecoder", "画素を読めません") : error;
        return r;
    }
    // libtiff packs A, B, G, R from the top byte down; alpha comes premultiplied.
    for (int y = 0; y < stored.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(stored.scanLine(y));
        for (int x = 0; x < stored.width(); ++x) {
            const uint32_t p = row[x];
            row[x] = qRgba(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p), TIFFGetA(p));
        }
        flattenRow(row, stored.width(), request.background, true);
    }
    stored.reinterpretAsFormat(QImage::Format_RGB32);
    readDate(tif.get(), r);
    r.exif.block = readTiffExifBlock(tif.get());
    r.hasExif = r.hasExif || !r.exif.block.isEmpty();
    const QSize target = reductionTarget(request.hint, int(w), int(h), orientation);
    finishDecoded(r, std::move(stored), target, orientation);
    return r;
}

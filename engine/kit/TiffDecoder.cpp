#include "TiffDecoder.h"

#include "CHandle.h"
#include "DecodeSteps.h"
#include "FailureReason.h"
#include "IccConverter.h"
#include "KitLog.h"
#include "TiffExifReader.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <tiffio.h>
#include <vector>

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

// 8-bit CMYK as stored (C, M, Y, K in memory order, ink 255 = full), for the profile to
// convert: libtiff's RGBA reader would apply its own formula first and lose the profile's
// meaning. Null for the layouts this does not cover (separate planes, other depths); those go
// through libtiff's reader.
QImage rawCmyk(TIFF* tif, uint32_t w, uint32_t h)
{
    uint16_t photometric = 0, bits = 0, samples = 0, planar = PLANARCONFIG_CONTIG, inkSet = INKSET_CMYK;
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkSet);
    if (photometric != PHOTOMETRIC_SEPARATED || inkSet != INKSET_CMYK || bits != 8 || samples < 4
        || planar != PLANARCONFIG_CONTIG)
        return {};
    QImage out(int(w), int(h), QImage::Format_RGB32);
    if (out.isNull())
        return {};
    const tmsize_t size = TIFFIsTiled(tif) ? TIFFTileSize(tif) : TIFFScanlineSize(tif);
    if (size <= 0)
        return {};
    std::vector<uint8_t> buffer(static_cast<size_t>(size));
    const auto put = [&](const uint8_t* in, uint32_t x0, uint32_t y, uint32_t count) {
        uchar* dst = out.scanLine(int(y)) + size_t(x0) * 4;
        for (uint32_t x = 0; x < count; ++x, in += samples, dst += 4)
            std::memcpy(dst, in, 4);
    };
    if (!TIFFIsTiled(tif)) {
        for (uint32_t y = 0; y < h; ++y) {
            if (TIFFReadScanline(tif, buffer.data(), y, 0) != 1)
                return {};
            put(buffer.data(), 0, y, w);
        }
        return out;
    }
    uint32_t tw = 0, th = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
    if (tw == 0 || th == 0 || tmsize_t(tw) * th * samples > size)
        return {};
    for (uint32_t ty = 0; ty < h; ty += th)
        for (uint32_t tx = 0; tx < w; tx += tw) {
            if (TIFFReadTile(tif, buffer.data(), tx, ty, 0, 0) < 0)
                return {};
            for (uint32_t y = ty; y < std::min(h, ty + th); ++y)
                put(buffer.data() + size_t(y - ty) * tw * samples, tx, y, std::min(tw, w - tx));
        }
    return out;
}

} // namespace

bool looksLikeTiff(const QByteArray& head)
{
    for (const char* magic : { "II*", "MM\0*", "II+", "MM\0+" })
        if (head.startsWith(QByteArray(magic, 4)))
            return true;
    return false;
}

DecodedPicture decodeTiffFile(const QString& path, const DecodeRequest& request)
{
    DecodedPicture r;
    QString error;
    CHandle<TIFFOpenOptions, TIFFOpenOptionsFree> opts(TIFFOpenOptionsAlloc());
    // No single allocation of libtiff's may exceed the picture limit, whatever a tag claims.
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts.get(), tmsize_t(request.maxBytes));
    TIFFOpenOptionsSetErrorHandlerExtR(opts.get(), keepError, &error);
    TIFFOpenOptionsSetWarningHandlerExtR(opts.get(), ignoreWarning, nullptr);
    // "m": read, not mapped. A mapped file's pages count against the process as the picture
    // does, and libtiff then reads into buffers the limit below counts.
#ifdef _WIN32
    // A narrow name would pass through the ANSI code page.
    CHandle<TIFF, TIFFClose> tif(
        TIFFOpenWExt(reinterpret_cast<const wchar_t*>(path.utf16()), "rm", opts.get()));
#else
    CHandle<TIFF, TIFFClose> tif(TIFFOpenExt(QFile::encodeName(path).constData(), "rm", opts.get()));
#endif
    if (!tif) {
        // libtiff words an open failure its own way; the file's fault in the words every
        // decoder uses.
        if (QFile probe(path); !probe.open(QIODevice::ReadOnly))
            r.error = openFailureReason(probe);
        else
            r.error = error.isEmpty() ? QCoreApplication::translate("TiffDecoder", "TIFF として読めません")
                                      : error;
        return r;
    }
    uint32_t w = 0, h = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
    // Held at once: our picture and one strip or tile as libtiff reads it (a writer may put
    // the whole picture in one strip).
    const tmsize_t piece = TIFFIsTiled(tif.get()) ? TIFFTileSize(tif.get()) : TIFFStripSize(tif.get());
    if (!pictureFits(w, h, request.maxBytes) || qint64(w) * h * 4 + qint64(piece) > request.maxBytes) {
        r.error = overLimitReason(
            int(std::min<uint32_t>(w, INT32_MAX)), int(std::min<uint32_t>(h, INT32_MAX)), request.maxBytes);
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

    if (!r.icc.isEmpty()) {
        QImage cmyk = rawCmyk(tif.get(), w, h);
        if (!cmyk.isNull() && convertCmykToSrgb(cmyk, r.icc, false)) {
            r.icc.clear();
            readDate(tif.get(), r);
            r.exif.block = readTiffExifBlock(tif.get());
            r.hasExif = r.hasExif || !r.exif.block.isEmpty();
            finishDecoded(
                r, std::move(cmyk), reductionTarget(request.hint, int(w), int(h), orientation), orientation);
            return r;
        }
        if (!cmyk.isNull())
            qCWarning(lcKit) << path << "profile not applied to the CMYK samples, libtiff's formula instead";
        error.clear();
    }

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
    const bool convertRows = img.alpha != 0 && !r.icc.isEmpty();
    bool converted = false;
    for (int y = 0; y < stored.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(stored.scanLine(y));
        for (int x = 0; x < stored.width(); ++x) {
            const uint32_t p = row[x];
            row[x] = qRgba(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p), TIFFGetA(p));
        }
        if (convertRows)
            converted |= flattenRowToSrgb(row, stored.width(), request.background, true, r.icc);
        else
            flattenRow(row, stored.width(), request.background, true);
    }
    if (converted)
        r.icc.clear();
    stored.reinterpretAsFormat(QImage::Format_RGB32);
    readDate(tif.get(), r);
    r.exif.block = readTiffExifBlock(tif.get());
    r.hasExif = r.hasExif || !r.exif.block.isEmpty();
    const QSize target = reductionTarget(request.hint, int(w), int(h), orientation);
    finishDecoded(r, std::move(stored), target, orientation);
    return r;
}

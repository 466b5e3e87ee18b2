/*
 * Encodes an RGB32 QImage as an 8-bit RGB TIFF entirely in memory. libtiff is opened on a
 * MemoryStream through the callbacks below; the tags, the optional sRGB profile and the EXIF tags
 * are set; rows are written one by one; then the EXIF directories are appended and linked. A
 * per-open error handler captures libtiff's first error text, which becomes the failure reason in
 * place of the generic wording. The result is the stream's buffer once the TIFF is closed.
 */
#include "TiffCodec.h"

#include "CHandle.h"
#include "SrgbProfile.h"
#include "TiffExifWriter.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <tiffio.h>
#include <vector>

namespace
{

// libtiff writes through these callbacks into memory; the file is written atomically later.
struct MemoryStream {
    // The whole file. It grows whenever a write reaches past its current end.
    QByteArray data;
    // Current offset. A seek may place it past the end, and the next write then extends the data.
    qint64 pos = 0;
};

// Read back only when the EXIF directories are linked in after the pixels.
tsize_t memRead(thandle_t h, tdata_t buf, tsize_t size)
{
    auto* s = static_cast<MemoryStream*>(h);
    // Reading at or past the end gives 0 bytes. For example, with 100 bytes, pos 90 and size 32,
    // 10 bytes are copied.
    const qint64 n = std::clamp<qint64>(s->data.size() - s->pos, 0, size);
    std::memcpy(buf, s->data.constData() + s->pos, size_t(n));
    s->pos += n;
    return tsize_t(n);
}

tsize_t memWrite(thandle_t h, tdata_t buf, tsize_t size)
{
    auto* s = static_cast<MemoryStream*>(h);
    const qint64 end = s->pos + size;
    // The file is capped at 0x7fffffff bytes; returning -1 tells libtiff the write failed.
    if (end > 0x7fffffffLL)
        return -1;
    if (end > s->data.size())
        s->data.resize(qsizetype(end));
    std::memcpy(s->data.data() + s->pos, buf, size_t(size));
    s->pos = end;
    return size;
}

toff_t memSeek(thandle_t h, toff_t off, int whence)
{
    auto* s = static_cast<MemoryStream*>(h);
    // SEEK_SET, and any other whence value, counts from the start.
    qint64 base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->data.size() : 0;
    const qint64 target = base + qint64(off);
    // Negative or over-cap targets are refused and leave pos unchanged.
    if (target < 0 || target > 0x7fffffffLL)
        return toff_t(-1);
    s->pos = target;
    return toff_t(target);
}

int memClose(thandle_t)
{
    // The stream lives on encodeTiff's stack, so there is nothing to release.
    return 0;
}
toff_t memSize(thandle_t h)
{
    return toff_t(static_cast<MemoryStream*>(h)->data.size());
}
// Returning 0 reports no mapping, so libtiff uses the read callback instead.
int memMap(thandle_t, tdata_t*, toff_t*)
{
    return 0;
}
void memUnmap(thandle_t, tdata_t, toff_t) { }

// Per-file handlers: returning 1 keeps libtiff from printing through its global handler.
int quietHandler(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// libtiff's first complaint is the cause; what follows is its consequences.
int keepFirstError(TIFF*, void* user, const char* module, const char* fmt, va_list ap)
{
    // user is the QString registered with the handler in encodeTiff.
    auto* error = static_cast<QString*>(user);
    if (!error->isEmpty())
        return 1;
    char text[256];
    // Messages longer than 255 characters are truncated.
    std::vsnprintf(text, sizeof text, fmt, ap);
    *error = module && *module
        ? QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(module), QString::fromLocal8Bit(text))
        : QString::fromLocal8Bit(text);
    return 1;
}

} // namespace

QByteArray encodeTiff(const QImage& rgb32, int compression, const OutputMetadata& meta, QString* reason)
{
    QString libtiffWords;
    // Every failure goes through here, so libtiff's own first error, when there is one, wins over
    // the generic wording.
    const auto failed = [reason, &libtiffWords](const QString& why) {
        if (reason)
            *reason = libtiffWords.isEmpty() ? why : libtiffWords;
        return QByteArray();
    };
    if (rgb32.isNull() || rgb32.format() != QImage::Format_RGB32)
        return failed(QStringLiteral("not an RGB32 picture"));
    uint16_t scheme;
    // Accepts 0 and COMPRESSION_NONE (1) as uncompressed, and 6 and COMPRESSION_LZW (5) as LZW.
    if (compression == 0 || compression == COMPRESSION_NONE)
        scheme = COMPRESSION_NONE;
    else if (compression == 6 || compression == COMPRESSION_LZW)
        scheme = COMPRESSION_LZW;
    else
        return failed(QStringLiteral("compression %1 is neither none nor LZW").arg(compression));
    CHandle<TIFFOpenOptions, TIFFOpenOptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options)
        return failed(QStringLiteral("out of memory"));
    // Handlers set on the open options belong to this file, so concurrent encodes each fill their
    // own error string.
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keepFirstError, &libtiffWords);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), quietHandler, nullptr);

    MemoryStream stream;
    // The file name is only a label for messages; all bytes go through the callbacks into stream.
    TIFF* tif = TIFFClientOpenExt("memory", "w", &stream, memRead, memWrite, memSeek, memClose, memSize,
        memMap, memUnmap, options.get());
    if (!tif)
        return failed(QStringLiteral("libtiff cannot open a file in memory"));
    const int w = rgb32.width(), h = rgb32.height();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, scheme);
    // Passing 0 lets libtiff choose the rows per strip from its default strip size.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 96.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 96.0f);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    const QByteArray& icc = srgbIccProfile();
    // The profile tag is written only when meta asks for sRGB and the profile could be built.
    if (meta.srgb && !icc.isEmpty())
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(icc.size()), icc.constData());
    TiffExifPlan exif;
    if (!meta.exif.isEmpty())
        exif = setTiffExifTags(tif, meta.exif);

    // Three bytes per pixel: the unused fourth byte of each RGB32 pixel is dropped.
    std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
    bool ok = true;
    for (int y = 0; y < h && ok; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(rgb32.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            row[3 * x] = uchar(qRed(in[x]));
            row[3 * x + 1] = uchar(qGreen(in[x]));
            row[3 * x + 2] = uchar(qBlue(in[x]));
        }
        // TIFFWriteScanline returns 1 on success; the loop stops at the first failed row.
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
    }
    ok = ok && writeTiffExifDirectories(tif, exif);
    // TIFFFlush is placed first so it runs even after an earlier failure.
    ok = TIFFFlush(tif) == 1 && ok;
    TIFFClose(tif);
    // stream.data is read after TIFFClose, once libtiff has finished with the stream.
    return ok ? stream.data : failed(QStringLiteral("libtiff cannot write the picture"));
}

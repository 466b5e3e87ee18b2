#include "PngDecoder.h"

#include "DecodeSteps.h"
#include "ExifReader.h"
#include "FailureReason.h"
#include "ImpliedProfile.h"
#include "LanczosReducer.h"
#include "platform/NativeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <png.h>
#include <vector>

namespace
{

constexpr qint64 kMaxChunkBytes = 32 * 1024 * 1024;

struct PngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    std::FILE* file = nullptr;
    QString error;
    QByteArray exifChunk; // found by scanChunks, wherever it lies
    DecodedPicture result;
    QImage stored; // the whole picture, when it is not reduced row by row
    std::unique_ptr<LanczosReducer> reducer;
    std::vector<png_byte> row;
    std::vector<png_bytep> rowPointers; // here, not on the stack: png_longjmp skips destructors
    bool convertRows = false; // transparent with a profile: to sRGB before the background
    bool converted = false;

    ~PngJob()
    {
        png_destroy_read_struct(&png, &info, &endInfo);
        if (file)
            std::fclose(file);
    }
};

// libpng allocates a text or eXIf chunk at the length its header claims before reading it, so
// a few bytes can ask for 2 GB. Every chunk must fit in what is left of the file.
// The same walk keeps an eXIf chunk: ImageMagick writes it after the pixels, and the
// orientation decides the reduction before the first row is read.
bool scanChunks(std::FILE* f, QByteArray& exif)
{
    if (std::fseek(f, 0, SEEK_END) != 0)
        return false;
    const long long size = ftello(f);
    long long pos = 8; // the signature
    while (pos + 8 <= size) {
        unsigned char head[8];
        if (fseeko(f, pos, SEEK_SET) != 0 || std::fread(head, 1, 8, f) != 8)
            return false;
        const long long length
            = (static_cast<long long>(head[0]) << 24) | (head[1] << 16) | (head[2] << 8) | head[3];
        if (pos + 12 + length > size)
            return false;
        if (std::memcmp(head + 4, "IEND", 4) == 0)
            break;
        if (std::memcmp(head + 4, "eXIf", 4) == 0 && exif.isEmpty() && length <= kMaxChunkBytes) {
            exif.resize(qsizetype(length));
            if (std::fread(exif.data(), 1, size_t(length), f) != size_t(length))
                exif.clear();
        }
        pos += 12 + length;
    }
    std::rewind(f);
    return true;
}

void onError(png_structp png, png_const_charp message)
{
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    job->error = QString::fromLatin1(message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) { }

bool parseExifChunk(const QByteArray& chunk, ExifInfo& exif)
{
    if (chunk.isEmpty())
        return false;
    // The chunk holds the TIFF structure alone; the parser takes the APP1 form.
    QByteArray block("Exif\0\0", 6);
    block.append(chunk);
    return parseExifBlock(
        reinterpret_cast<const unsigned char*>(block.constData()), size_t(block.size()), exif);
}

void readIcc(png_structp png, png_infop info, QByteArray& icc)
{
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_valid(png, info, PNG_INFO_iCCP)
        && png_get_iCCP(png, info, &name, &compression, &profile, &length) && profile && length > 0)
        icc = QByteArray(reinterpret_cast<const char*>(profile), qsizetype(length));
}

// Everything that may longjmp runs here; the job holds all state the error path needs, and no
// local with a destructor lives across a libpng call.
bool runDecode(PngJob* job, const DecodeRequest& request)
{
    png_structp png = job->png;
    png_infop info = job->info;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, job->file);
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff); // our own byte limit decides, below
    // A compressed chunk (iCCP, zTXt) may claim any size once inflated; real profiles and texts
    // stay far below this.
    png_set_chunk_malloc_max(png, png_alloc_size_t(std::min<qint64>(request.maxBytes, kMaxChunkBytes)));
    png_read_info(png, info);

    // Both sides fit an int: libpng refuses sides above the user limits set above.
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    DecodedPicture& r = job->result;
    r.hasExif = parseExifChunk(job->exifChunk, r.exif);
    readIcc(png, info, r.icc);
    double gamma = 0;
    if (r.icc.isEmpty() && !png_get_valid(png, info, PNG_INFO_sRGB) && png_get_gAMA(png, info, &gamma)
        && gamma > 0)
        r.icc = gammaProfile(1.0 / gamma);

    const int colorType = png_get_color_type(png, info);
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);
    png_set_scale_16(png); // rounds, where strip_16 would cut
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        png_set_bgr(png); // QRgb in memory: B, G, R, A
    else
        png_set_swap_alpha(png);
    png_set_filler(png, 0xFF, Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4) {
        job->error = QCoreApplication::translate("PngDecoder", "行の並びが想定外です");
        return false;
    }

    const int orientation = r.hasExif ? r.exif.orientation : 1;
    const QSize target = reductionTarget(request.hint, int(w), int(h), orientation);
    const bool byRows = passes == 1 && target.isValid();
    // What is held: the reduced picture, one row and the reducer's float row; or the whole.
    const qint64 held = byRows
        ? qint64(target.width()) * target.height() * 4 + qint64(w) * (4 + 16)
        : (pictureFits(w, h, request.maxBytes) ? qint64(w) * h * 4 : request.maxBytes + 1);
    if (held > request.maxBytes) {
        job->error = byRows ? overLimitReason(target.width(), target.height(), request.maxBytes)
                            : overLimitReason(int(w), int(h), request.maxBytes);
        return false;
    }
    if (alpha && !r.icc.isEmpty())
        job->convertRows = true;
    if (byRows) {
        // Rows go through the reducer as they come: the whole picture never exists.
        job->reducer = std::make_unique<LanczosReducer>(int(w), int(h), target.width(), target.height());
        if (!job->reducer->isValid())
            return false;
        job->row.resize(size_t(w) * 4);
        for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(png, job->row.data(), nullptr);
            QRgb* pixels = reinterpret_cast<QRgb*>(job->row.data());
            if (job->convertRows)
                job->converted |= flattenRowToSrgb(pixels, int(w), request.background, false, r.icc);
            else
                flattenRow(pixels, int(w), request.background, false);
            job->reducer->addRow(job->row.data());
        }
    } else {
        job->stored = QImage(int(w), int(h), QImage::Format_ARGB32);
        if (job->stored.isNull())
            return false;
        job->rowPointers.resize(h);
        for (png_uint_32 y = 0; y < h; ++y)
            job->rowPointers[y] = job->stored.scanLine(int(y));
        png_read_image(png, job->rowPointers.data());
    }
    png_read_end(png, job->endInfo);
    return true;
}

} // namespace

bool looksLikePng(const QByteArray& head)
{
    return head.startsWith(QByteArray("\x89PNG\r\n\x1A\n", 8));
}

DecodedPicture decodePngFile(const QString& path, const DecodeRequest& request)
{
    auto job = std::make_unique<PngJob>();
    job->file = openNativeFile(path, "rb");
    if (!job->file) {
        DecodedPicture failed;
        failed.error = openFailureReason(errno);
        return failed;
    }
    if (!scanChunks(job->file, job->exifChunk)) {
        DecodedPicture failed;
        failed.error = QCoreApplication::translate(
            "PngDecoder", "ﾁｬﾝｸがﾌｧｲﾙより長くなっています (途中で切れているか壊れています)");
        return failed;
    }
    job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job.get(), onError, onWarning);
    if (job->png) {
        job->info = png_create_info_struct(job->png);
        job->endInfo = png_create_info_struct(job->png);
    }
    DecodedPicture r;
    if (!job->info || !job->endInfo || !runDecode(job.get(), request)) {
        r.error = job->error.isEmpty() ? QCoreApplication::translate("PngDecoder", "PNG として読めません")
                                       : job->error;
        return r;
    }
    r = std::move(job->result);
    if (job->converted)
        r.icc.clear();
    const int orientation = r.hasExif ? r.exif.orientation : 1;
    if (job->reducer) {
        const png_uint_32 w = png_get_image_width(job->png, job->info),
                          h = png_get_image_height(job->png, job->info);
        const bool swap = orientation >= 5 && orientation <= 8;
        r.fullWidth = int(swap ? h : w);
        r.fullHeight = int(swap ? w : h);
        r.pixels = finishPicture(job->reducer->result(), QSize(), orientation);
        return r;
    }
    QImage stored = std::move(job->stored);
    bool converted = false;
    for (int y = 0; y < stored.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(stored.scanLine(y));
        if (job->convertRows)
            converted |= flattenRowToSrgb(row, stored.width(), request.background, false, r.icc);
        else
            flattenRow(row, stored.width(), request.background, false);
    }
    if (converted)
        r.icc.clear();
    stored.reinterpretAsFormat(QImage::Format_RGB32);
    const QSize target = reductionTarget(request.hint, stored.width(), stored.height(), orientation);
    finishDecoded(r, std::move(stored), target, orientation);
    return r;
}

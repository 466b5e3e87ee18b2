#include "JpegCodec.h"

#include "AreaReducer.h"
#include "ExifReader.h"
#include "IccConverter.h"
#include "JpegScale.h"
#include "Orientation.h"

#include <QFile>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <memory>

namespace
{

// libjpeg's default error handler calls exit(); ours jumps back to the caller instead.
struct JpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void jumpOnError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Corrupt-data warnings are expected on damaged photos; keep decoding and stay quiet.
void ignoreMessage(j_common_ptr, int) { }

struct FileCloser {
    void operator()(std::FILE* f) const
    {
        if (f)
            std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A file with a stdio buffer of our own: libjpeg asks for 4 KB at a time, and glibc sizes its
// own buffer to match, so a photo took a thousand reads; with 64 KB it takes a few dozen.
// The buffer is declared first so it outlives the stream.
struct InputFile {
    std::unique_ptr<char[]> buffer;
    FilePtr stream;
    std::FILE* get() const { return stream.get(); }
    explicit operator bool() const { return bool(stream); }
};

InputFile openForRead(const QString& path)
{
    InputFile f;
    f.stream.reset(std::fopen(QFile::encodeName(path).constData(), "rb"));
    if (f.stream) {
        constexpr size_t size = 64 * 1024;
        f.buffer.reset(new char[size]);
        std::setvbuf(f.stream.get(), f.buffer.get(), _IOFBF, size);
    }
    return f;
}

bool exifFromMarkers(j_decompress_ptr cinfo, ExifInfo& info)
{
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && parseExifBlock(m->data, m->data_length, info))
            return true;
    }
    return false;
}

// Adobe writes CMYK inverted (0 = full ink); plain CMYK files are not.
void cmykRowToRgb32(const JSAMPLE* in, QRgb* out, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, in += 4) {
        int c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = qRgb((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
    }
}

// All state touched after setjmp lives here, so nothing depends on non-volatile locals.
struct DecodeJob {
    jpeg_decompress_struct cinfo;
    JpegError err;
    DecodedJpeg result;
    QByteArray cmykRow;
    std::unique_ptr<AreaReducer> reducer; // set when the rows are averaged down as they come
    QByteArray rows; // decoded rows on their way into the reducer
    bool started = false;
    bool rawCmyk = false; // CMYK samples kept as they are, for the profile to convert afterwards
};

// One decoded CMYK row into the RGB32 buffer: as stored when its profile converts it later,
// else through the plain formula.
void takeCmykRow(const DecodeJob* job, const JSAMPLE* in, uchar* out, int width)
{
    if (job->rawCmyk)
        std::memcpy(out, in, size_t(width) * 4);
    else
        cmykRowToRgb32(in, reinterpret_cast<QRgb*>(out), width, job->cinfo.saw_Adobe_marker);
}

void feedGreyRows(AreaReducer& reducer, QByteArray& row, int width)
{
    row.resize(qsizetype(width) * 4);
    std::fill_n(reinterpret_cast<QRgb*>(row.data()), width, qRgb(128, 128, 128));
    while (reducer.rowsWanted() > 0)
        reducer.addRow(reinterpret_cast<const uchar*>(row.constData()));
}

void fillRemainingRows(QImage& image, int fromRow)
{
    for (int y = std::max(fromRow, 0); y < image.height(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)), image.width(), qRgb(128, 128, 128));
}

// The decode loop when a reducer takes the rows. Called after setjmp, from runDecode.
bool decodeThroughReducer(DecodeJob* job, bool cmyk)
{
    jpeg_decompress_struct& cinfo = job->cinfo;
    AreaReducer& reducer = *job->reducer;
    const int width = int(cinfo.output_width);
    // A few rows per call keeps libjpeg's per-call cost down while the rows stay in cache.
    const int batch = 8;
    const int bytesPerRow = width * 4;
    job->rows.resize(qsizetype(bytesPerRow) * batch);
    if (cmyk)
        job->cmykRow.resize(qsizetype(bytesPerRow) * batch);
    JSAMPROW rows[batch];
    uchar* base = reinterpret_cast<uchar*>(cmyk ? job->cmykRow.data() : job->rows.data());
    for (int i = 0; i < batch; ++i)
        rows[i] = base + qsizetype(i) * bytesPerRow;
    jpeg_start_decompress(&cinfo);
    job->started = true;
    while (cinfo.output_scanline < cinfo.output_height) {
        const int got = int(jpeg_read_scanlines(&cinfo, rows, JDIMENSION(batch)));
        if (got <= 0)
            break;
        for (int i = 0; i < got; ++i) {
            uchar* rgb = reinterpret_cast<uchar*>(job->rows.data()) + qsizetype(i) * bytesPerRow;
            if (cmyk)
                takeCmykRow(job, rows[i], rgb, width);
            reducer.addRow(rgb);
        }
    }
    feedGreyRows(reducer, job->rows, width);
    job->result.pixels = reducer.result();
    jpeg_finish_decompress(&cinfo);
    return true;
}

bool runDecode(DecodeJob* job, std::FILE* file, JpegLoadHint hint, qint64 maxBytes)
{
    jpeg_decompress_struct& cinfo = job->cinfo;
    if (setjmp(job->err.jump)) {
        // A fatal error in the middle of the scan still leaves the rows decoded so far, which
        // is what a viewer shows; before the first row there is nothing worth keeping.
        const bool partial
            = job->started && cinfo.output_scanline > 0 && (job->reducer || !job->result.pixels.isNull());
        if (partial && job->reducer) {
            feedGreyRows(*job->reducer, job->rows, int(cinfo.output_width));
            job->result.pixels = job->reducer->result();
        } else if (partial) {
            fillRemainingRows(job->result.pixels, int(cinfo.output_scanline));
        } else {
            job->result.pixels = QImage();
        }
        return partial;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);

    DecodedJpeg& r = job->result;
    r.hasExif = exifFromMarkers(&cinfo, r.exif);
    JOCTET* icc = nullptr;
    unsigned int iccSize = 0;
    if (jpeg_read_icc_profile(&cinfo, &icc, &iccSize) && icc) {
        r.icc = QByteArray(reinterpret_cast<const char*>(icc), qsizetype(iccSize));
        std::free(icc);
    }
    const int orientation = r.hasExif ? r.exif.orientation : 1;
    const int storedW = int(cinfo.image_width), storedH = int(cinfo.image_height);
    // Refuse forged or absurd headers before libjpeg or we allocate anything for the pixels.
    if (storedW <= 0 || storedH <= 0 || qint64(storedW) * storedH * 4 > maxBytes)
        return false;
    const bool swap = orientationSwapsAxes(orientation);
    r.fullWidth = swap ? storedH : storedW;
    r.fullHeight = swap ? storedW : storedH;

    // Upright, as the hint gives it.
    const QSize need = hint.minSizeFor ? hint.minSizeFor(r.fullWidth, r.fullHeight)
                                       : QSize(hint.minWidth, hint.minHeight);
    cinfo.scale_num = unsigned(chooseJpegScaleNum(storedW, storedH, orientation, need.width(), need.height()));
    cinfo.scale_denom = 8;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    job->rawCmyk = cmyk && hint.colourManaged && !r.icc.isEmpty();
    // libjpeg-turbo writes straight into QImage's RGB32 layout (BGRX in memory on little endian).
    cinfo.out_color_space = cmyk ? JCS_CMYK : (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB);
    jpeg_calc_output_dimensions(&cinfo);

    const int outW = int(cinfo.output_width), outH = int(cinfo.output_height);
    const QSize target = swap ? need.transposed() : need; // in the stored frame, as decoded
    if (hint.reduceToMinSize && !target.isEmpty() && target.width() <= outW && target.height() <= outH
        && target != QSize(outW, outH)) {
        // Average the rows down as they are decoded: the decoded picture never exists whole,
        // and a worker touches a few rows instead of megabytes.
        auto reducer = std::make_unique<AreaReducer>(outW, outH, target.width(), target.height());
        if (!reducer->isValid())
            return false;
        job->reducer = std::move(reducer);
        return decodeThroughReducer(job, cmyk);
    }

    r.pixels = QImage(outW, outH, QImage::Format_RGB32);
    if (r.pixels.isNull())
        return false;
    if (cmyk)
        job->cmykRow.resize(outW * 4);
    jpeg_start_decompress(&cinfo);
    job->started = true;
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        if (cmyk) {
            JSAMPROW row = reinterpret_cast<JSAMPROW>(job->cmykRow.data());
            if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
                break;
            takeCmykRow(job, row, r.pixels.scanLine(y), r.pixels.width());
        } else {
            JSAMPROW row = r.pixels.scanLine(y);
            if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
                break;
        }
    }
    fillRemainingRows(r.pixels, int(cinfo.output_scanline));
    jpeg_finish_decompress(&cinfo);
    return true;
}

} // namespace

DecodedJpeg decodeJpegFile(const QString& path, JpegLoadHint hint, qint64 maxBytes)
{
    InputFile file = openForRead(path);
    if (!file)
        return {};
    auto job = std::make_unique<DecodeJob>();
    job->cinfo.err = jpeg_std_error(&job->err.pub);
    job->err.pub.error_exit = jumpOnError;
    job->err.pub.emit_message = ignoreMessage;
    const bool ok = runDecode(job.get(), file.get(), hint, maxBytes);
    jpeg_destroy_decompress(&job->cinfo);
    if (!ok || job->result.pixels.isNull())
        return {};
    DecodedJpeg r = std::move(job->result);
    if (job->rawCmyk) {
        // Converted here, at the reduced size, because the pixels are not RGB yet.
        const bool inverted = job->cinfo.saw_Adobe_marker;
        if (!convertCmykToSrgb(r.pixels, r.icc, inverted)) {
            for (int y = 0; y < r.pixels.height(); ++y) {
                uchar* row = r.pixels.scanLine(y);
                cmykRowToRgb32(row, reinterpret_cast<QRgb*>(row), r.pixels.width(), inverted);
            }
        }
        r.icc.clear();
    }
    if (r.hasExif && r.exif.orientation != 1)
        r.pixels = applyExifOrientation(r.pixels, r.exif.orientation);
    return r;
}

namespace
{

struct ExifJob {
    jpeg_decompress_struct cinfo;
    JpegError err;
    ExifInfo info;
};

bool runReadMarkers(ExifJob* job, std::FILE* file)
{
    if (setjmp(job->err.jump))
        return false;
    jpeg_create_decompress(&job->cinfo);
    jpeg_stdio_src(&job->cinfo, file);
    jpeg_save_markers(&job->cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&job->cinfo, TRUE); // stops at the first scan: no pixel work
    return exifFromMarkers(&job->cinfo, job->info);
}

struct EncodeJob {
    jpeg_compress_struct cinfo;
    JpegError err;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

bool runEncode(EncodeJob* job, const QImage& image, bool progressive, int quality, int downSampCode)
{
    jpeg_compress_struct& cinfo = job->cinfo;
    if (setjmp(job->err.jump))
        return false;
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &job->buffer, &job->size);
    cinfo.image_width = JDIMENSION(image.width());
    cinfo.image_height = JDIMENSION(image.height());
    cinfo.input_components = 4;
    cinfo.in_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, std::clamp(quality, 0, 100), TRUE);
    const int h = downSampCode == 2 ? 1 : 2;
    const int v = downSampCode == 2 || downSampCode == 1 ? 1 : 2;
    cinfo.comp_info[0].h_samp_factor = h;
    cinfo.comp_info[0].v_samp_factor = v;
    for (int c = 1; c < 3; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

} // namespace

bool readJpegFileExif(const QString& path, ExifInfo& info)
{
    InputFile file = openForRead(path);
    if (!file)
        return false;
    auto job = std::make_unique<ExifJob>();
    job->cinfo.err = jpeg_std_error(&job->err.pub);
    job->err.pub.error_exit = jumpOnError;
    job->err.pub.emit_message = ignoreMessage;
    const bool ok = runReadMarkers(job.get(), file.get());
    jpeg_destroy_decompress(&job->cinfo);
    if (ok)
        info = job->info;
    return ok;
}

QByteArray encodeJpeg(const QImage& rgb32, bool progressive, int quality, int downSampCode)
{
    if (rgb32.isNull() || rgb32.format() != QImage::Format_RGB32)
        return {};
    auto job = std::make_unique<EncodeJob>();
    job->cinfo.err = jpeg_std_error(&job->err.pub);
    job->err.pub.error_exit = jumpOnError;
    job->err.pub.emit_message = ignoreMessage;
    const bool ok = runEncode(job.get(), rgb32, progressive, quality, downSampCode);
    jpeg_destroy_compress(&job->cinfo);
    QByteArray bytes;
    if (ok && job->buffer && job->size > 0)
        bytes = QByteArray(reinterpret_cast<const char*>(job->buffer), qsizetype(job->size));
    std::free(job->buffer);
    return bytes;
}

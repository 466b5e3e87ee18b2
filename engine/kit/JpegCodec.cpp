#include "JpegCodec.h"

#include "CHandle.h"
#include "ExifReader.h"
#include "FailureReason.h"
#include "IccConverter.h"
#include "JpegScale.h"
#include "KitLog.h"
#include "LanczosReducer.h"
#include "Orientation.h"
#include "SrgbProfile.h"
#include "platform/NativeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jerror.h>
#include <jpeglib.h>
#include <memory>

namespace
{

// libjpeg's default error handler calls exit(); ours keeps the message and jumps back to the
// caller instead.
struct JpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    int warnings;
    char firstWarning[JMSG_LENGTH_MAX];
    bool stopOnDamage; // a picture decode: damaged data ends it (see noteWarning)
};

void jumpOnError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    err->pub.format_message(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// libjpeg reports data that ends early or is damaged as a warning and goes on with made-up
// rows (grey or smeared); a picture decode stops there instead, so a damaged photo is a failure
// with its cause, never a converted picture with grey rows. Warnings that leave every pixel as
// stored (bytes between markers, an ignored ICC chain, Adobe transform hints) are only noted.
bool damagesPixels(int code)
{
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        return true;
    default:
        return false;
    }
}

void noteWarning(j_common_ptr cinfo, int level)
{
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    if (level >= 0)
        return; // trace messages
    if (err->warnings++ == 0)
        err->pub.format_message(cinfo, err->firstWarning);
    if (err->stopOnDamage && damagesPixels(err->pub.msg_code)) {
        err->pub.format_message(cinfo, err->message);
        std::longjmp(err->jump, 1);
    }
}

void installErrorHandler(jpeg_common_struct* cinfo, JpegError& err)
{
    cinfo->err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jumpOnError;
    err.pub.emit_message = noteWarning;
    err.warnings = 0;
    err.stopOnDamage = false;
}

using FilePtr = CHandle<std::FILE, std::fclose>;

// A file with a stdio buffer of our own: libjpeg asks for 4 KB at a time, and glibc sizes its
// own buffer to match, so a photo took a thousand reads; with 64 KB it takes a few dozen.
// The buffer is declared first so it outlives the stream.
struct InputFile {
    std::unique_ptr<char[]> buffer;
    FilePtr stream;
    int openErrno = 0;
    std::FILE* get() const { return stream.get(); }
    explicit operator bool() const { return bool(stream); }
};

InputFile openForRead(const QString& path)
{
    InputFile f;
    f.stream.reset(openNativeFile(path, "rb"));
    if (!f.stream) {
        f.openErrno = errno;
        return f;
    }
    constexpr size_t size = 64 * 1024;
    f.buffer.reset(new char[size]);
    std::setvbuf(f.stream.get(), f.buffer.get(), _IOFBF, size);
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

// Everything a decode touches while libjpeg may jump, so that no step holds an object with a
// destructor in a frame the jump abandons.
struct DecodeJob {
    jpeg_decompress_struct cinfo;
    JpegError err;
    std::FILE* file = nullptr;
    const QByteArray* bytes = nullptr; // read from memory instead of file when set
    bool cmyk = false;
    DecodedPicture result;
    QByteArray cmykRow;
    std::unique_ptr<LanczosReducer> reducer; // set when the rows are averaged down as they come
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

// A step of the decode that calls libjpeg. It keeps its state in the job and has only plain
// locals, so libjpeg's longjmp out of it skips no destructor.
using JpegStep = void (*)(DecodeJob*);

// The one place where libjpeg's errors land: false when the step ended in one, with its text
// in job->err.message. It owns nothing itself.
bool runGuarded(DecodeJob* job, JpegStep step)
{
    if (setjmp(job->err.jump))
        return false;
    step(job);
    return true;
}

void readHeader(DecodeJob* job)
{
    jpeg_create_decompress(&job->cinfo);
    if (job->bytes)
        jpeg_mem_src(&job->cinfo, reinterpret_cast<const unsigned char*>(job->bytes->constData()),
            static_cast<unsigned long>(job->bytes->size()));
    else
        jpeg_stdio_src(&job->cinfo, job->file);
    jpeg_save_markers(&job->cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&job->cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&job->cinfo, TRUE);
}

// The ICC profile of the APP2 chain, when the file has a whole one.
void readIccProfile(DecodeJob* job)
{
    JOCTET* icc = nullptr;
    unsigned int iccSize = 0;
    if (jpeg_read_icc_profile(&job->cinfo, &icc, &iccSize) && icc)
        job->result.icc = QByteArray(reinterpret_cast<const char*>(icc), qsizetype(iccSize));
    std::free(icc);
}

void computeOutputSize(DecodeJob* job)
{
    jpeg_calc_output_dimensions(&job->cinfo);
}

// A few rows per call keeps libjpeg's per-call cost down while the rows stay in cache.
constexpr int kReducerBatch = 8;

void readRowsIntoReducer(DecodeJob* job)
{
    jpeg_decompress_struct& cinfo = job->cinfo;
    const int width = int(cinfo.output_width);
    const qsizetype bytesPerRow = qsizetype(width) * 4;
    JSAMPROW rows[kReducerBatch];
    uchar* base = reinterpret_cast<uchar*>(job->cmyk ? job->cmykRow.data() : job->rows.data());
    for (int i = 0; i < kReducerBatch; ++i)
        rows[i] = base + i * bytesPerRow;
    while (cinfo.output_scanline < cinfo.output_height) {
        const int got = int(jpeg_read_scanlines(&cinfo, rows, JDIMENSION(kReducerBatch)));
        if (got <= 0)
            break;
        for (int i = 0; i < got; ++i) {
            uchar* rgb = reinterpret_cast<uchar*>(job->rows.data()) + i * bytesPerRow;
            if (job->cmyk)
                takeCmykRow(job, rows[i], rgb, width);
            job->reducer->addRow(rgb);
        }
    }
}

void readRowsIntoImage(DecodeJob* job)
{
    jpeg_decompress_struct& cinfo = job->cinfo;
    QImage& pixels = job->result.pixels;
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        if (job->cmyk) {
            JSAMPROW row = reinterpret_cast<JSAMPROW>(job->cmykRow.data());
            if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
                break;
            takeCmykRow(job, row, pixels.scanLine(y), pixels.width());
        } else {
            JSAMPROW row = pixels.scanLine(y);
            if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
                break;
        }
    }
}

void readScan(DecodeJob* job)
{
    jpeg_start_decompress(&job->cinfo);
    job->started = true;
    if (job->reducer)
        readRowsIntoReducer(job);
    else
        readRowsIntoImage(job);
    jpeg_finish_decompress(&job->cinfo);
}

QString libjpegText(const DecodeJob* job)
{
    return QString::fromLocal8Bit(job->err.message);
}

QString headerFailure(const DecodeJob* job)
{
    switch (job->err.pub.msg_code) {
    case JWRN_JPEG_EOF:
        return QCoreApplication::translate("JpegCodec", "JPEG ﾌｧｲﾙが途中で切れています");
    case JERR_INPUT_EMPTY:
        return QCoreApplication::translate("JpegCodec", "ﾌｧｲﾙが空です");
    case JERR_NO_SOI:
        return QCoreApplication::translate("JpegCodec", "JPEG ではありません (%1)").arg(libjpegText(job));
    default:
        return QCoreApplication::translate("JpegCodec", "JPEGのﾍｯﾀﾞｰが壊れています (%1)")
            .arg(libjpegText(job));
    }
}

QString scanFailure(const DecodeJob* job, qint64 maxBytes)
{
    switch (job->err.pub.msg_code) {
    case JERR_NO_BACKING_STORE:
    case JERR_OUT_OF_MEMORY:
        return QCoreApplication::translate("JpegCodec", "展開に要るﾒﾓﾘが上限の %1 を超えます (%2)")
            .arg(byteLimitText(maxBytes), libjpegText(job));
    case JWRN_JPEG_EOF:
        return QCoreApplication::translate("JpegCodec", "JPEG ﾌｧｲﾙが途中で切れています");
    default:
        return QCoreApplication::translate("JpegCodec", "JPEGのﾃﾞｰﾀが壊れています (%1)")
            .arg(libjpegText(job));
    }
}

bool failed(DecodeJob* job, const QString& reason)
{
    job->result.pixels = QImage();
    job->result.error = reason;
    return false;
}

// Plain C++ between the guarded steps: nothing here can be jumped over.
bool decode(DecodeJob* job, const LoadHint& hint, qint64 maxBytes)
{
    jpeg_decompress_struct& cinfo = job->cinfo;
    if (!runGuarded(job, readHeader))
        return failed(job, headerFailure(job));
    // libjpeg's own whole-picture buffers (progressive files) count against the same limit:
    // past it libjpeg asks for a backing store, which this build has not, and fails.
    cinfo.mem->max_memory_to_use = long(maxBytes);

    DecodedPicture& r = job->result;
    r.hasExif = exifFromMarkers(&cinfo, r.exif);
    if (!runGuarded(job, readIccProfile))
        r.icc.clear(); // a damaged chain: the photo is taken as sRGB
    const int orientation = r.hasExif ? r.exif.orientation : 1;
    const int storedW = int(cinfo.image_width), storedH = int(cinfo.image_height);
    const bool swap = orientationSwapsAxes(orientation);
    r.fullWidth = swap ? storedH : storedW;
    r.fullHeight = swap ? storedW : storedH;

    // Upright, as the hint gives it.
    const QSize need
        = hint.minSizeFor ? hint.minSizeFor(r.fullWidth, r.fullHeight) : QSize(hint.minWidth, hint.minHeight);
    cinfo.scale_num
        = unsigned(chooseJpegScaleNum(storedW, storedH, orientation, need.width(), need.height()));
    cinfo.scale_denom = 8;
    job->cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    job->rawCmyk = job->cmyk && hint.colourManaged && !r.icc.isEmpty();
    // libjpeg-turbo writes straight into QImage's RGB32 layout (BGRX in memory on little endian).
    cinfo.out_color_space
        = job->cmyk ? JCS_CMYK : (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB);
    if (!runGuarded(job, computeOutputSize))
        return failed(job, headerFailure(job));

    const int outW = int(cinfo.output_width), outH = int(cinfo.output_height);
    const QSize target = swap ? need.transposed() : need; // in the stored frame, as decoded
    // Averaging the rows down as they are decoded: the decoded picture never exists whole, and
    // a worker touches a few rows instead of megabytes.
    const bool reduce = hint.reduceToMinSize && !target.isEmpty() && target.width() <= outW
        && target.height() <= outH && target != QSize(outW, outH);
    // The limit guards memory, so it applies to the pixels kept after shrink-on-load, not to
    // the size the header states: a panorama fitted into a small output decodes at 1/8.
    const QSize held = reduce ? target : QSize(outW, outH);
    if (qint64(held.width()) * held.height() * 4 > maxBytes)
        return failed(job, overLimitReason(held.width(), held.height(), maxBytes));

    const qsizetype bytesPerRow = qsizetype(outW) * 4;
    if (reduce) {
        job->reducer
            = std::make_unique<LanczosReducer>(outW, outH, target.width(), target.height(), job->rawCmyk);
        if (!job->reducer->isValid())
            return failed(job, outOfMemoryReason(held.width(), held.height()));
        job->rows.resize(bytesPerRow * kReducerBatch);
        if (job->cmyk)
            job->cmykRow.resize(bytesPerRow * kReducerBatch);
    } else {
        r.pixels = QImage(outW, outH, QImage::Format_RGB32);
        if (r.pixels.isNull())
            return failed(job, outOfMemoryReason(outW, outH));
        if (job->cmyk)
            job->cmykRow.resize(bytesPerRow);
    }
    qCDebug(lcKit) << "JPEG" << storedW << "x" << storedH << "orientation" << orientation << "scale"
                   << cinfo.scale_num << "/ 8 ->" << outW << "x" << outH << (reduce ? "averaged to" : "held")
                   << held;

    // A scan that stops part way is a failure: the rows it did not deliver would be made up.
    if (!runGuarded(job, readScan)) {
        qCDebug(lcKit) << "JPEG scan stopped after" << cinfo.output_scanline << "rows:" << libjpegText(job);
        return failed(job, scanFailure(job, maxBytes));
    }
    if (job->reducer)
        job->result.pixels = job->reducer->result();
    if (job->err.warnings > 0)
        qCDebug(lcKit) << "JPEG warnings:" << job->err.warnings << "first:" << job->err.firstWarning;
    return true;
}

DecodedPicture decodeJob(std::unique_ptr<DecodeJob> job, const DecodeRequest& request);

} // namespace

bool looksLikeJpeg(const QByteArray& head)
{
    return head.startsWith(QByteArray("\xFF\xD8\xFF", 3));
}

DecodedPicture decodeJpegFile(const QString& path, const DecodeRequest& request)
{
    InputFile file = openForRead(path);
    if (!file) {
        DecodedPicture none;
        none.error = openFailureReason(file.openErrno);
        return none;
    }
    auto job = std::make_unique<DecodeJob>();
    job->file = file.get();
    return decodeJob(std::move(job), request);
}

DecodedPicture decodeJpegBytes(const QByteArray& bytes, const DecodeRequest& request)
{
    auto job = std::make_unique<DecodeJob>();
    job->bytes = &bytes;
    return decodeJob(std::move(job), request);
}

namespace
{

DecodedPicture decodeJob(std::unique_ptr<DecodeJob> job, const DecodeRequest& request)
{
    installErrorHandler(reinterpret_cast<j_common_ptr>(&job->cinfo), job->err);
    job->err.stopOnDamage = true;
    const bool ok = decode(job.get(), request.hint, request.maxBytes);
    jpeg_destroy_decompress(&job->cinfo);
    DecodedPicture r = std::move(job->result);
    if (!ok)
        return r;
    if (job->rawCmyk && !r.pixels.isNull()) {
        // Converted here, at the reduced size, because the pixels are not RGB yet.
        const bool inverted = job->cinfo.saw_Adobe_marker;
        if (!convertCmykToSrgb(r.pixels, r.icc, inverted)) {
            qCWarning(lcKit) << "CMYK profile not applied, plain formula instead";
            for (int y = 0; y < r.pixels.height(); ++y) {
                uchar* row = r.pixels.scanLine(y);
                cmykRowToRgb32(row, reinterpret_cast<QRgb*>(row), r.pixels.width(), inverted);
            }
        }
        r.icc.clear();
    }
    if (r.hasExif && r.exif.orientation != 1)
        r.pixels = applyExifOrientation(r.pixels, r.exif.orientation);
    if (r.pixels.isNull())
        r.error = outOfMemoryReason(r.fullWidth, r.fullHeight);
    return r;
}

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

bool runEncode(EncodeJob* job, const QImage& image, bool progressive, int quality, int downSampCode,
    const OutputMetadata& meta)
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
    if (!meta.exif.isEmpty() && meta.exif.size() <= 65533)
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(meta.exif.constData()),
            unsigned(meta.exif.size()));
    if (meta.srgb && !srgbIccProfile().isEmpty())
        jpeg_write_icc_profile(&cinfo, reinterpret_cast<const JOCTET*>(srgbIccProfile().constData()),
            unsigned(srgbIccProfile().size()));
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
    installErrorHandler(reinterpret_cast<j_common_ptr>(&job->cinfo), job->err);
    const bool ok = runReadMarkers(job.get(), file.get());
    jpeg_destroy_decompress(&job->cinfo);
    if (ok)
        info = job->info;
    return ok;
}

QByteArray encodeJpeg(const QImage& rgb32, bool progressive, int quality, int downSampCode,
    const OutputMetadata& meta, QString* reason)
{
    if (rgb32.isNull() || rgb32.format() != QImage::Format_RGB32) {
        if (reason)
            *reason = QStringLiteral("not an RGB32 picture");
        return {};
    }
    auto job = std::make_unique<EncodeJob>();
    installErrorHandler(reinterpret_cast<j_common_ptr>(&job->cinfo), job->err);
    const bool ok = runEncode(job.get(), rgb32, progressive, quality, downSampCode, meta);
    jpeg_destroy_compress(&job->cinfo);
    QByteArray bytes;
    if (ok && job->buffer && job->size > 0)
        bytes = QByteArray(reinterpret_cast<const char*>(job->buffer), qsizetype(job->size));
    else if (reason)
        *reason = QString::fromLocal8Bit(job->err.message);
    std::free(job->buffer);
    return bytes;
}

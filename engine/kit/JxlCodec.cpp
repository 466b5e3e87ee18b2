#include "JxlCodec.h"

#include "CHandle.h"
#include "DecodeSteps.h"
#include "ExifReader.h"
#include "FailureReason.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <jxl/decode.h>
#include <jxl/encode.h>
#include <jxl/resizable_parallel_runner.h>
#include <memory>

namespace
{

using Runner = CHandle<void, JxlResizableParallelRunnerDestroy>;

// A runner on all cores, or fewer for a small picture (libjxl's own suggestion).
Runner makeRunner(qint64 w, qint64 h)
{
    Runner runner(JxlResizableParallelRunnerCreate(nullptr));
    if (runner) {
        const uint32_t cores = uint32_t(std::max(1, QThread::idealThreadCount()));
        JxlResizableParallelRunnerSetThreads(runner.get(),
            std::min<uint32_t>(cores, JxlResizableParallelRunnerSuggestThreads(uint64_t(w), uint64_t(h))));
    }
    return runner;
}

// An Exif box larger than this is not a camera's; it is dropped rather than held (a Brotli-
// compressed box could otherwise expand without bound).
constexpr qsizetype kMaxExifBox = 1 << 20;

// The Exif box: a 4-byte offset to the TIFF header, then the TIFF structure.
bool parseExifBox(const QByteArray& box, ExifInfo& exif)
{
    if (box.size() < 8)
        return false;
    const auto* b = reinterpret_cast<const uchar*>(box.constData());
    const quint32 offset = quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3];
    if (offset > quint32(box.size() - 8))
        return false;
    QByteArray block = QByteArray("Exif\0\0", 6) + box.mid(4 + qsizetype(offset));
    return parseExifBlock(reinterpret_cast<const uchar*>(block.constData()), size_t(block.size()), exif);
}

bool isSrgb(const JxlColorEncoding& c)
{
    return (c.color_space == JXL_COLOR_SPACE_RGB || c.color_space == JXL_COLOR_SPACE_GRAY)
        && c.white_point == JXL_WHITE_POINT_D65 && c.transfer_function == JXL_TRANSFER_FUNCTION_SRGB
        && (c.color_space == JXL_COLOR_SPACE_GRAY || c.primaries == JXL_PRIMARIES_SRGB);
}

// The colour of the pixels libjxl will hand out: sRGB where it can convert (a lossy picture is
// stored as XYB and converts to anything), else the picture's own profile for the kit's lcms2.
QByteArray outputProfile(JxlDecoder* dec, bool gray)
{
    JxlColorEncoding srgb;
    JxlColorEncodingSetToSRGB(&srgb, gray ? JXL_TRUE : JXL_FALSE);
    JxlDecoderSetPreferredColorProfile(dec, &srgb); // only a preference: checked below
    JxlColorEncoding data;
    if (JxlDecoderGetColorAsEncodedProfile(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &data)
            == JXL_DEC_SUCCESS
        && isSrgb(data))
        return {};
    size_t size = 0;
    if (JxlDecoderGetICCProfileSize(dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &size) != JXL_DEC_SUCCESS
        || size == 0 || size > size_t(kMaxExifBox))
        return {};
    QByteArray icc(qsizetype(size), Qt::Uninitialized);
    if (JxlDecoderGetColorAsICCProfile(
            dec, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, reinterpret_cast<uint8_t*>(icc.data()), size)
        != JXL_DEC_SUCCESS)
        return {};
    return icc;
}

// Collects the Exif box as libjxl hands it out in pieces.
class ExifBox
{
public:
    void start(JxlDecoder* dec)
    {
        bytes_.resize(4096);
        collecting_
            = JxlDecoderSetBoxBuffer(dec, reinterpret_cast<uint8_t*>(bytes_.data()), size_t(bytes_.size()))
            == JXL_DEC_SUCCESS;
    }
    // More room for the box; false when it is too large to keep.
    void grow(JxlDecoder* dec)
    {
        const qsizetype used = bytes_.size() - qsizetype(JxlDecoderReleaseBoxBuffer(dec));
        if (bytes_.size() * 2 > kMaxExifBox) {
            collecting_ = false;
            bytes_.clear();
            return;
        }
        bytes_.resize(bytes_.size() * 2);
        JxlDecoderSetBoxBuffer(
            dec, reinterpret_cast<uint8_t*>(bytes_.data()) + used, size_t(bytes_.size() - used));
    }
    // The box once libjxl has moved past it; empty when there was none.
    QByteArray finish(JxlDecoder* dec)
    {
        if (!collecting_)
            return {};
        collecting_ = false;
        bytes_.resize(bytes_.size() - qsizetype(JxlDecoderReleaseBoxBuffer(dec)));
        done_ = true;
        return bytes_;
    }
    bool collecting() const { return collecting_; }
    bool done() const { return done_; }

private:
    QByteArray bytes_;
    bool collecting_ = false;
    bool done_ = false;
};

void setReason(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
}

QString encoderErrorText(JxlEncoder* enc)
{
    switch (JxlEncoderGetError(enc)) {
    case JXL_ENC_ERR_OOM:
        return QCoreApplication::translate("JxlCodec", "ﾒﾓﾘが足りません");
    case JXL_ENC_ERR_JBRD:
        return QCoreApplication::translate("JxlCodec", "JPEG を復元できる形で保存できません");
    case JXL_ENC_ERR_BAD_INPUT:
        return QCoreApplication::translate("JxlCodec", "libjxl が読めない入力です");
    case JXL_ENC_ERR_NOT_SUPPORTED:
        return QCoreApplication::translate("JxlCodec", "libjxl が対応していない入力です");
    default:
        return QCoreApplication::translate("JxlCodec", "libjxl のｴﾗｰ %1").arg(int(JxlEncoderGetError(enc)));
    }
}

// Runs the encoder to its end; empty on failure.
QByteArray drain(JxlEncoder* enc, QString* reason)
{
    QByteArray out(64 * 1024, Qt::Uninitialized);
    auto* next = reinterpret_cast<uint8_t*>(out.data());
    size_t avail = size_t(out.size());
    JxlEncoderStatus status;
    while ((status = JxlEncoderProcessOutput(enc, &next, &avail)) == JXL_ENC_NEED_MORE_OUTPUT) {
        const qsizetype used = next - reinterpret_cast<uint8_t*>(out.data());
        out.resize(out.size() * 2);
        next = reinterpret_cast<uint8_t*>(out.data()) + used;
        avail = size_t(out.size() - used);
    }
    if (status != JXL_ENC_SUCCESS) {
        setReason(reason, encoderErrorText(enc));
        return {};
    }
    out.resize(next - reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

} // namespace

bool looksLikeJxl(const QByteArray& head)
{
    if (head.size() >= 2 && head.startsWith("\xFF\x0A"))
        return true;
    return head.size() >= 12 && head.startsWith(QByteArray("\0\0\0\x0CJXL \x0D\x0A\x87\x0A", 12));
}

DecodedPicture decodeJxlFile(const QString& path, const DecodeRequest& request)
{
    DecodedPicture r;
    QFile file(path);
    // The compressed picture is far smaller than its pixels; a file above the limit is nonsense.
    if (!file.open(QIODevice::ReadOnly) || file.size() > request.maxBytes) {
        r.error = QCoreApplication::translate("JxlCodec", "ﾌｧｲﾙを開けません");
        return r;
    }
    const QByteArray bytes = file.readAll();
    CHandle<JxlDecoder, JxlDecoderDestroy> dec(JxlDecoderCreate(nullptr));
    Runner runner(JxlResizableParallelRunnerCreate(nullptr));
    if (!dec || !runner
        || JxlDecoderSetParallelRunner(dec.get(), JxlResizableParallelRunner, runner.get()) != JXL_DEC_SUCCESS
        || JxlDecoderSubscribeEvents(dec.get(),
               JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FRAME_PROGRESSION | JXL_DEC_FULL_IMAGE
                   | JXL_DEC_BOX)
            != JXL_DEC_SUCCESS) {
        r.error = QCoreApplication::translate("JxlCodec", "libjxl を始められません");
        return r;
    }
    JxlDecoderSetDecompressBoxes(dec.get(), JXL_TRUE);
    JxlDecoderSetUnpremultiplyAlpha(dec.get(), JXL_TRUE);
    JxlDecoderSetInput(dec.get(), reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    JxlDecoderCloseInput(dec.get());

    JxlBasicInfo info {};
    int w = 0, h = 0; // upright: libjxl turns the picture as its codestream says
    QSize target;
    bool fromDc = false; // the 1:8 pass is enough for the size asked
    QImage stored;
    bool decoded = false;
    ExifBox exifBox;
    QByteArray exif;
    const JxlPixelFormat format { 4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0 };
    for (bool more = true; more;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(dec.get());
        switch (status) {
        case JXL_DEC_BASIC_INFO: {
            if (JxlDecoderGetBasicInfo(dec.get(), &info) != JXL_DEC_SUCCESS) {
                r.error = QCoreApplication::translate("JxlCodec", "JPEG XL のﾍｯﾀﾞｰが壊れています");
                return r;
            }
            const bool swap = info.orientation >= JXL_ORIENT_TRANSPOSE;
            const qint64 sw = swap ? info.ysize : info.xsize, sh = swap ? info.xsize : info.ysize;
            if (!pictureFits(sw, sh, request.maxBytes)) {
                r.error = overLimitReason(int(std::min<qint64>(sw, INT32_MAX)),
                    int(std::min<qint64>(sh, INT32_MAX)), request.maxBytes);
                return r;
            }
            w = int(sw);
            h = int(sh);
            JxlResizableParallelRunnerSetThreads(runner.get(),
                std::min<uint32_t>(uint32_t(std::max(1, QThread::idealThreadCount())),
                    JxlResizableParallelRunnerSuggestThreads(info.xsize, info.ysize)));
            target = reductionTarget(request.hint, w, h, 1);
            // The DC pass holds every 8x8 block's average: enough for a picture reduced 8 times
            // or more. Alpha and later frames have no such pass.
            fromDc = target.isValid() && qint64(target.width()) * 8 <= w && qint64(target.height()) * 8 <= h
                && info.alpha_bits == 0 && !info.have_animation;
            break;
        }
        case JXL_DEC_COLOR_ENCODING:
            r.icc = outputProfile(dec.get(), info.num_color_channels == 1);
            break;
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER:
            if (decoded) { // a later frame of an animation: only the first is shown
                more = false;
                break;
            }
            stored = QImage(w, h, QImage::Format_RGBA8888);
            if (stored.isNull()) {
                r.error = outOfMemoryReason(w, h);
                return r;
            }
            if (JxlDecoderSetImageOutBuffer(dec.get(), &format, stored.bits(), size_t(stored.sizeInBytes()))
                != JXL_DEC_SUCCESS) {
                r.error = QCoreApplication::translate("JxlCodec", "JPEG XL を復号できません");
                return r;
            }
            break;
        case JXL_DEC_FRAME_PROGRESSION:
            if (fromDc && !decoded && !stored.isNull()
                && JxlDecoderFlushImage(dec.get()) == JXL_DEC_SUCCESS) {
                decoded = true;
                more = exifBox.collecting(); // the Exif box, if any, comes before the codestream
            }
            break;
        case JXL_DEC_FULL_IMAGE:
            decoded = true;
            // A writer may put the Exif box after the codestream; a bare codestream has none.
            more = !exifBox.done() && bytes.startsWith(QByteArray("\0\0\0\x0CJXL ", 8));
            break;
        case JXL_DEC_BOX: {
            if (exifBox.collecting())
                exif = exifBox.finish(dec.get());
            JxlBoxType type;
            if (exif.isEmpty() && JxlDecoderGetBoxType(dec.get(), type, JXL_TRUE) == JXL_DEC_SUCCESS
                && std::memcmp(type, "Exif", 4) == 0)
                exifBox.start(dec.get());
            break;
        }
        case JXL_DEC_BOX_NEED_MORE_OUTPUT:
            exifBox.grow(dec.get());
            break;
        case JXL_DEC_SUCCESS:
            more = false;
            break;
        case JXL_DEC_NEED_MORE_INPUT:
            if (!decoded) {
                r.error = QCoreApplication::translate("JxlCodec", "JPEG XL ﾌｧｲﾙが途中で切れています");
                return r;
            }
            more = false;
            break;
        default:
            if (!decoded) {
                r.error = QCoreApplication::translate("JxlCodec", "JPEG XL を復号できません");
                return r;
            }
            more = false;
            break;
        }
    }
    if (exifBox.collecting())
        exif = exifBox.finish(dec.get());
    if (!decoded) {
        r.error = QCoreApplication::translate("JxlCodec", "JPEG XL を復号できません");
        return r;
    }
    if (!exif.isEmpty() && parseExifBox(exif, r.exif)) {
        r.hasExif = true;
        r.exif.orientation = 1; // the pixels are upright already
    }
    r.fullWidth = w;
    r.fullHeight = h;

    stored.convertTo(QImage::Format_ARGB32);
    bool converted = false;
    for (int y = 0; info.alpha_bits != 0 && y < stored.height(); ++y)
        converted |= flattenRowToSrgb(
            reinterpret_cast<QRgb*>(stored.scanLine(y)), stored.width(), request.background, false, r.icc);
    if (converted)
        r.icc.clear();
    // Without alpha libjxl fills it opaque, which is what RGB32 holds.
    stored.reinterpretAsFormat(QImage::Format_RGB32);
    r.pixels = finishPicture(std::move(stored), target, 1);
    return r;
}

float jxlDistanceForQuality(int quality)
{
    const float q = float(std::clamp(quality, 0, 100));
    if (q >= 30)
        return 0.1f + (100 - q) * 0.09f;
    return 53.0f / 3000.0f * q * q - 23.0f / 20.0f * q + 25.0f;
}

QByteArray encodeJxl(
    const QImage& rgb32, const JxlEncodeOptions& options, const OutputMetadata& meta, QString* reason)
{
    if (rgb32.isNull() || rgb32.format() != QImage::Format_RGB32)
        return {};
    CHandle<JxlEncoder, JxlEncoderDestroy> enc(JxlEncoderCreate(nullptr));
    const Runner runner = makeRunner(rgb32.width(), rgb32.height());
    if (!enc || !runner
        || JxlEncoderSetParallelRunner(enc.get(), JxlResizableParallelRunner, runner.get())
            != JXL_ENC_SUCCESS) {
        setReason(reason, QCoreApplication::translate("JxlCodec", "libjxl を始められません"));
        return {};
    }
    const QByteArray tiff = exifWithoutHeader(meta.exif);
    if (!tiff.isEmpty()) { // boxes live in the container
        JxlEncoderUseContainer(enc.get(), JXL_TRUE);
        JxlEncoderUseBoxes(enc.get());
    }
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = uint32_t(rgb32.width());
    info.ysize = uint32_t(rgb32.height());
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    info.alpha_bits = 0;
    // Lossless keeps the RGB samples themselves; lossy works in XYB.
    info.uses_original_profile = options.lossless ? JXL_TRUE : JXL_FALSE;
    JxlColorEncoding srgb;
    JxlColorEncodingSetToSRGB(&srgb, JXL_FALSE);
    if (JxlEncoderSetBasicInfo(enc.get(), &info) != JXL_ENC_SUCCESS
        || JxlEncoderSetColorEncoding(enc.get(), &srgb) != JXL_ENC_SUCCESS) {
        setReason(reason, encoderErrorText(enc.get()));
        return {};
    }
    JxlEncoderFrameSettings* frame = JxlEncoderFrameSettingsCreate(enc.get(), nullptr);
    const bool set = frame
        && JxlEncoderFrameSettingsSetOption(
               frame, JXL_ENC_FRAME_SETTING_EFFORT, std::clamp(options.effort, 1, 9))
            == JXL_ENC_SUCCESS
        && (options.lossless ? JxlEncoderSetFrameLossless(frame, JXL_TRUE)
                             : JxlEncoderSetFrameDistance(frame, jxlDistanceForQuality(options.quality)))
            == JXL_ENC_SUCCESS;
    if (!set) {
        setReason(reason, encoderErrorText(enc.get()));
        return {};
    }
    if (!tiff.isEmpty()) {
        // Before the codestream, so a reader that stops at the pixels has seen it.
        const QByteArray box = QByteArray(4, '\0') + tiff; // the TIFF header follows at once
        if (JxlEncoderAddBox(enc.get(), "Exif", reinterpret_cast<const uint8_t*>(box.constData()),
                size_t(box.size()), JXL_FALSE)
            != JXL_ENC_SUCCESS) {
            setReason(reason, encoderErrorText(enc.get()));
            return {};
        }
    }
    const QImage rgb = rgb32.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull()) {
        setReason(reason, outOfMemoryReason(rgb32.width(), rgb32.height()));
        return {};
    }
    // QImage pads each line to 4 bytes, which is what align 4 tells libjxl.
    const JxlPixelFormat format { 3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 4 };
    if (JxlEncoderAddImageFrame(frame, &format, rgb.constBits(), size_t(rgb.sizeInBytes()))
        != JXL_ENC_SUCCESS) {
        setReason(reason, encoderErrorText(enc.get()));
        return {};
    }
    JxlEncoderCloseInput(enc.get());
    return drain(enc.get(), reason);
}

QByteArray recompressJpegToJxl(const QByteArray& jpegFileBytes, int effort, QString* reason)
{
    CHandle<JxlEncoder, JxlEncoderDestroy> enc(JxlEncoderCreate(nullptr));
    // The size is not known before libjxl parses the JPEG; all cores.
    const Runner runner = makeRunner(1 << 16, 1 << 16);
    if (!enc || !runner
        || JxlEncoderSetParallelRunner(enc.get(), JxlResizableParallelRunner, runner.get())
            != JXL_ENC_SUCCESS) {
        setReason(reason, QCoreApplication::translate("JxlCodec", "libjxl を始められません"));
        return {};
    }
    JxlEncoderUseContainer(enc.get(), JXL_TRUE); // the reconstruction data is a box
    JxlEncoderFrameSettings* frame = JxlEncoderFrameSettingsCreate(enc.get(), nullptr);
    if (!frame || JxlEncoderStoreJPEGMetadata(enc.get(), JXL_TRUE) != JXL_ENC_SUCCESS
        || JxlEncoderFrameSettingsSetOption(frame, JXL_ENC_FRAME_SETTING_EFFORT, std::clamp(effort, 1, 9))
            != JXL_ENC_SUCCESS
        || JxlEncoderAddJPEGFrame(frame, reinterpret_cast<const uint8_t*>(jpegFileBytes.constData()),
               size_t(jpegFileBytes.size()))
            != JXL_ENC_SUCCESS) {
        setReason(reason, encoderErrorText(enc.get()));
        return {};
    }
    JxlEncoderCloseInput(enc.get());
    return drain(enc.get(), reason);
}

/*
 * Holds the kit's source and output codec tables and the lookups over them. decodeSourceFile first
 * checks the path, then opens the file only to report a plain fault or read up to 32 head bytes.
 * It hands those bytes to sourceCodecFor, which walks kSources in order and returns the first row
 * whose recogniser takes the head and whose confirm step, if it has one, agrees. The chosen row's
 * decoder then reopens the file by path. Output rows are found by their stored Type value, and
 * outputCodec dereferences that lookup unchecked, so it expects a row for every OutputFormat
 * value.
 */
#include "CodecTable.h"

#include "AvifCodec.h"
#include "BmpCodec.h"
#include "FailureReason.h"
#include "GifCodec.h"
#include "HeifDecoder.h"
#include "JpegCodec.h"
#include "JxlCodec.h"
#include "PngCodec.h"
#include "PngDecoder.h"
#include "RawDecoder.h"
#include "TiffCodec.h"
#include "TiffDecoder.h"
#include "WebpCodec.h"
#include "WebpDecoder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <iterator>

namespace
{

// In the order they are tried: BMP's two bytes would take what a longer signature names.
const SourceCodec kSources[] = {
    { SourceKind::Jpeg, looksLikeJpeg, decodeJpegFile, nullptr, readJpegFileExif },
    { SourceKind::Png, looksLikePng, decodePngFile },
    // Before TIFF and HEIF: CR2 and CR3 begin as they do, most other RAWs as any TIFF.
    { SourceKind::Raw, [](const QByteArray& head) { return looksLikeRaw(head) || looksLikeTiff(head); },
        decodeRawFile,
        [](const QString& path, const QByteArray& head) {
            // A head the RAW recogniser takes is accepted at once. A head that only looks like
            // TIFF counts as RAW when the file at path holds a camera raw. With an empty path it
            // falls through to the TIFF row.
            return looksLikeRaw(head) || (!path.isEmpty() && holdsCameraRaw(path));
        },
        readRawFileExif },
    { SourceKind::Tiff, looksLikeTiff, decodeTiffFile },
    { SourceKind::Webp, looksLikeWebp, decodeWebpFile },
    { SourceKind::Jxl, looksLikeJxl, decodeJxlFile }, // before BMP: nothing else starts FF 0A
    { SourceKind::Bmp, looksLikeBmp, decodeBmpFile },
    { SourceKind::Heif, looksLikeHeif, decodeHeifFile },
};

using Pixels = OutputCodec::Pixels;

// Each row wraps its encoder in a lambda of the one shared signature, passing on only the settings
// and metadata that format's encoder takes and ignoring the rest.
const OutputCodec kOutputs[] = {
    { OutputFormat::Jpeg, "JPEG1", ".jpg", "JPEG", Pixels::Rgb32,
        [](const QImage& p, const EncodeSettings& s, const OutputMetadata& m) {
            Encoded e;
            // The boolean passed here (false) is the only difference from the ProgressiveJpeg row,
            // which passes true.
            e.bytes = encodeJpeg(p, false, s.quality, s.downSampCode, m, &e.reason);
            return e;
        } },
    { OutputFormat::ProgressiveJpeg, "JPEG2", ".jpg", "JPEG", Pixels::Rgb32,
        [](const QImage& p, const EncodeSettings& s, const OutputMetadata& m) {
            Encoded e;
            e.bytes = encodeJpeg(p, true, s.quality, s.downSampCode, m, &e.reason);
            return e;
        } },
    { OutputFormat::Bmp, "BMP", ".bmp", "BMP", Pixels::Rgb32,
        [](const QImage& p, const EncodeSettings&, const OutputMetadata&) {
            Encoded e;
            e.bytes = encodeBmp24(p, &e.reason);
            return e;
        } },
    { OutputFormat::Tiff, "TIFF1", ".tif", "TIFF", Pixels::Rgb32,
        [](const QImage& p, const EncodeSettings&, const OutputMetadata& m) {
            Encoded e;
            // This row and the TiffLzw row differ only in the second argument to encodeTiff: 0
            // here, 6 there.
            e.bytes = encodeTiff(p, 0, m, &e.reason);
            return e;
        } },
    { OutputFormat::TiffLzw, "TIFF2", ".tif", "TIFF", Pixels::Rgb32,
        [](const QImage& p, const EncodeSettings&, const OutputMetadata& m) {
            Encoded e;
            e.bytes = encodeTiff(p, 6, m, &e.reason);
            return e;
        } },
    { OutputFormat::Gif, "GIF", ".gif", "GIF", Pixels::Palette,
        [](const QImage& p, const EncodeSettings&, const OutputMetadata&) {
            Encoded e;
            e.bytes = encodeGif(p, &e.reason);
            return e;
        } },
    { OutputFormat::Png, "PNG", ".png", "PNG", Pixels::AsHeld,
        [](const QImage& p, const EncodeSettings&, const OutputMetadata& m) {
            Encoded e;
            e.bytes = encodePng(p, m, &e.reason);
            return e;
        } },
    { OutputFormat::Webp, "WEBP", ".webp", "WebP", Pixels::Rgb32,
        [](const QImage& p, const EncodeSettings& s, const OutputMetadata& m) {
            Encoded e;
            e.bytes = encodeWebp(p, s.quality, s.webpLossless, m, &e.reason);
            return e;
        } },
    { OutputFormat::Avif, "AVIF", ".avif", "AVIF", Pixels::Rgb32,
        [](const QImage& p, const EncodeSettings& s, const OutputMetadata& m) {
            Encoded e;
            e.bytes = encodeAvif(p, s.quality, s.avifSpeed, s.downSampCode, m, &e.reason);
            return e;
        } },
    { OutputFormat::Jxl, "JXL", ".jxl", "JPEG XL", Pixels::Rgb32,
        [](const QImage& p, const EncodeSettings& s, const OutputMetadata& m) {
            Encoded e;
            // Quality, effort and lossless travel to encodeJxl as one braced aggregate rather than
            // as separate arguments.
            e.bytes = encodeJxl(p, { s.quality, s.jxlEffort, s.jxlLossless }, m, &e.reason);
            return e;
        },
        [](const QByteArray& jpeg, const EncodeSettings& s) {
            Encoded e;
            // Only the effort setting reaches the recompression. Quality and lossless do not apply
            // to a file kept as the same JPEG coefficients.
            e.bytes = recompressJpegToJxl(jpeg, s.jxlEffort, &e.reason);
            return e;
        } },
};
// This checks only the number of rows, not that each OutputFormat value has its own row.
static_assert(std::size(kOutputs) == kOutputFormatCount, "one output row per stored Type value");

} // namespace

// Rows are tried in table order, and a row's confirms step runs only after its recogniser has
// accepted the head.
const SourceCodec* sourceCodecFor(const QByteArray& head, const QString& path)
{
    for (const SourceCodec& c : kSources)
        if (c.recognises(head) && (!c.confirms || c.confirms(path, head)))
            return &c;
    return nullptr;
}

// A linear search by kind. Unknown has no row, so it yields nullptr.
const SourceCodec* sourceCodecOf(SourceKind kind)
{
    for (const SourceCodec& c : kSources)
        if (c.kind == kind)
            return &c;
    return nullptr;
}

// The returned picture carries either the chosen decoder's full result or only an error; nothing
// is decoded before a codec is found.
DecodedPicture decodeSourceFile(const QString& path, const DecodeRequest& request)
{
    DecodedPicture p;
    // Before any decoder opens it: an entry swapped for a FIFO since the listing would make
    // their blocking opens wait for a writer forever.
    if (QString refused = sourceFileReason(path); !refused.isEmpty()) {
        p.error = std::move(refused);
        return p;
    }
    // Say the plain fault where there is one: no file, no permission, nothing in it.
    QFile file(path);
    // When the file exists, Qt's own open error is shown. Otherwise the reason is the one built
    // for ENOENT.
    if (!file.open(QIODevice::ReadOnly))
        p.error = QFileInfo::exists(path)
            ? QCoreApplication::translate("ImageKit", "ﾌｧｲﾙを開けません (%1)").arg(file.errorString())
            : openFailureReason(ENOENT);
    else if (file.size() == 0)
        p.error = QCoreApplication::translate("ImageKit", "ﾌｧｲﾙが空です");
    else if (const SourceCodec* codec = sourceCodecFor(file.read(32), path)) {
        // The head QFile is closed so the file is not held open while the decoder opens the same
        // path itself.
        file.close();
        return codec->decode(path, request);
    } else
        p.error = QCoreApplication::translate("ImageKit", "読める画像形式ではありません");
    return p;
}

// Matches the integer against each row's enum value, so a Type value with no row returns nullptr.
const OutputCodec* outputCodecForType(int type)
{
    for (const OutputCodec& c : kOutputs)
        if (static_cast<int>(c.format) == type)
            return &c;
    return nullptr;
}

const OutputCodec& outputCodec(OutputFormat format)
{
    // Dereferences without a check, so the format must have a row in kOutputs.
    return *outputCodecForType(static_cast<int>(format));
}

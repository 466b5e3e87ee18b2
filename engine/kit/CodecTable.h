#pragma once
// The kit's two codec tables, the one place that knows which formats exist: the sources it reads
// (recognised by their first bytes, never by their names) and the outputs it writes (keyed by
// the value a preset stores under [Type] Type). A new format is one codec file and one row here.
// The codec files themselves stay private to the kit; the rest of the program sees the rows.
#include "DecodedPicture.h"
#include "OutputMetadata.h"
#include "SourceSniffer.h"
#include "settings/OutputFormat.h"

#include <QByteArray>
#include <QImage>
#include <QString>

struct SourceCodec {
    SourceKind kind;
    bool (*recognises)(const QByteArray& head); // from the first 32 bytes (or fewer)
    DecodedPicture (*decode)(const QString& path, const DecodeRequest& request);
    // For a kind that shares another's first bytes (camera RAWs that begin as TIFFs do): whether
    // the file is this kind after all, read further than its head; path is empty when only the
    // head is known. nullptr: the recogniser decides alone.
    bool (*confirms)(const QString& path, const QByteArray& head) = nullptr;
    // The EXIF facts without decoding the pixels; nullptr: the kind has no such quick read.
    bool (*readExif)(const QString& path, ExifInfo& info) = nullptr;
};

// The row of the first recogniser that takes head (and, where a row asks, the file at path);
// nullptr when none does.
const SourceCodec* sourceCodecFor(const QByteArray& head, const QString& path = {});
// The row of a kind; nullptr for Unknown.
const SourceCodec* sourceCodecOf(SourceKind kind);
// Any source by what it holds; a picture with its error set when it cannot be read, saying the
// plain fault (no file, no permission, empty) where there is one.
DecodedPicture decodeSourceFile(const QString& path, const DecodeRequest& request);

// What the encoders may be asked, whichever format the row is (the run's output options).
struct EncodeSettings {
    int quality = 100; // 0..100: JPEG, WebP, AVIF and JPEG XL
    int downSampCode = 2; // 2 = 4:4:4, 1 = 4:2:2, 0 = 4:2:0; AVIF takes 4:2:2 as 4:2:0
    bool webpLossless = false;
    int avifSpeed = 9; // 0..9
    int jxlEffort = 7; // 1..9
    bool jxlLossless = false;
};

// An encoder's answer: the file's bytes, or none and why (English, in the library's words
// where it has them).
struct Encoded {
    QByteArray bytes;
    QString reason;
};

struct OutputCodec {
    OutputFormat format; // its value is the stored Type
    const char* key; // the run's internal name: "JPEG1", "JPEG2", "BMP", "TIFF1", ...
    const char* extension; // lower case, with the dot
    const char* name; // the format as messages name it: "JPEG"
    // Palette: the writer hands over the 256-colour copy (IKConvertColor); Rgb32: the pixels as
    // RGB32; AsHeld: whatever the image holds.
    enum class Pixels { Rgb32, Palette, AsHeld } pixels;
    Encoded (*encode)(const QImage& pixels, const EncodeSettings& settings, const OutputMetadata& meta);
    // A JPEG file stored in this format with its own coefficients, so the same JPEG can be had
    // back; nullptr for the formats that cannot.
    Encoded (*fromJpeg)(const QByteArray& jpegFile, const EncodeSettings& settings) = nullptr;
};

// The row of a stored Type value, or nullptr for a value no format has.
const OutputCodec* outputCodecForType(int type);
const OutputCodec& outputCodec(OutputFormat format);

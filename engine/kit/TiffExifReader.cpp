/*
 * Rebuilds a TIFF's EXIF as a libexif block. readTiffExifBlock returns to directory 0 and copies
 * the IFD0 text tags, then moves libtiff into the Exif and GPS directories in turn and copies each
 * field there through copyDirectory. copyField fetches values in the shape TIFFGetField hands them
 * for that field (a counted array, a single value chosen by set size, or a fixed array) and
 * re-encodes them into an ExifEntry in Intel byte order. toRational turns libtiff's floating-point
 * rationals back into fractions; fields whose format has no case are dropped.
 */
#include "TiffExifReader.h"

#include "CHandle.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <libexif/exif-data.h>
#include <memory>
#include <vector>

namespace
{

using ExifDataPtr = CHandle<ExifData, exif_data_unref>;

// Every value is written in this order, and the ExifData is given the same order, so the saved
// block reads back consistently.
constexpr ExifByteOrder kOrder = EXIF_BYTE_ORDER_INTEL;

// The only IFD0 tags carried over; IFD0's other tags describe this file's own pixels.
constexpr ttag_t kIfd0Text[] = { TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE, TIFFTAG_MODEL, TIFFTAG_SOFTWARE,
    TIFFTAG_DATETIME, TIFFTAG_ARTIST, TIFFTAG_COPYRIGHT };

// libtiff hands rationals over as floating point; EXIF wants them as fractions again. Exposure
// times come back as 1/n, the rest to four decimals.
ExifRational toRational(double v)
{
    // NaN fails v > 0, so it joins zero, negatives and values above 4e9 as 0/1.
    if (!(v > 0) || v > 4e9)
        return { 0, 1 };
    // Example: 0.004 gives n = 250, and 1/250 matches, so the result is 1/250. 0.3 gives n = 3,
    // but 1/3 misses by 0.033, so it falls through to the cases below.
    if (v < 1) {
        const double n = std::round(1.0 / v);
        if (std::fabs(1.0 / n - v) < 1e-9 * n)
            return { 1, ExifLong(n) };
    }
    // Whole numbers become n/1, for example 8.0 becomes 8/1.
    if (std::fabs(v - std::round(v)) < 1e-9)
        return { ExifLong(std::round(v)), 1 };
    // Example: 2.8 becomes 28000/10000. Values of 400000 and above are rounded to an integer over
    // 1, because v × 10000 would exceed 4e9.
    return v < 400000 ? ExifRational { ExifLong(std::llround(v * 10000)), 10000 }
                      : ExifRational { ExifLong(std::llround(v)), 1 };
}

ExifSRational toSRational(double v)
{
    // The fraction is built from the magnitude. Its numerator is capped at 0x7fffffff to fit a
    // signed long, and the sign is put back afterwards.
    const ExifRational r = toRational(std::fabs(v));
    const ExifSLong n = ExifSLong(std::min<ExifLong>(r.numerator, 0x7fffffff));
    return { v < 0 ? -n : n, ExifSLong(r.denominator) };
}

// A new entry of `format` with room for `count` values, added to ifd.
ExifEntry* addEntry(ExifContent* ifd, ExifTag tag, ExifFormat format, unsigned count)
{
    const unsigned size = exif_format_get_size(format) * count;
    // Zero counts, unknown formats (size 0) and data over 64 KiB are refused with nullptr.
    if (count == 0 || size == 0 || size > 65536)
        return nullptr;
    ExifEntry* e = exif_entry_new();
    if (!e)
        return nullptr;
    // calloc zeroes the data, which gives ASCII entries their terminating zero.
    e->data = static_cast<unsigned char*>(std::calloc(1, size));
    if (!e->data) {
        exif_entry_unref(e);
        return nullptr;
    }
    e->tag = tag;
    e->format = format;
    e->components = count;
    e->size = size;
    // The IFD takes its own reference. Dropping ours leaves the entry owned by the IFD, so the
    // returned pointer stays valid while the IFD holds it.
    exif_content_add_entry(ifd, e);
    exif_entry_unref(e);
    return e;
}

void addText(ExifContent* ifd, ExifTag tag, const char* text)
{
    // n counts the terminator, and the text is capped at 65535 characters. Only n − 1 bytes are
    // copied; the zeroed data ends the string.
    const unsigned n = unsigned(strnlen(text, 65535)) + 1;
    if (ExifEntry* e = addEntry(ifd, tag, EXIF_FORMAT_ASCII, n))
        std::memcpy(e->data, text, n - 1);
}

// The values of one field of the current directory, as libtiff's field says it hands them over.
void copyField(TIFF* tif, const TIFFField* field, ExifContent* ifd)
{
    const ttag_t tag = TIFFFieldTag(field);
    const TIFFDataType type = TIFFFieldDataType(field);
    if (type == TIFF_ASCII) {
        char* text = nullptr;
        if (TIFFGetField(tif, tag, &text) == 1 && text)
            addText(ifd, ExifTag(tag), text);
        return;
    }
    const int setSize = TIFFFieldSetGetSize(field);
    const void* values = nullptr;
    unsigned count = 0;
    uint16_t oneShort = 0;
    uint32_t oneLong = 0;
    double oneDouble = 0;
    float oneFloat = 0;
    // Counted fields hand back a count and then a pointer; the count is 32 or 16 bits wide
    // depending on the field.
    if (TIFFFieldPassCount(field)) {
        if (TIFFFieldSetGetCountSize(field) == 4) {
            uint32_t n = 0;
            if (TIFFGetField(tif, tag, &n, &values) != 1)
                return;
            count = n;
        } else {
            uint16_t n = 0;
            if (TIFFGetField(tif, tag, &n, &values) != 1)
                return;
            count = n;
        }
    } else if (TIFFFieldWriteCount(field) == 1) {
        // A single value lands in a variable chosen by set size: 2 bytes is a short; 4 bytes is a
        // float for rational and float types and a long otherwise; 8 bytes is a double.
        void* one = setSize == 2 ? static_cast<void*>(&oneShort)
            : setSize == 4       ? (type == TIFF_RATIONAL || type == TIFF_SRATIONAL || type == TIFF_FLOAT
                            ? static_cast<void*>(&oneFloat)
                            : static_cast<void*>(&oneLong))
            : setSize == 8       ? static_cast<void*>(&oneDouble)
                                 : nullptr;
        if (!one || TIFFGetField(tif, tag, one) != 1)
            return;
        values = one;
        count = 1;
    } else if (TIFFFieldWriteCount(field) > 1) {
        // Fixed counts above one hand back only a pointer; the count comes from the field
        // definition.
        if (TIFFGetField(tif, tag, &values) != 1)
            return;
        count = unsigned(TIFFFieldWriteCount(field));
    }
    if (!values || count == 0)
        return;

    // TIFFDataType and ExifFormat both use the TIFF type codes, so the cast keeps the type.
    const ExifFormat format = ExifFormat(type);
    ExifEntry* e = addEntry(ifd, ExifTag(tag), format, count);
    if (!e)
        return;
    for (unsigned i = 0; i < count; ++i) {
        unsigned char* at = e->data + i * exif_format_get_size(format);
        double real = 0;
        // real is filled only for float- or double-backed values; only the rational cases read it.
        if (setSize == 8)
            real = static_cast<const double*>(values)[i];
        else if (setSize == 4 && (type == TIFF_RATIONAL || type == TIFF_SRATIONAL || type == TIFF_FLOAT))
            real = static_cast<const float*>(values)[i];
        switch (format) {
        case EXIF_FORMAT_BYTE:
        case EXIF_FORMAT_SBYTE:
        case EXIF_FORMAT_UNDEFINED:
            *at = static_cast<const uint8_t*>(values)[i];
            break;
        case EXIF_FORMAT_SHORT:
        case EXIF_FORMAT_SSHORT:
            // exif_set_short and the other setters write each value in kOrder.
            exif_set_short(at, kOrder, static_cast<const uint16_t*>(values)[i]);
            break;
        case EXIF_FORMAT_LONG:
        case EXIF_FORMAT_SLONG:
            exif_set_long(at, kOrder, static_cast<const uint32_t*>(values)[i]);
            break;
        case EXIF_FORMAT_RATIONAL:
            exif_set_rational(at, kOrder, toRational(real));
            break;
        case EXIF_FORMAT_SRATIONAL:
            exif_set_srational(at, kOrder, toSRational(real));
            break;
        default:
            // Any other format (float, double and so on) removes the entry, which also drops its
            // last reference.
            exif_content_remove_entry(ifd, e);
            return;
        }
    }
}

void copyDirectory(TIFF* tif, ExifContent* ifd)
{
    const int n = TIFFGetTagListCount(tif);
    for (int i = 0; i < n; ++i) {
        const ttag_t tag = TIFFGetTagListEntry(tif, i);
        const TIFFField* field = TIFFFieldWithTag(tif, tag);
        // The Interoperability pointer is skipped, because its value is an offset into the source
        // file.
        if (field && tag != TIFFTAG_INTEROPERABILITYIFD)
            copyField(tif, field, ifd);
    }
}

} // namespace

QByteArray readTiffExifBlock(TIFF* tif)
{
    ExifDataPtr ed(exif_data_new());
    if (!ed)
        return {};
    // Leaves the block as copied, instead of letting libexif add or amend entries to meet the
    // specification.
    exif_data_unset_option(ed.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_byte_order(ed.get(), kOrder);
    // Without directory 0 there is nothing to start from, so the result is empty.
    if (!TIFFSetDirectory(tif, 0))
        return {};
    for (ttag_t tag : kIfd0Text) {
        char* text = nullptr;
        if (TIFFGetField(tif, tag, &text) == 1 && text)
            addText(ed->ifd[EXIF_IFD_0], ExifTag(tag), text);
    }
    toff_t exifOffset = 0, gpsOffset = 0;
    const bool hasExif = TIFFGetField(tif, TIFFTAG_EXIFIFD, &exifOffset) == 1 && exifOffset > 0;
    const bool hasGps = TIFFGetField(tif, TIFFTAG_GPSIFD, &gpsOffset) == 1 && gpsOffset > 0;
    // After this, libtiff sits on the Exif directory, and then on the GPS directory if there is
    // one.
    if (hasExif && TIFFReadEXIFDirectory(tif, exifOffset))
        copyDirectory(tif, ed->ifd[EXIF_IFD_EXIF]);
    if (hasGps && TIFFReadGPSDirectory(tif, gpsOffset))
        copyDirectory(tif, ed->ifd[EXIF_IFD_GPS]);
    // IFD0 text alone does not make a block.
    if (ed->ifd[EXIF_IFD_EXIF]->count == 0 && ed->ifd[EXIF_IFD_GPS]->count == 0)
        return {};
    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    // The saved buffer is the caller's to free, which std::free does below.
    exif_data_save_data(ed.get(), &bytes, &size);
    QByteArray block;
    // 14 bytes is the six-byte "Exif\0\0" header plus the eight-byte TIFF header; a block no
    // longer than that holds no directory.
    if (bytes && size > 14)
        block = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
    std::free(bytes);
    return block;
}

/*
 * Carries an EXIF block into a TIFF being written, in two phases around the pixel data.
 * setTiffExifTags loads the block, copies its IFD0 text tags onto the picture's directory and sets
 * zero Exif and GPS pointers, returning a plan. After the scanlines, writeTiffExifDirectories
 * writes the picture's directory, creates and writes each custom directory from the block's
 * entries, then goes back to directory 0 to store the real offsets and rewrite it. EntryValues
 * turns one libexif entry into the value shape TIFFSetField expects for libtiff's field, and
 * refuses types or counts that do not match.
 */
#include "TiffExifWriter.h"

#include "CHandle.h"

#include <cstring>
#include <libexif/exif-data.h>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace
{

using ExifDataPtr = CHandle<ExifData, exif_data_unref>;

// The ExifData comes back whatever exif_data_load_data made of the bytes; callers judge it by its
// IFD entry counts.
ExifDataPtr load(const QByteArray& block)
{
    ExifDataPtr ed(exif_data_new());
    if (!ed)
        return ed;
    // Keeps libexif from adding or amending entries, so only what the source carried is copied.
    exif_data_unset_option(ed.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(
        ed.get(), reinterpret_cast<const unsigned char*>(block.constData()), unsigned(block.size()));
    return ed;
}

// IFD0 tags a TIFF's own directory takes from the source (the rest of IFD0 is the TIFF's).
constexpr ttag_t kIfd0Text[] = { TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE, TIFFTAG_MODEL, TIFFTAG_SOFTWARE,
    TIFFTAG_DATETIME, TIFFTAG_ARTIST, TIFFTAG_COPYRIGHT };

// The values of one entry in the type libtiff's field wants them, then TIFFSetField.
class EntryValues
{
public:
    // Holds a pointer to the entry without owning it, so the entry must outlive this object.
    EntryValues(const ExifEntry* e, ExifByteOrder order)
        : m_e(e)
        , m_order(order)
    {
    }

    // True only when TIFFSetField accepted the converted values.
    bool setOn(TIFF* tif, const TIFFField* field) const
    {
        const ttag_t tag = TIFFFieldTag(field);
        const TIFFDataType type = TIFFFieldDataType(field);
        const int n = int(m_e->components);
        // An entry with no components or no data is refused.
        if (n < 1 || !m_e->data)
            return false;
        if (type == TIFF_ASCII) {
            if (m_e->format != EXIF_FORMAT_ASCII)
                return false;
            // strnlen is bounded by the entry size, so text with no terminator inside the entry is
            // cut at its end.
            const std::string s(reinterpret_cast<const char*>(m_e->data),
                strnlen(reinterpret_cast<const char*>(m_e->data), m_e->size));
            return TIFFSetField(tif, tag, s.c_str()) == 1;
        }
        // A positive want is a fixed count; libtiff's variable-count markers are negative and skip
        // the check below.
        const int want = TIFFFieldWriteCount(field);
        const bool passCount = TIFFFieldPassCount(field) != 0;
        // A fixed count other than what the camera wrote would make libtiff read past the values.
        if (!passCount && want > 0 && want != n)
            return false;
        switch (m_e->format) {
        case EXIF_FORMAT_BYTE:
        case EXIF_FORMAT_UNDEFINED:
        case EXIF_FORMAT_SBYTE: {
            // The element width must equal libtiff's set size, or libtiff would read the vector
            // with the wrong stride.
            if (TIFFFieldSetGetSize(field) != 1)
                return false;
            std::vector<uint8_t> v(m_e->data, m_e->data + n);
            return set(tif, field, v, n);
        }
        case EXIF_FORMAT_SHORT: {
            if (TIFFFieldSetGetSize(field) != 2)
                return false;
            std::vector<uint16_t> v(n);
            for (int i = 0; i < n; ++i)
                v[i] = exif_get_short(m_e->data + 2 * i, m_order);
            return set(tif, field, v, n);
        }
        case EXIF_FORMAT_LONG: {
            // Integers are refused for a field libtiff keeps as float.
            if (TIFFFieldSetGetSize(field) != 4 || type == TIFF_FLOAT)
                return false;
            std::vector<uint32_t> v(n);
            for (int i = 0; i < n; ++i)
                v[i] = exif_get_long(m_e->data + 4 * i, m_order);
            return set(tif, field, v, n);
        }
        case EXIF_FORMAT_SSHORT: {
            if (TIFFFieldSetGetSize(field) != 2)
                return false;
            std::vector<int16_t> v(n);
            for (int i = 0; i < n; ++i)
                v[i] = exif_get_sshort(m_e->data + 2 * i, m_order);
            return set(tif, field, v, n);
        }
        case EXIF_FORMAT_SLONG: {
            if (TIFFFieldSetGetSize(field) != 4 || type == TIFF_FLOAT)
                return false;
            std::vector<int32_t> v(n);
            for (int i = 0; i < n; ++i)
                v[i] = exif_get_slong(m_e->data + 4 * i, m_order);
            return set(tif, field, v, n);
        }
        case EXIF_FORMAT_RATIONAL:
        case EXIF_FORMAT_SRATIONAL: {
            std::vector<double> d(n);
            for (int i = 0; i < n; ++i) {
                if (m_e->format == EXIF_FORMAT_RATIONAL) {
                    const ExifRational r = exif_get_rational(m_e->data + 8 * i, m_order);
                    // A zero denominator gives 0 rather than a division by zero.
                    d[i] = r.denominator ? double(r.numerator) / r.denominator : 0.0;
                } else {
                    const ExifSRational r = exif_get_srational(m_e->data + 8 * i, m_order);
                    d[i] = r.denominator ? double(r.numerator) / r.denominator : 0.0;
                }
            }
            // libtiff keeps a rational either as float or as double, field by field.
            if (TIFFFieldSetGetSize(field) == 8)
                return set(tif, field, d, n);
            if (TIFFFieldSetGetSize(field) != 4)
                return false;
            // The values are narrowed to float for fields libtiff stores at 4 bytes.
            std::vector<float> f(d.begin(), d.end());
            return set(tif, field, f, n);
        }
        default:
            return false;
        }
    }

private:
    // Passes values in one of three ways: a count and pointer for counted fields, one promoted
    // value for single-value fields, or a bare pointer for fixed arrays.
    template <typename T> static bool set(TIFF* tif, const TIFFField* field, std::vector<T>& v, int n)
    {
        const ttag_t tag = TIFFFieldTag(field);
        if (TIFFFieldPassCount(field)) {
            if (TIFFFieldSetGetCountSize(field) == 4)
                return TIFFSetField(tif, tag, uint32_t(n), v.data()) == 1;
            // A 16-bit count cannot exceed 65535, so larger arrays are refused.
            if (n > 0xFFFF)
                return false;
            return TIFFSetField(tif, tag, int(n), v.data()) == 1; // a uint16 count travels as int
        }
        if (TIFFFieldWriteCount(field) == 1) {
            // One value travels as the promoted type: int for 8/16-bit, double for float.
            if constexpr (std::is_floating_point_v<T>)
                return TIFFSetField(tif, tag, double(v[0])) == 1;
            else if constexpr (sizeof(T) < 4)
                return TIFFSetField(tif, tag, int(v[0])) == 1;
            else
                return TIFFSetField(tif, tag, v[0]) == 1;
        }
        // A fixed count above one, already checked to equal n, needs only the pointer.
        return TIFFSetField(tif, tag, v.data()) == 1;
    }

    const ExifEntry* m_e;
    ExifByteOrder m_order;
};

// Every entry libtiff knows in the directory just created; those it cannot take are left out.
int setDirectory(TIFF* tif, ExifContent* ifd, ExifByteOrder order)
{
    // Counts the entries libtiff accepted.
    int set = 0;
    for (unsigned i = 0; i < ifd->count; ++i) {
        const ExifEntry* e = ifd->entries[i];
        // TIFF_ANY looks up the tag whatever its type, among the fields of the directory just
        // created (Exif or GPS).
        const TIFFField* field = TIFFFindField(tif, ttag_t(e->tag), TIFF_ANY);
        // The pointers are libtiff's to write.
        if (!field || e->tag == EXIF_TAG_INTEROPERABILITY_IFD_POINTER)
            continue;
        if (EntryValues(e, order).setOn(tif, field))
            ++set;
    }
    return set;
}

} // namespace

TiffExifPlan setTiffExifTags(TIFF* tif, const QByteArray& block)
{
    // An empty plan, with neither exif nor gps set, makes writeTiffExifDirectories do nothing.
    TiffExifPlan plan;
    ExifDataPtr ed = load(block);
    if (!ed)
        return plan;
    const ExifByteOrder order = exif_data_get_byte_order(ed.get());
    for (ttag_t tag : kIfd0Text) {
        ExifEntry* e = exif_content_get_entry(ed->ifd[EXIF_IFD_0], ExifTag(tag));
        // Only ASCII definitions are looked up, so a tag libtiff does not know as text is skipped.
        const TIFFField* field = e ? TIFFFindField(tif, tag, TIFF_ASCII) : nullptr;
        if (field)
            EntryValues(e, order).setOn(tif, field);
    }
    // The block is kept so the second phase can parse it again after the pixels.
    plan.block = block;
    plan.exif = ed->ifd[EXIF_IFD_EXIF]->count > 0;
    plan.gps = ed->ifd[EXIF_IFD_GPS]->count > 0;
    // The zero puts the pointer tag in the picture's directory from the start;
    // writeTiffExifDirectories replaces it with the real offset.
    if (plan.exif)
        TIFFSetField(tif, TIFFTAG_EXIFIFD, uint64_t(0));
    if (plan.gps)
        TIFFSetField(tif, TIFFTAG_GPSIFD, uint64_t(0));
    return plan;
}

bool writeTiffExifDirectories(TIFF* tif, const TiffExifPlan& plan)
{
    // Nothing to write, so success.
    if (!plan.exif && !plan.gps)
        return true;
    ExifDataPtr ed = load(plan.block);
    // The picture's directory has to be written and closed before a custom directory can be
    // created.
    if (!ed || !TIFFWriteDirectory(tif))
        return false;
    const ExifByteOrder order = exif_data_get_byte_order(ed.get());
    uint64_t exifOffset = 0, gpsOffset = 0;
    if (plan.exif) {
        // TIFFCreateEXIFDirectory returns 0 on success.
        if (TIFFCreateEXIFDirectory(tif) != 0)
            return false;
        setDirectory(tif, ed->ifd[EXIF_IFD_EXIF], order);
        // The offset of the written directory comes back in exifOffset, to be stored in the
        // picture's directory.
        const bool written = TIFFWriteCustomDirectory(tif, &exifOffset) != 0;
        TIFFFreeDirectory(tif); // libtiff 4.5 leaves a written custom directory's values behind
        if (!written)
            return false;
    }
    if (plan.gps) {
        if (TIFFCreateGPSDirectory(tif) != 0)
            return false;
        setDirectory(tif, ed->ifd[EXIF_IFD_GPS], order);
        const bool written = TIFFWriteCustomDirectory(tif, &gpsOffset) != 0;
        TIFFFreeDirectory(tif);
        if (!written)
            return false;
    }
    // Back to the picture's directory, to point it at what was just written.
    if (!TIFFSetDirectory(tif, 0))
        return false;
    // The zero placeholders set earlier are replaced here by the offsets just obtained.
    if (plan.exif)
        TIFFSetField(tif, TIFFTAG_EXIFIFD, exifOffset);
    if (plan.gps)
        TIFFSetField(tif, TIFFTAG_GPSIFD, gpsOffset);
    // Rewriting the directory reads the file back, which is why TiffCodec's memory stream supports
    // reads and seeks.
    return TIFFRewriteDirectory(tif) == 1;
}

#include "ExifReader.h"

#include "CHandle.h"

#include <cstring>
#include <libexif/exif-data.h>
#include <memory>

namespace
{

QString asciiValue(ExifEntry* e)
{
    if (!e || e->format != EXIF_FORMAT_ASCII || !e->data || e->size == 0)
        return {};
    const char* s = reinterpret_cast<const char*>(e->data);
    const std::size_t n = strnlen(s, e->size);
    return QString::fromLatin1(s, int(n)).trimmed();
}

} // namespace

bool parseExifBlock(const unsigned char* data, std::size_t size, ExifInfo& info)
{
    static const unsigned char kHeader[6] = { 'E', 'x', 'i', 'f', 0, 0 };
    if (!data || size < 14 || std::memcmp(data, kHeader, 6) != 0)
        return false;
    // libexif accepts a block with a broken byte-order mark and just reports no tags; a block
    // whose TIFF header is neither "II*\0" nor "MM\0*" is not EXIF we can trust.
    const unsigned char* t = data + 6;
    const bool intel = t[0] == 'I' && t[1] == 'I' && t[2] == 0x2A && t[3] == 0;
    const bool motorola = t[0] == 'M' && t[1] == 'M' && t[2] == 0 && t[3] == 0x2A;
    if (!intel && !motorola)
        return false;

    CHandle<ExifData, exif_data_unref> ed(exif_data_new());
    if (!ed)
        return false;
    // libexif's FOLLOW_SPECIFICATION option invents missing mandatory tags, such as a
    // DateTime of now; we want exactly what the camera wrote.
    exif_data_unset_option(ed.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(ed.get(), data, static_cast<unsigned int>(size));

    ExifInfo out;
    out.dateTime = asciiValue(exif_content_get_entry(ed->ifd[EXIF_IFD_EXIF], EXIF_TAG_DATE_TIME_ORIGINAL));
    if (out.dateTime.isEmpty())
        out.dateTime = asciiValue(exif_content_get_entry(ed->ifd[EXIF_IFD_0], EXIF_TAG_DATE_TIME));
    ExifEntry* o = exif_content_get_entry(ed->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (o && o->format == EXIF_FORMAT_SHORT && o->components >= 1 && o->data && o->size >= 2) {
        const int v = exif_get_short(o->data, exif_data_get_byte_order(ed.get()));
        if (v >= 1 && v <= 8)
            out.orientation = v;
    }
    ExifEntry* space = exif_content_get_entry(ed->ifd[EXIF_IFD_EXIF], EXIF_TAG_COLOR_SPACE);
    const QString index = asciiValue(
        exif_content_get_entry(ed->ifd[EXIF_IFD_INTEROPERABILITY], EXIF_TAG_INTEROPERABILITY_INDEX));
    out.adobeRgb = space && space->format == EXIF_FORMAT_SHORT && space->components >= 1 && space->data
        && space->size >= 2 && exif_get_short(space->data, exif_data_get_byte_order(ed.get())) == 0xFFFF
        && index == QLatin1String("R03");
    out.block = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    info = out;
    return true;
}

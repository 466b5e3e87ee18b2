#include "ExifRewrite.h"

#include "CHandle.h"
#include "ExifCompactor.h"
#include "ExifEntries.h"

#include <cstdlib>
#include <cstring>
#include <libexif/exif-data.h>
#include <memory>

namespace
{

using ExifDataPtr = CHandle<ExifData, exif_data_unref>;

constexpr ExifTag kXmp = ExifTag(0x02bc);
constexpr ExifTag kIptc = ExifTag(0x83bb);
constexpr ExifTag kIccProfile = ExifTag(0x8773);
constexpr ExifTag kRelatedImageWidth = ExifTag(0x1001);
constexpr ExifTag kRelatedImageLength = ExifTag(0x1002);

// IFD0 tags that describe the stored pixels of the source (a TIFF's strips and tiles, its
// layout, its profile): the output's own container says these, or they no longer hold.
constexpr ExifTag kPixelTags[] = { EXIF_TAG_IMAGE_WIDTH, EXIF_TAG_IMAGE_LENGTH, EXIF_TAG_BITS_PER_SAMPLE,
    EXIF_TAG_COMPRESSION, EXIF_TAG_PHOTOMETRIC_INTERPRETATION, EXIF_TAG_STRIP_OFFSETS,
    EXIF_TAG_SAMPLES_PER_PIXEL, EXIF_TAG_ROWS_PER_STRIP, EXIF_TAG_STRIP_BYTE_COUNTS,
    EXIF_TAG_PLANAR_CONFIGURATION, EXIF_TAG_JPEG_INTERCHANGE_FORMAT, EXIF_TAG_JPEG_INTERCHANGE_FORMAT_LENGTH,
    ExifTag(0x0142) /* TileWidth */, ExifTag(0x0143) /* TileLength */, ExifTag(0x0144) /* TileOffsets */,
    ExifTag(0x0145) /* TileByteCounts */, EXIF_TAG_YCBCR_SUB_SAMPLING, kIccProfile };

bool isTiffHeader(const QByteArray& block)
{
    if (block.size() < 14 || !block.startsWith(QByteArray("Exif\0\0", 6)))
        return false;
    const char* t = block.constData() + 6;
    return (t[0] == 'I' && t[1] == 'I' && t[2] == 0x2A && t[3] == 0)
        || (t[0] == 'M' && t[1] == 'M' && t[2] == 0 && t[3] == 0x2A);
}

void clearIfd(ExifContent* c)
{
    while (c->count > 0)
        exif_content_remove_entry(c, c->entries[0]);
}

void setOrientationUpright(ExifData* ed)
{
    ExifEntry* o = exif_content_get_entry(ed->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (!o)
        return;
    if (o->format == EXIF_FORMAT_SHORT && o->components == 1 && o->data && o->size >= 2)
        exif_set_short(o->data, exif_data_get_byte_order(ed), 1);
    else
        exif_content_remove_entry(ed->ifd[EXIF_IFD_0], o); // unreadable as stored: absent means 1
}

void dropThumbnail(ExifData* ed)
{
    clearIfd(ed->ifd[EXIF_IFD_1]);
    if (ed->data) {
        // exif_data_new() allocates through the default allocator, which is malloc's.
        std::free(ed->data);
        ed->data = nullptr;
    }
    ed->size = 0;
}

// Removes the one largest value of the block; false when none is left.
bool dropLargestValue(ExifData* ed)
{
    ExifContent* in = nullptr;
    ExifEntry* largest = nullptr;
    for (ExifContent* c : ed->ifd) {
        for (unsigned i = 0; i < c->count; ++i) {
            if (!largest || c->entries[i]->size > largest->size) {
                largest = c->entries[i];
                in = c;
            }
        }
    }
    if (!largest)
        return false;
    exif_content_remove_entry(in, largest);
    return true;
}

QByteArray save(ExifData* ed)
{
    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    exif_data_save_data(ed, &bytes, &size);
    QByteArray out;
    if (bytes && size > 14)
        out = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
    std::free(bytes);
    return out;
}

// libexif reads no further than 64 KB into a block: every IFD stored beyond (the GPS IFD after
// a long user comment) would be lost without a word.
constexpr int kLibexifReach = 65000;

} // namespace

QByteArray rewriteExif(const QByteArray& block, int width, int height, MetadataPolicy policy)
{
    if (policy == MetadataPolicy::None || !isTiffHeader(block) || width < 1 || height < 1)
        return {};
    ExifDataPtr ed(exif_data_new());
    if (!ed)
        return {};
    // Kept off: it would invent mandatory tags (a DateTime of now) the camera never wrote.
    exif_data_unset_option(ed.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    const QByteArray loadable = block.size() > kLibexifReach ? compactExifBlock(block, kLibexifReach) : block;
    exif_data_load_data(ed.get(), reinterpret_cast<const unsigned char*>(loadable.constData()),
        static_cast<unsigned int>(loadable.size()));

    ExifContent* ifd0 = ed->ifd[EXIF_IFD_0];
    ExifContent* exifIfd = ed->ifd[EXIF_IFD_EXIF];
    if (ifd0->count == 0 && exifIfd->count == 0)
        return {};
    setOrientationUpright(ed.get());
    dropThumbnail(ed.get());
    for (ExifTag tag : kPixelTags)
        removeExifTag(ifd0, tag);
    // Points into the old picture's pixels.
    removeExifTag(exifIfd, EXIF_TAG_SUBJECT_AREA);
    removeExifTag(exifIfd, EXIF_TAG_SUBJECT_LOCATION);
    // The camera's own notes hold their copies of the size, the orientation and previews, at
    // offsets into the old block that libexif does not follow when it moves them (an Olympus
    // note's equipment directory ends up pointing nowhere).
    removeExifTag(exifIfd, EXIF_TAG_MAKER_NOTE);
    removeExifTag(ed->ifd[EXIF_IFD_INTEROPERABILITY], kRelatedImageWidth);
    removeExifTag(ed->ifd[EXIF_IFD_INTEROPERABILITY], kRelatedImageLength);
    if (policy == MetadataPolicy::WithoutLocation) {
        clearIfd(ed->ifd[EXIF_IFD_GPS]);
        // Either may hold a place too (XMP's photoshop:City, IPTC's location fields).
        removeExifTag(ifd0, kXmp);
        removeExifTag(ifd0, kIptc);
    }
    // The output is written with sRGB's profile: DCF's Adobe RGB statement (ColorSpace
    // "uncalibrated" with the index "R03") would make a reader that follows it take the sRGB
    // pixels for Adobe RGB.
    ExifEntry* space = exif_content_get_entry(exifIfd, EXIF_TAG_COLOR_SPACE);
    if (space && space->format == EXIF_FORMAT_SHORT && space->data && space->size >= 2)
        exif_set_short(space->data, exif_data_get_byte_order(ed.get()), 1);
    ExifEntry* index
        = exif_content_get_entry(ed->ifd[EXIF_IFD_INTEROPERABILITY], EXIF_TAG_INTEROPERABILITY_INDEX);
    if (index && index->format == EXIF_FORMAT_ASCII && index->data && index->size >= 3
        && std::memcmp(index->data, "R03", 3) == 0)
        std::memcpy(index->data, "R98", 3);
    setExifInteger(ed.get(), exifIfd, EXIF_TAG_PIXEL_X_DIMENSION, width);
    setExifInteger(ed.get(), exifIfd, EXIF_TAG_PIXEL_Y_DIMENSION, height);

    // Largest first, one at a time, so that everything that fits stays.
    QByteArray out = save(ed.get());
    while (out.size() > kMaxExifBlockBytes && dropLargestValue(ed.get()))
        out = save(ed.get());
    if (out.size() > kMaxExifBlockBytes)
        return {};
    return out;
}

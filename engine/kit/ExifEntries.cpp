#include "ExifEntries.h"

void removeExifTag(ExifContent* c, ExifTag tag)
{
    while (ExifEntry* e = exif_content_get_entry(c, tag))
        exif_content_remove_entry(c, e);
}

void setExifInteger(ExifData* ed, ExifContent* c, ExifTag tag, int value)
{
    removeExifTag(c, tag);
    ExifEntry* e = exif_entry_new();
    if (!e)
        return;
    exif_content_add_entry(c, e);
    exif_entry_unref(e); // the IFD holds it now
    // libexif gives the tag its format and size; the value is laid out in the block's order.
    exif_entry_initialize(e, tag);
    if (e->format == EXIF_FORMAT_LONG && e->data && e->size >= 4)
        exif_set_long(e->data, exif_data_get_byte_order(ed), ExifLong(value));
    else if (e->format == EXIF_FORMAT_SHORT && e->data && e->size >= 2)
        exif_set_short(e->data, exif_data_get_byte_order(ed), ExifShort(value));
    else
        exif_content_remove_entry(c, e);
}

#pragma once
// Entries of a libexif block that the kit writes itself, in libexif's own format for each tag.
#include <libexif/exif-data.h>

// Every entry of the tag in c, gone.
void removeExifTag(ExifContent* c, ExifTag tag);

// The tag in c set to value, replacing what it had, as LONG or SHORT, whichever libexif gives
// the tag; a tag of another format is left out.
void setExifInteger(ExifData* ed, ExifContent* c, ExifTag tag, int value);

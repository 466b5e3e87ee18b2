#pragma once
// A TIFF source's EXIF as the other sources carry it: its IFD0 text tags and its Exif and GPS
// directories, read with libtiff and laid out again by libexif as one "Exif\0\0" block.
#include <QByteArray>
#include <tiffio.h>

// Starts from the first directory and leaves libtiff on another, so it runs after the pixels
// are read. Empty when the file has no Exif or GPS directory.
QByteArray readTiffExifBlock(TIFF* tif);

#pragma once
// The EXIF of an output written into the TIFF being made: the text tags of IFD0 (camera, date,
// author) into the picture's own IFD, and the Exif and GPS IFDs as libtiff's custom directories.
#include <QByteArray>
#include <tiffio.h>

// Before the pixels: IFD0's text tags, and placeholders for the directory pointers.
// block: "Exif\0\0" + TIFF structure. Returns what writeTiffExifDirectories needs.
struct TiffExifPlan {
    QByteArray block;
    bool exif = false;
    bool gps = false;
};
TiffExifPlan setTiffExifTags(TIFF* tif, const QByteArray& block);

// After the pixels: writes the picture's directory, then the Exif (and GPS) directories, and
// points the picture's directory at them. false when libtiff refused.
bool writeTiffExifDirectories(TIFF* tif, const TiffExifPlan& plan);

#pragma once
// Camera RAW sources (DNG, CR2, CR3, NEF, ARW, RAF, ORF, RW2, PEF, SRW) developed with LibRaw:
// the camera's white balance, sRGB, 8 bits, turned upright by the RAW's own orientation. When
// the caller needs at most half the sensor's size, LibRaw's half-size development (one pixel a
// Bayer quad, no demosaicing) stands in for shrink-on-load. With the hint's rawEmbeddedPreview
// the camera's own JPEG preview is used instead when it is at least the size needed. The date,
// camera and lens come from LibRaw's metadata as a small EXIF block.
#include "DecodedPicture.h"

#include <QByteArray>
#include <QString>

// From the first 32 bytes (or fewer): the RAWs whose first bytes say so (CR2, CR3, ORF, RW2,
// RAF). Most others begin as any TIFF does; see holdsCameraRaw.
bool looksLikeRaw(const QByteArray& head);
// For a file that begins as a TIFF: true when it is a camera RAW rather than a picture for the
// TIFF decoder, whatever its name: IFD0 names a DNG version, or it is not a plain picture
// (a thumbnail or Bayer data first, SubIFDs) and LibRaw finds raw data in it.
bool holdsCameraRaw(const QString& path);

DecodedPicture decodeRawFile(const QString& path, const DecodeRequest& request);

// The EXIF decodeRawFile gives (date, camera, lens), from LibRaw's reading of the file's
// metadata only. false when LibRaw cannot open it.
bool readRawFileExif(const QString& path, ExifInfo& info);

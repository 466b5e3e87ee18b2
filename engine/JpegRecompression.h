#pragma once
// JPEG XL's lossless recompression of a JPEG source ([Mivora] JxlRecompressJpeg): when a JPEG
// comes out with the very pixels it went in with, its own DCT coefficients are stored, so
// `djxl` gives back the identical file. Whatever changes its pixels rules it out, and the run
// says so instead of quietly encoding the pixels.
#include "engine/RunSettings.h"

#include <QByteArray>
#include <QSize>
#include <QString>

struct JpegRecompression {
    QByteArray jxl; // the recompressed file; empty: encode the pixels as usual
    QString note; // why the choice could not apply to this JPEG; empty when it did or was not asked
};

// For one file: sourcePath as read, photo its upright full size, output the finished picture's
// size, stamped whether a date went onto it.
JpegRecompression recompressJpegSource(
    const RunSettings& s, const QString& sourcePath, QSize photo, QSize output, bool stamped);

// What in these choices rules the recompression out for every file ("日付を入れる" ...), joined
// for the window; empty when only a file's own size can.
QString jpegRecompressionBlockers(bool stamp, bool frame, bool sharpen, bool safeZone);

// "JPEGの無劣化変換は使えません: <why>"
QString jpegRecompressionNote(const QString& why);

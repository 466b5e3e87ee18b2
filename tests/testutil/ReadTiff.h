#pragma once
// A TIFF read by libtiff itself, upright, as RGB32: an independent reader for the tests that
// check what the kit wrote or what it made of a TIFF source. Null on failure.
#include <QFile>
#include <QImage>
#include <QString>
#include <tiffio.h>
#include <vector>

namespace testutil
{

inline QImage readTiff(const QString& path)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        return {};
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    std::vector<uint32_t> raster(size_t(w) * h);
    const bool ok = TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0);
    TIFFClose(tif);
    if (!ok)
        return {};
    QImage img(int(w), int(h), QImage::Format_RGB32);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t p = raster[y * w + x];
            img.setPixel(int(x), int(y), qRgb(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)));
        }
    return img;
}

} // namespace testutil

#pragma once
// A very large JPEG written row by row at test time, so no huge file is kept in the repository
// and the picture never exists whole in memory: grey, one component, a few megabytes.
#include <QFile>
#include <QString>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace testutil
{

// A w x h greyscale baseline JPEG at path, brightness varying across the width. false when
// the file cannot be written.
inline bool writeLargeGreyJpeg(const QString& path, int w, int h)
{
    std::FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 50, TRUE);
    cinfo.dct_method = JDCT_IFAST;
    std::vector<JSAMPLE> row(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        row[size_t(x)] = JSAMPLE(64 + (x * 128) / w);
    jpeg_start_compress(&cinfo, TRUE);
    JSAMPROW rows[1] = { row.data() };
    while (cinfo.next_scanline < cinfo.image_height)
        jpeg_write_scanlines(&cinfo, rows, 1);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(out) == 0;
}

} // namespace testutil

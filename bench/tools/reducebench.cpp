// How sharp the reduction after shrink-on-load is, and what it costs.
//
//   reducebench psnr W H FILE...        per JPEG and the box W x H (the picture fitted inside):
//                                       PSNR (RGB, 8-bit peak) against a double-precision
//                                       Lanczos-3 of the full-size decode, of
//                                         old      the smallest DCT-scaled decode at least the
//                                                  fit, area average (the kit before)
//                                         lanczos1 the same decode, the kit's LanczosReducer
//                                         new      the kit's scale (at least twice the fit
//                                                  short of full size), LanczosReducer (now)
//                                         plain    old's decode, double-precision Lanczos-3
//                                         full     full-size decode, LanczosReducer
//   reducebench run MODE W H FILE...    only decodes and reduces (MODE old, lanczos1, new, full),
//                                       for valgrind --tool=callgrind
//   reducebench save MODE W H FILE OUT  writes FILE reduced by MODE as OUT (PNG), to look at
//
// The reference is written here from the definition (no other program's resampler), taps past
// the picture's border dropped and the rest renormalised, as the kit does. Decodes go through
// libjpeg-turbo as the kit's do: the same scale choice (JpegScale), rows fed to the reducer as
// they come.
#include "../../engine/kit/JpegScale.h"
#include "../../engine/kit/LanczosReducer.h"
#include "../../tests/testutil/LanczosReference.h"
#include "AreaReducer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <string>
#include <vector>

namespace
{

struct Picture {
    int w = 0, h = 0;
    std::vector<uchar> bgrx; // 4 bytes a pixel, as QImage RGB32 on little endian
};

// Decodes at scale num/8, handing each row to `row`.
template <typename StartFn, typename RowFn>
bool decode(const char* path, int num, int& w, int& h, StartFn&& start, RowFn&& row)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    err.emit_message = [](j_common_ptr, int) {};
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, f);
    jpeg_read_header(&d, TRUE);
    d.scale_num = unsigned(num);
    d.scale_denom = 8;
    d.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&d);
    w = int(d.output_width);
    h = int(d.output_height);
    start(nullptr);
    std::vector<uchar> line(size_t(w) * 4);
    while (d.output_scanline < d.output_height) {
        JSAMPROW r = line.data();
        jpeg_read_scanlines(&d, &r, 1);
        row(line.data());
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    std::fclose(f);
    return true;
}

void headerSize(const char* path, int& w, int& h)
{
    FILE* f = std::fopen(path, "rb");
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, f);
    jpeg_read_header(&d, TRUE);
    w = int(d.image_width);
    h = int(d.image_height);
    jpeg_destroy_decompress(&d);
    std::fclose(f);
}

// The picture fitted inside the box, never enlarged.
void fit(int sw, int sh, int bw, int bh, int& w, int& h)
{
    const double s = std::min({ 1.0, double(bw) / sw, double(bh) / sh });
    w = std::max(1, int(std::lround(sw * s)));
    h = std::max(1, int(std::lround(sh * s)));
}

Picture decodeWhole(const char* path, int num)
{
    Picture p;
    int y = 0;
    decode(
        path, num, p.w, p.h, [&](const uchar*) { p.bgrx.resize(size_t(p.w) * p.h * 4); },
        [&](const uchar* r) { std::memcpy(&p.bgrx[size_t(y++) * p.w * 4], r, size_t(p.w) * 4); });
    return p;
}

template <typename Reducer> QImage decodeReduced(const char* path, int num, int w, int h)
{
    int dw = 0, dh = 0;
    Reducer* r = nullptr;
    decode(
        path, num, dw, dh, [&](const uchar*) { r = new Reducer(dw, dh, w, h); },
        [&](const uchar* row) { r->addRow(row); });
    QImage out = r->result();
    delete r;
    return out;
}

// Double-precision Lanczos-3, rounded to bytes only at the end (the reference) or not.
std::vector<double> lanczosExact(const Picture& p, int w, int h)
{
    std::vector<double> v(size_t(p.w) * p.h * 3);
    for (size_t i = 0; i < size_t(p.w) * p.h; ++i)
        for (int ch = 0; ch < 3; ++ch)
            v[i * 3 + ch] = p.bgrx[i * 4 + 2 - ch];
    const auto across = lanczosref::filter(v, p.w, w, p.h, true);
    auto both = lanczosref::filter(across, p.h, h, w, false);
    for (double& d : both)
        d = std::clamp(std::round(d), 0.0, 255.0);
    return both;
}

double psnr(const std::vector<double>& ref, const std::vector<double>& test)
{
    double se = 0;
    for (size_t i = 0; i < ref.size(); ++i)
        se += (ref[i] - test[i]) * (ref[i] - test[i]);
    const double mse = se / double(ref.size());
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

std::vector<double> asDoubles(const QImage& img)
{
    std::vector<double> v;
    v.reserve(size_t(img.width()) * img.height() * 3);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            v.push_back(qRed(p));
            v.push_back(qGreen(p));
            v.push_back(qBlue(p));
        }
    return v;
}

// libjpeg's scale for the fit: as the kit chooses it (decoded at least twice the fit where that
// is short of the full size), or as it chose before, the smallest decode at least the fit.
int scaleFor(const char* path, int w, int h, bool kitRule)
{
    int sw, sh;
    headerSize(path, sw, sh);
    if (kitRule)
        return chooseJpegScaleNum(sw, sh, 1, w, h);
    for (int m : { 1, 2, 4 })
        if (jpegScaledSize(sw, m) >= w && jpegScaledSize(sh, m) >= h)
            return m;
    return 8;
}

QImage runMode(const std::string& mode, const char* path, int w, int h)
{
    if (mode == "old")
        return decodeReduced<AreaReducer>(path, scaleFor(path, w, h, false), w, h);
    if (mode == "lanczos1")
        return decodeReduced<LanczosReducer>(path, scaleFor(path, w, h, false), w, h);
    if (mode == "new")
        return decodeReduced<LanczosReducer>(path, scaleFor(path, w, h, true), w, h);
    return decodeReduced<LanczosReducer>(path, 8, w, h);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: reducebench psnr W H FILE... | run MODE W H FILE...\n");
        return 2;
    }
    const std::string what = argv[1];
    if (what == "save" && argc == 7) {
        int sw, sh, w, h;
        headerSize(argv[5], sw, sh);
        fit(sw, sh, std::atoi(argv[3]), std::atoi(argv[4]), w, h);
        return runMode(argv[2], argv[5], w, h).save(QString::fromLocal8Bit(argv[6])) ? 0 : 1;
    }
    const bool run = what == "run";
    const std::string mode = run ? argv[2] : "";
    const int bw = std::atoi(argv[run ? 3 : 2]), bh = std::atoi(argv[run ? 4 : 3]);
    int first = run ? 5 : 4;
    if (!run)
        std::printf("| file | size | fit | scale old/new | old | lanczos1 | new | plain | full |\n"
                    "|---|---|---|---|---:|---:|---:|---:|---:|\n");
    double sum[5] = { 0, 0, 0, 0, 0 };
    int files = 0;
    for (int i = first; i < argc; ++i) {
        const char* path = argv[i];
        int sw, sh, w, h;
        headerSize(path, sw, sh);
        fit(sw, sh, bw, bh, w, h);
        if (w == sw && h == sh)
            continue; // nothing to reduce
        if (run) {
            runMode(mode, path, w, h);
            continue;
        }
        const Picture full = decodeWhole(path, 8);
        const auto ref = lanczosExact(full, w, h);
        const int oldNum = scaleFor(path, w, h, false), newNum = scaleFor(path, w, h, true);
        const double v[5] = { psnr(ref, asDoubles(runMode("old", path, w, h))),
            psnr(ref, asDoubles(runMode("lanczos1", path, w, h))),
            psnr(ref, asDoubles(runMode("new", path, w, h))),
            psnr(ref, lanczosExact(decodeWhole(path, oldNum), w, h)),
            psnr(ref, asDoubles(runMode("full", path, w, h))) };
        for (int k = 0; k < 5; ++k)
            sum[k] += v[k];
        ++files;
        const char* name = std::strrchr(path, '/') ? std::strrchr(path, '/') + 1 : path;
        std::printf("| %s | %dx%d | %dx%d | %d/8, %d/8 | %.2f | %.2f | %.2f | %.2f | %.2f |\n", name, sw, sh,
            w, h, oldNum, newNum, v[0], v[1], v[2], v[3], v[4]);
    }
    if (!run && files)
        std::printf("| mean of %d | | | | %.2f | %.2f | %.2f | %.2f | %.2f |\n", files, sum[0] / files,
            sum[1] / files, sum[2] / files, sum[3] / files, sum[4] / files);
    return 0;
}

#pragma once
// A Lanczos-3 reduction straight from the definition, in double precision, for checking the
// kit's fixed-point one: output i's centre at (i + 0.5) * n / m - 0.5, the kernel stretched by
// the reduction, taps outside the picture dropped and the rest renormalised.
#include <QImage>
#include <algorithm>
#include <cmath>
#include <vector>

namespace lanczosref
{

inline double kernel(double x)
{
    x = std::fabs(x);
    if (x < 1e-12)
        return 1.0;
    if (x >= 3.0)
        return 0.0;
    const double px = M_PI * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// One axis of an RGB picture held as doubles: alongRows, a lines x n picture to lines x m;
// otherwise an n x lines one (n rows of `lines` pixels) to m rows.
inline std::vector<double> filter(const std::vector<double>& in, int n, int m, int lines, bool alongRows)
{
    std::vector<double> out(size_t(m) * size_t(lines) * 3);
    const double scale = double(n) / m, stretch = std::max(1.0, scale);
    for (int i = 0; i < m; ++i) {
        const double c = (i + 0.5) * scale - 0.5;
        std::vector<std::pair<int, double>> taps;
        double sum = 0;
        for (int k = int(std::floor(c - 3 * stretch)); k <= int(std::ceil(c + 3 * stretch)); ++k)
            if (k >= 0 && k < n) {
                const double w = kernel((k - c) / stretch);
                taps.emplace_back(k, w);
                sum += w;
            }
        for (int l = 0; l < lines; ++l)
            for (int ch = 0; ch < 3; ++ch) {
                auto at = [&](int k) {
                    return in[(alongRows ? size_t(l) * n + k : size_t(k) * lines + l) * 3 + ch];
                };
                double v = 0;
                for (const auto& [k, w] : taps)
                    v += w * at(k);
                v /= sum;
                out[(alongRows ? size_t(l) * m + i : size_t(i) * lines + l) * 3 + ch] = v;
            }
    }
    return out;
}

inline QImage reduce(const QImage& src, int w, int h)
{
    const int sw = src.width(), sh = src.height();
    std::vector<double> v(size_t(sw) * sh * 3);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            const QRgb p = src.pixel(x, y);
            double* d = &v[(size_t(y) * sw + x) * 3];
            d[0] = qRed(p);
            d[1] = qGreen(p);
            d[2] = qBlue(p);
        }
    const std::vector<double> across = filter(v, sw, w, sh, true);
    const std::vector<double> both = filter(across, sh, h, w, false);
    QImage out(w, h, QImage::Format_RGB32);
    auto byte = [](double d) { return int(std::clamp(std::lround(d), 0L, 255L)); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double* d = &both[(size_t(y) * w + x) * 3];
            out.setPixel(x, y, qRgb(byte(d[0]), byte(d[1]), byte(d[2])));
        }
    return out;
}

} // namespace lanczosref

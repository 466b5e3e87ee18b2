#include "SharpenFilter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Horizontal [1 2 1] pass of one row, three channels interleaved, edges repeated.
void blurRowH(const QRgb* in, int w, int* out)
{
    for (int x = 0; x < w; ++x) {
        const QRgb l = in[x > 0 ? x - 1 : 0], c = in[x], r = in[x + 1 < w ? x + 1 : w - 1];
        out[3 * x] = qRed(l) + 2 * qRed(c) + qRed(r);
        out[3 * x + 1] = qGreen(l) + 2 * qGreen(c) + qGreen(r);
        out[3 * x + 2] = qBlue(l) + 2 * qBlue(c) + qBlue(r);
    }
}

inline int clampByte(int v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

} // namespace

QImage sharpenImage(const QImage& rgb32, int level)
{
    if (rgb32.isNull() || rgb32.format() != QImage::Format_RGB32)
        return {};
    const int w = rgb32.width(), h = rgb32.height();
    QImage out(w, h, QImage::Format_RGB32);
    if (out.isNull())
        return {};
    // amount = 1.2 * sqrt(level / 100), in 1/256 steps: the square root makes low levels already
    // visible on reduced photos while 100 (amount 1.2) keeps the one-pixel halo near 30 % of a step.
    const int amount = int(std::lround(256.0 * 1.2 * std::sqrt(level / 100.0)));
    // Three horizontally blurred rows slide down the picture: above, current, below.
    std::vector<int> rows[3];
    for (auto& r : rows)
        r.resize(size_t(w) * 3);
    const auto srcRow
        = [&](int y) { return reinterpret_cast<const QRgb*>(rgb32.constScanLine(std::clamp(y, 0, h - 1))); };
    blurRowH(srcRow(-1), w, rows[0].data());
    blurRowH(srcRow(0), w, rows[1].data());
    for (int y = 0; y < h; ++y) {
        blurRowH(srcRow(y + 1), w, rows[2].data());
        const QRgb* in = srcRow(y);
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        const int* a = rows[0].data();
        const int* b = rows[1].data();
        const int* c = rows[2].data();
        for (int x = 0; x < w; ++x) {
            int ch[3] = { qRed(in[x]), qGreen(in[x]), qBlue(in[x]) };
            for (int k = 0; k < 3; ++k) {
                const int i = 3 * x + k;
                const int blur16 = a[i] + 2 * b[i] + c[i]; // 16 x blurred value
                const int detail16 = ch[k] * 16 - blur16; // 16 x (in - blur)
                const int delta = detail16 * amount; // 4096 x amount x (in - blur)
                ch[k] = clampByte(ch[k] + (delta >= 0 ? (delta + 2048) >> 12 : -((-delta + 2048) >> 12)));
            }
            dst[x] = qRgb(ch[0], ch[1], ch[2]);
        }
        std::rotate(rows, rows + 1, rows + 3);
    }
    return out;
}

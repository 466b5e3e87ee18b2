/*
 * Converts decoded Y, Cb and Cr planes to RGB32 in two stages with an optional reduction in
 * between. ycbcrMatrixFor turns a matrix_coefficients code into Kr and Kb. packYcbcr interleaves
 * the planes into one RGB32 image that ordinary RGB code can scale. ycbcrToRgb then converts those
 * packed pixels in place, using tables built once per call. Both conversion stages read the same
 * channel layout, so the order of calls is matrix, pack, optional reduction, convert.
 */
#include "YcbcrPixels.h"

#include <algorithm>
#include <cmath>

bool ycbcrMatrixFor(int matrixCoefficients, bool fullRange, YcbcrMatrix& out)
{
    // Reset first, so codes 2, 5 and 6 keep the struct's default coefficients. fullRange is set
    // before the switch, so it holds even when false is returned.
    out = YcbcrMatrix();
    out.fullRange = fullRange;
    switch (matrixCoefficients) {
    case 1:
        out.kr = 0.2126;
        out.kb = 0.0722;
        return true;
    case 4:
        out.kr = 0.30;
        out.kb = 0.11;
        return true;
    case 7:
        out.kr = 0.212;
        out.kb = 0.087;
        return true;
    case 9:
    case 10:
        out.kr = 0.2627;
        out.kb = 0.0593;
        return true;
    case 2: // unspecified: BT.601, as libheif and most decoders assume
    case 5:
    case 6:
        return true;
    default:
        return false;
    }
}

QImage packYcbcr(const YcbcrPlanes& p)
{
    // If allocation fails, the null image is returned for the caller to check.
    QImage out(p.width, p.height, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    for (int y = 0; y < p.height; ++y) {
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        const std::uint8_t* ly = p.y + std::size_t(y) * std::size_t(p.yStride);
        // With shiftY 1, luma rows 4 and 5 both read chroma row 2.
        const std::uint8_t* lcb = p.cb + std::size_t(y >> p.shiftY) * std::size_t(p.cbStride);
        const std::uint8_t* lcr = p.cr + std::size_t(y >> p.shiftY) * std::size_t(p.crStride);
        for (int x = 0; x < p.width; ++x) {
            // With shiftX 1, pixels 6 and 7 share chroma column 3.
            const int c = x >> p.shiftX;
            dst[x] = 0xFF000000u | (QRgb(lcr[c]) << 16) | (QRgb(ly[x]) << 8) | QRgb(lcb[c]);
        }
    }
    return out;
}

void ycbcrToRgb(QImage& packed, const YcbcrMatrix& m)
{
    // Lookup tables per plane value: the small picture is converted with three additions a
    // channel, and rounding matches a float computation.
    const double ys = m.fullRange ? 1.0 : 255.0 / 219.0;
    const double yo = m.fullRange ? 0.0 : 16.0;
    const double cs = m.fullRange ? 1.0 : 255.0 / 224.0;
    const double kg = 1.0 - m.kr - m.kb;
    int yv[256], rCr[256], gCr[256], gCb[256], bCb[256];
    for (int v = 0; v < 256; ++v) {
        const double c = (v - 128) * cs;
        // 16.16 fixed point; the luma term carries the rounding.
        yv[v] = int(std::lround(((v - yo) * ys + 0.5) * 65536.0));
        rCr[v] = int(std::lround(2.0 * (1.0 - m.kr) * c * 65536.0));
        bCb[v] = int(std::lround(2.0 * (1.0 - m.kb) * c * 65536.0));
        // Green is derived from kg = 1 − Kr − Kb, which is 0.587 with the default coefficients.
        gCr[v] = int(std::lround(-2.0 * m.kr * (1.0 - m.kr) / kg * c * 65536.0));
        gCb[v] = int(std::lround(-2.0 * m.kb * (1.0 - m.kb) / kg * c * 65536.0));
    }
    // Sums below zero or above 255 after the shift are clamped, so overshoot from the chroma terms
    // never wraps around.
    const auto clamp8 = [](int fixed) { return QRgb(std::clamp(fixed >> 16, 0, 255)); };
    for (int y = 0; y < packed.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(packed.scanLine(y));
        for (int x = 0; x < packed.width(); ++x) {
            const QRgb p = row[x];
            const int cr = int((p >> 16) & 0xFF), luma = int((p >> 8) & 0xFF), cb = int(p & 0xFF);
            const int l = yv[luma];
            row[x] = 0xFF000000u | (clamp8(l + rCr[cr]) << 16) | (clamp8(l + gCr[cr] + gCb[cb]) << 8)
                | clamp8(l + bCb[cb]);
        }
    }
}

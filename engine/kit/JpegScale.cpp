#include "JpegScale.h"

#include <QtGlobal>
#include <utility>

int jpegScaledSize(int full, int scaleNum)
{
    return int((qint64(full) * scaleNum + 7) / 8);
}

int chooseJpegScaleNum(int fullW, int fullH, int orientation, int minW, int minH)
{
    if (fullW <= 0 || fullH <= 0 || (minW <= 0 && minH <= 0))
        return 8;
    if (orientation >= 5 && orientation <= 8)
        std::swap(minW, minH);
    // Only the powers of two: libjpeg-turbo has SIMD paths for them, the odd scales run in C.
    auto smallestReaching = [&](qint64 w, qint64 h) {
        for (int m : { 1, 2, 4 }) {
            if (jpegScaledSize(fullW, m) >= w && jpegScaledSize(fullH, m) >= h)
                return m;
        }
        return 8;
    };
    // DCT scaling drops detail the output could still show; the Lanczos finish keeps it when
    // it has at least twice the output to work from (up to 12 dB nearer an exact Lanczos of
    // the full decode, bench/tools/reducebench.cpp). Not at the price of a full-size decode.
    const int margin = smallestReaching(2 * qint64(minW), 2 * qint64(minH));
    return margin < 8 ? margin : smallestReaching(minW, minH);
}

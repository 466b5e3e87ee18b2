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
    for (int m : { 1, 2, 4 }) {
        if (jpegScaledSize(fullW, m) >= minW && jpegScaledSize(fullH, m) >= minH)
            return m;
    }
    return 8;
}

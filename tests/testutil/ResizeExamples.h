#pragma once
// The worked resize examples, checked without pixels by tst_ResizeGeometry and on a quadrant
// picture by tst_ResizePicture.
#include "engine/kit/ImageKit.h"

#include <QPointF>
#include <QRect>

namespace testutil
{

enum ResizeMode { Fit, Trim, Stretch };

struct ResizeExample {
    const char* name;
    int sw, sh; // source
    int W, H; // output canvas
    int percent; // safe zone; 0: off
    ResizeMode mode;
    int scaledW, scaledH;
    CropRect crop; // inside the scaled picture; Trim only
    int x, y; // top-left of the placed picture on the canvas
    QPointF border; // where the four quadrants of a quadrant picture meet on the output

    // The canvas rectangle the picture covers.
    QRect placed() const
    {
        return mode == Trim ? QRect(x, y, crop.right - crop.left + 1, crop.bottom - crop.top + 1)
                            : QRect(x, y, scaledW, scaledH);
    }
};

// clang-format off
inline const ResizeExample kWorkedResizeExamples[] = {
    { "1600x1200 fit", 1600, 1200, 640, 480, 0, Fit, 640, 480, {}, 0, 0, { 320, 240 } },
    { "1600x1200 trim", 1600, 1200, 640, 480, 0, Trim, 640, 480, {0, 0, 639, 479}, 0, 0, { 320, 240 } },
    { "1600x1200 stretch", 1600, 1200, 640, 480, 0, Stretch, 640, 480, {}, 0, 0, { 320, 240 } },
    { "1600x1200 safe90 fit", 1600, 1200, 640, 480, 90, Fit, 607, 455, {}, 16, 12, { 319.5, 239.5 } },
    { "1600x1200 safe90 trim", 1600, 1200, 640, 480, 90, Trim, 607, 455, {0, 0, 606, 454}, 16, 12, { 319.5, 239.5 } },
    { "3000x2000 fit", 3000, 2000, 640, 480, 0, Fit, 640, 427, {}, 0, 26, { 320, 239.5 } },
    { "3000x2000 trim", 3000, 2000, 640, 480, 0, Trim, 720, 480, {40, 0, 679, 479}, 0, 0, { 320, 240 } },
    { "3000x2000 stretch", 3000, 2000, 640, 480, 0, Stretch, 640, 480, {}, 0, 0, { 320, 240 } },
    { "1200x1600 fit", 1200, 1600, 640, 480, 0, Fit, 360, 480, {}, 140, 0, { 320, 240 } },
    { "1200x1600 trim", 1200, 1600, 640, 480, 0, Trim, 640, 853, {0, 186, 639, 665}, 0, 0, { 320, 240.5 } },
    { "2048x1536 safe90 fit", 2048, 1536, 720, 480, 90, Fit, 607, 455, {}, 56, 12, { 359.5, 239.5 } },
    { "2048x1536 safe90 trim", 2048, 1536, 720, 480, 90, Trim, 682, 512, {0, 28, 681, 482}, 19, 12, { 360, 240 } },
    { "2048x1536 safe90 stretch", 2048, 1536, 720, 480, 90, Stretch, 682, 455, {}, 19, 12, { 360, 239.5 } },
};
// clang-format on

} // namespace testutil

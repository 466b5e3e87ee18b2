#pragma once
// HEVC and AV1 pictures arrive as Y, Cb and Cr planes. Turning them into RGB is an affine map,
// so it commutes with area averaging: the planes are reduced first and only the small picture
// is converted, instead of converting every pixel of a 12-megapixel photo that is about to be
// averaged away.
#include <QImage>
#include <cstdint>

struct YcbcrPlanes {
    const std::uint8_t* y = nullptr;
    const std::uint8_t* cb = nullptr;
    const std::uint8_t* cr = nullptr;
    int yStride = 0;
    int cbStride = 0;
    int crStride = 0;
    int width = 0; // of the luma plane
    int height = 0;
    int shiftX = 0; // 1 when chroma has half the columns (4:2:0, 4:2:2)
    int shiftY = 0; // 1 when chroma has half the rows (4:2:0)
};

// The matrix of an H.273 matrix_coefficients value; false for those this module does not
// convert (RGB, YCgCo, chromaticity-derived, ICtCp), which the caller leaves to its codec.
struct YcbcrMatrix {
    double kr = 0.299;
    double kb = 0.114;
    bool fullRange = true;
};
bool ycbcrMatrixFor(int matrixCoefficients, bool fullRange, YcbcrMatrix& out);

// The planes as one RGB32 picture holding (Cr, Y, Cb) in the (red, green, blue) places, chroma
// repeated over the pixels it covers (nearest neighbour, as libheif upsamples).
QImage packYcbcr(const YcbcrPlanes& planes);

// (Cr, Y, Cb) pixels made by packYcbcr, possibly reduced since, to RGB in place.
void ycbcrToRgb(QImage& packed, const YcbcrMatrix& matrix);

#pragma once
// The profiles cameras and phones embed (Display P3, Adobe RGB, the ones made from HEIF nclx)
// are matrix/shaper profiles: a curve per channel, then a 3 x 3 matrix. Such a profile to sRGB
// is three table lookups, one matrix and three more lookups a pixel. lcms2 computes exactly
// that, but its general 8-bit path costs about 120 instructions a pixel, which made the
// colour conversion a quarter of a whole JPEG conversion; this one takes about 50, or under 10
// where the processor has AVX2 gathers.
// Curves and matrix are read from the profile with lcms2, so the result is lcms2's
// (relative colorimetric; for these profiles black point compensation changes nothing, and
// profiles where it would are left to lcms2) within one level.
#include <QImage>
#include <cstdint>
#include <memory>

class ShaperTransform
{
public:
    // Null unless `profile` (an lcms2 profile handle) is an RGB matrix/shaper profile whose
    // black is zero.
    static std::unique_ptr<ShaperTransform> fromProfile(void* profile);

    // RGB32 pixels in place. `portable` keeps to the loop every processor runs (the tests
    // compare the two).
    void apply(QImage& rgb32, bool portable = false) const;

    // Linear light to code value in this many steps: fine enough that the darkest sRGB codes
    // (0.0003 apart in linear light) still land on the right value.
    static constexpr int kOutSteps = 16384;

private:
    ShaperTransform() = default;
    float m_in[3][256]; // per channel, code value to linear light
    float m_matrix[3][3]; // source linear to sRGB linear
};

/*
 * Converts RGB32 pixels from an RGB matrix/shaper ICC profile to sRGB without a general lcms2
 * transform. fromProfile samples the profile's three tone curves into 256-entry tables and folds
 * sRGB's inverse colorant matrix with the source colorants into one matrix from source linear
 * light to sRGB linear light. apply then does, per pixel, three curve lookups, the matrix, a clamp
 * and one lookup in the sRGB encoding table. That table and the inverse matrix are built once in a
 * function-local static and shared by every transform. With GCC on x86 and a processor that
 * reports AVX2, apply hands whole groups of eight pixels to a gather loop and finishes the row
 * with the portable loop.
 */
#include "ShaperTransform.h"

#include <algorithm>
#include <cmath>
#include <lcms2.h>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define MIVORA_SHAPER_AVX2 1
#endif

namespace
{

// Column c of m is the XYZ of the red, green or blue colorant, so m times linear RGB gives XYZ.
// Returns false as soon as any of the three tags is absent.
bool colorants(cmsHPROFILE p, double m[3][3])
{
    const cmsTagSignature tags[3] = { cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag };
    for (int c = 0; c < 3; ++c) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(p, tags[c]));
        if (!xyz)
            return false;
        m[0][c] = xyz->X;
        m[1][c] = xyz->Y;
        m[2][c] = xyz->Z;
    }
    return true;
}

// Adjugate over determinant. A determinant that is not finite or is below 1e-9 in magnitude is
// refused, so a profile with degenerate colorants gets no transform.
bool invert(const double a[3][3], double out[3][3])
{
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1])
        - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0])
        + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    if (!std::isfinite(det) || std::fabs(det) < 1e-9)
        return false;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Cofactor of (c, r), transposed.
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            out[r][c] = (a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1]) / det;
        }
    return true;
}

// What every transform shares: sRGB's matrix, inverted, and its encoding curve as a table
// (built once; a batch, or a fuzzer trying thousands of profiles, pays for it once).
struct SrgbSide {
    bool ok = false;
    double inverse[3][3];
    std::vector<std::uint32_t> encode; // linear light in kOutSteps steps to code value
};

const SrgbSide& srgbSide()
{
    // Built on first use. If any step fails, ok stays false and encode stays empty, and
    // fromProfile then returns null for every profile.
    static const SrgbSide side = [] {
        SrgbSide s;
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        double m[3][3];
        // The red curve is used for all three output channels.
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(srgb, cmsSigRedTRCTag));
        cmsToneCurve* encode = curve ? cmsReverseToneCurve(curve) : nullptr;
        if (encode && colorants(srgb, m) && invert(m, s.inverse)) {
            const int steps = ShaperTransform::kOutSteps;
            s.encode.resize(size_t(steps));
            for (int i = 0; i < steps; ++i) {
                // Index i stands for linear light i / (steps - 1). With 16384 steps, i = 16383 is
                // 1.0, and each result is rounded to a code from 0 to 255.
                const float v = cmsEvalToneCurveFloat(encode, float(i) / float(steps - 1));
                s.encode[size_t(i)] = std::uint32_t(std::clamp(std::lround(v * 255.0f), 0L, 255L));
            }
            s.ok = true;
        }
        if (encode)
            cmsFreeToneCurve(encode);
        cmsCloseProfile(srgb);
        return s;
    }();
    return side;
}

#if defined(MIVORA_SHAPER_AVX2)
// Eight pixels a step: the six table lookups a pixel are gathers. Multiplies and adds in the
// same order as the portable loop (no fused multiply-add), so both give the same codes.
__attribute__((target("avx2"))) int applyAvx2(QRgb* row, int width, const float* const in[3],
    const float columns[3][4], const std::uint32_t* out, float top)
{
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    const __m256 zero = _mm256_setzero_ps(), ceiling = _mm256_set1_ps(top), half = _mm256_set1_ps(0.5f);
    __m256 m[3][3];
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m[c][r] = _mm256_set1_ps(columns[c][r]);
    int x = 0;
    // Only whole groups of eight are done here. For a width of 21 it returns 16, and the portable
    // loop does the last 5.
    for (; x + 8 <= width; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
        // The shift and mask take the red byte (bits 16 to 23) of each ARGB pixel as the table
        // index; scale 4 is the size of a float.
        const __m256 r = _mm256_i32gather_ps(in[0], _mm256_and_si256(_mm256_srli_epi32(p, 16), byte), 4);
        const __m256 g = _mm256_i32gather_ps(in[1], _mm256_and_si256(_mm256_srli_epi32(p, 8), byte), 4);
        const __m256 b = _mm256_i32gather_ps(in[2], _mm256_and_si256(p, byte), 4);
        __m256i code[3];
        for (int k = 0; k < 3; ++k) {
            __m256 v = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(r, m[0][k]), _mm256_mul_ps(g, m[1][k])),
                _mm256_mul_ps(b, m[2][k]));
            // Clamping to [0, top] keeps the index inside the table. Adding 0.5 makes the
            // truncating conversion round to nearest: 100.6 becomes 101.1 and then 101.
            v = _mm256_add_ps(_mm256_min_ps(_mm256_max_ps(v, zero), ceiling), half);
            code[k] = _mm256_i32gather_epi32(reinterpret_cast<const int*>(out), _mm256_cvttps_epi32(v), 4);
        }
        // Alpha is carried over from the source pixel unchanged.
        const __m256i result
            = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(p, alpha), _mm256_slli_epi32(code[0], 16)),
                _mm256_or_si256(_mm256_slli_epi32(code[1], 8), code[2]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), result);
    }
    return x;
}

bool hasAvx2()
{
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

} // namespace

std::unique_ptr<ShaperTransform> ShaperTransform::fromProfile(void* handle)
{
    cmsHPROFILE in = handle;
    // Only RGB matrix/shaper profiles without a lookup table for either relative colorimetric or
    // perceptual input are taken, since only those reduce to curves and a matrix.
    if (!in || cmsGetColorSpace(in) != cmsSigRgbData || !cmsIsMatrixShaper(in)
        || cmsIsCLUT(in, INTENT_RELATIVE_COLORIMETRIC, LCMS_USED_AS_INPUT)
        || cmsIsCLUT(in, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT))
        return nullptr;
    const cmsTagSignature trcTags[3] = { cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag };
    std::unique_ptr<ShaperTransform> t(new ShaperTransform);
    for (int c = 0; c < 3; ++c) {
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(in, trcTags[c]));
        if (!curve)
            return nullptr;
        // The curve is sampled at the 256 code values, so input lookups need no interpolation.
        for (int v = 0; v < 256; ++v) {
            const float x = cmsEvalToneCurveFloat(curve, float(v) / 255.0f);
            if (!std::isfinite(x))
                return nullptr;
            t->m_in[c][v] = x;
        }
        if (t->m_in[c][0] != 0.0f) // a raised black: black point compensation would move it
            return nullptr;
    }
    const SrgbSide& srgb = srgbSide();
    double src[3][3];
    if (!srgb.ok || !colorants(in, src))
        return nullptr;
    // The result is the inverse of sRGB's colorants times the source colorants: source linear RGB
    // to XYZ, then XYZ to sRGB linear.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double s = 0;
            for (int k = 0; k < 3; ++k)
                s += srgb.inverse[r][k] * src[k][c];
            t->m_matrix[r][c] = float(s);
        }
    return t;
}

void ShaperTransform::apply(QImage& image, bool portable) const
{
    // The matrix by columns, scaled to the output table, so a pixel is three multiply-adds of
    // four lanes (the fourth unused).
    typedef float Lanes __attribute__((vector_size(16)));
    // Scaling the columns by top makes the matrix output a direct index into the encoding table:
    // linear 1.0 lands on 16383.
    const float top = float(kOutSteps - 1);
    float columns[3][4];
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r)
            columns[c][r] = m_matrix[r][c] * top;
        columns[c][3] = 0;
    }
    const Lanes col0 = { columns[0][0], columns[0][1], columns[0][2], 0 };
    const Lanes col1 = { columns[1][0], columns[1][1], columns[1][2], 0 };
    const Lanes col2 = { columns[2][0], columns[2][1], columns[2][2], 0 };
    const Lanes zero = { 0, 0, 0, 0 }, ceiling = { top, top, top, top }, half = { 0.5f, 0.5f, 0.5f, 0.5f };
    const std::uint32_t* out = srgbSide().encode.data();
    const float* const in[3] = { m_in[0], m_in[1], m_in[2] };
    const int width = image.width(), height = image.height();
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        int x = 0;
#if defined(MIVORA_SHAPER_AVX2)
        // portable forces the scalar loop, so both paths can be compared on the same pixels.
        if (!portable && hasAvx2())
            x = applyAvx2(row, width, in, columns, out, top);
#endif
        for (; x < width; ++x) {
            const QRgb p = row[x];
            // Lane k holds output channel k. Each input channel's linear value scales its own
            // matrix column.
            Lanes v = in[0][(p >> 16) & 0xFF] * col0 + in[1][(p >> 8) & 0xFF] * col1 + in[2][p & 0xFF] * col2;
            // Out of gamut clips, as an 8-bit lcms2 transform does.
            v = v < zero ? zero : v;
            v = v > ceiling ? ceiling : v;
            v += half;
            row[x] = (p & 0xFF000000u) | (out[int(v[0])] << 16) | (out[int(v[1])] << 8) | out[int(v[2])];
        }
    }
}

/*
 * Converts HDR interleaved samples to ARGB32 sRGB in two passes over the pixels. A per-code table
 * gives each code value's light (cd/m² for PQ, scene light for HLG); the first pass makes every
 * pixel display light and keeps the brightest channel as the peak. From that peak an Eetf is built
 * and sampled into a table between its knee and the peak, next to a linear-to-sRGB encode table.
 * The second pass divides channels below the knee by reference white, looks the rest up in the
 * rolled table, applies primariesToSrgb's matrix, clips and encodes; alpha is carried over, scaled
 * to 8 bits.
 */
#include "HdrToSdr.h"

#include <algorithm>
#include <cmath>
#include <lcms2.h>
#include <vector>

namespace
{

// Light at this level becomes linear 1.0, which encodes to 255.
constexpr double kReferenceWhite = 203.0; // cd/m², BT.2408
constexpr double kHlgDisplayPeak = 1000.0; // BT.2100's nominal HLG display
constexpr double kHlgSystemGamma = 1.2; // BT.2100 at 1000 cd/m²

// BT.2100 PQ: signal 0..1 to cd/m² and back.
constexpr double kM1 = 2610.0 / 16384.0, kM2 = 2523.0 / 4096.0 * 128.0;
constexpr double kC1 = 3424.0 / 4096.0, kC2 = 2413.0 / 4096.0 * 32.0, kC3 = 2392.0 / 4096.0 * 32.0;

// The signal is clamped: 1 gives 10000 cd/m², 0 gives 0, and the max() keeps the base from going
// negative.
double pqToNits(double e)
{
    const double p = std::pow(std::clamp(e, 0.0, 1.0), 1.0 / kM2);
    return 10000.0 * std::pow(std::max(p - kC1, 0.0) / (kC2 - kC3 * p), 1.0 / kM1);
}

// Light is clamped to 0..10000 cd/m² before the curve.
double nitsToPq(double nits)
{
    const double y = std::pow(std::clamp(nits / 10000.0, 0.0, 1.0), kM1);
    return std::pow((kC1 + kC2 * y) / (1.0 + kC3 * y), kM2);
}

// BT.2100 HLG inverse OETF: signal 0..1 to scene light 0..1.
double hlgToScene(double e)
{
    // Both branches meet at e = 0.5 (1/12 of scene light); e = 1 gives about 1.
    const double a = 0.17883277, b = 1.0 - 4.0 * a, c = 0.5 - a * std::log(4.0 * a);
    e = std::clamp(e, 0.0, 1.0);
    return e <= 0.5 ? e * e / 3.0 : (std::exp((e - c) / a) + b) / 12.0;
}

// BT.2390's EETF with the source black and the target black at zero: cd/m² of a source whose
// brightest sample is `peak` to a display whose white is `target`.
struct Eetf {
    // All three in the PQ domain, normalised so that the source peak is 1.
    double sourcePq = 1, maxLum = 1, knee = 1;
    Eetf(double peak, double target)
    {
        sourcePq = nitsToPq(peak);
        // When the peak is at or below the target, maxLum is 1, the knee is 1 and the curve is the
        // identity.
        maxLum = std::min(1.0, nitsToPq(target) / sourcePq);
        knee = std::max(0.0, 1.5 * maxLum - 0.5);
    }
    double operator()(double nits) const
    {
        const double e1 = nitsToPq(nits) / sourcePq;
        if (e1 < knee || knee >= 1.0)
            return nits;
        // e1 is clamped to 1, so anything above the peak maps as the peak does.
        const double t = (std::min(e1, 1.0) - knee) / (1.0 - knee), t2 = t * t, t3 = t2 * t;
        // Hermite spline: t = 0 gives the knee, t = 1 gives maxLum, so the source peak lands
        // exactly on the target.
        const double e2
            = (2 * t3 - 3 * t2 + 1) * knee + (t3 - 2 * t2 + t) * (1 - knee) + (-2 * t3 + 3 * t2) * maxLum;
        return pqToNits(e2 * sourcePq);
    }
    // Below this the curve is the identity.
    double kneeNits() const { return knee >= 1.0 ? 1e9 : pqToNits(knee * sourcePq); }
};

// Linear light in the source primaries to linear sRGB, by columns: lcms2 converts each unit
// primary through two linear profiles (unbounded floating point, so the columns are exact).
bool primariesToSrgb(const HdrSource& s, float m[3][3])
{
    const cmsCIExyY white { s.white[0], s.white[1], 1.0 };
    const cmsCIExyY d65 { 0.3127, 0.3290, 1.0 };
    const cmsCIExyYTRIPLE src { { s.red[0], s.red[1], 1 }, { s.green[0], s.green[1], 1 },
        { s.blue[0], s.blue[1], 1 } };
    const cmsCIExyYTRIPLE srgb { { 0.64, 0.33, 1 }, { 0.30, 0.60, 1 }, { 0.15, 0.06, 1 } };
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = { linear, linear, linear };
    cmsHPROFILE in = cmsCreateRGBProfile(&white, &src, curves);
    cmsHPROFILE out = cmsCreateRGBProfile(&d65, &srgb, curves);
    cmsFreeToneCurve(linear);
    // Relative colorimetric adapts the source white to D65; a source with D65 white is left
    // unadapted.
    cmsHTRANSFORM t = in && out ? cmsCreateTransform(
                          in, TYPE_RGB_FLT, out, TYPE_RGB_FLT, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE)
                                : nullptr;
    if (in)
        cmsCloseProfile(in);
    if (out)
        cmsCloseProfile(out);
    if (!t)
        return false;
    const float unit[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    float col[9];
    // The three unit primaries go through as three pixels; pixel c comes out as column c, hence
    // m[r][c] = col[c * 3 + r].
    cmsDoTransform(t, unit, col, 3);
    cmsDeleteTransform(t);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m[r][c] = col[c * 3 + r];
    return true;
}

constexpr int kEncodeSteps = 16384; // linear 0..1 to sRGB code, fine enough for the darkest codes
constexpr int kEetfSteps = 65536; // the knee to the peak, in cd/m²

} // namespace

bool isHdrTransfer(int transfer)
{
    return transfer == 16 || transfer == 18;
}

QImage hdrToSdr(
    const HdrSource& source, const std::uint8_t* plane, int stride, int w, int h, bool alpha, int bits)
{
    float m[3][3];
    // bits is checked before it sizes the table: 16 bits gives top 65535 and 65536 entries.
    if (!plane || w < 1 || h < 1 || bits < 8 || bits > 16 || !primariesToSrgb(source, m))
        return {};
    const bool deep = bits > 8;
    const int channels = alpha ? 4 : 3;
    const int top = (1 << bits) - 1;
    // 16-bit words are read in host order; codes above top (stray bits over a 10-bit depth, say)
    // are clamped to it.
    const auto sample = [&](int x, int y, int c) -> int {
        const std::uint8_t* row = plane + size_t(y) * size_t(stride);
        const int v
            = deep ? reinterpret_cast<const std::uint16_t*>(row)[x * channels + c] : row[x * channels + c];
        return std::min(v, top);
    };
    // Code value to light: cd/m² (PQ) or scene light (HLG, made display light per pixel).
    const bool hlg = source.transfer == HdrSource::Transfer::Hlg;
    // The transfer curve is worked once per code value, not once per sample.
    std::vector<float> light(size_t(top) + 1);
    for (int v = 0; v <= top; ++v)
        light[size_t(v)] = float(hlg ? hlgToScene(double(v) / top) : pqToNits(double(v) / top));
    // BT.2100's HLG OOTF uses BT.2020's luminance weights.
    const auto display = [&](int x, int y, float rgb[3]) {
        for (int c = 0; c < 3; ++c)
            rgb[c] = light[size_t(sample(x, y, c))];
        if (hlg) {
            // The OOTF gain is 1000 · Ys^0.2, so a scene luminance of 1 reaches 1000 cd/m².
            const float ys = 0.2627f * rgb[0] + 0.6780f * rgb[1] + 0.0593f * rgb[2];
            const float gain
                = float(kHlgDisplayPeak * std::pow(double(std::max(ys, 0.0f)), kHlgSystemGamma - 1.0));
            for (int c = 0; c < 3; ++c)
                rgb[c] *= gain;
        }
    };
    // The first pass only finds the peak; the second recomputes display light rather than storing
    // a light image.
    float peak = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float rgb[3];
            display(x, y, rgb);
            peak = std::max({ peak, rgb[0], rgb[1], rgb[2] });
        }
    // The peak is never taken below reference white, so a dim picture gets a knee of 1, which
    // kneeNits() turns into 1e9.
    const Eetf eetf(std::max(double(peak), kReferenceWhite), kReferenceWhite);
    // Capped at reference white so that everything up to 203 cd/m² is scaled linearly; span is
    // kept above zero for the division.
    const double knee = std::min(eetf.kneeNits(), kReferenceWhite);
    const double span = std::max(double(peak) - knee, 1e-6);
    std::vector<float> rolled(kEetfSteps);
    // Entry i is the light at knee + span · i / 65535, divided by reference white so that the
    // target comes out as 1.0.
    for (int i = 0; i < kEetfSteps; ++i)
        rolled[size_t(i)] = float(eetf(knee + span * i / (kEetfSteps - 1)) / kReferenceWhite);
    std::vector<std::uint8_t> encode(kEncodeSteps);
    for (int i = 0; i < kEncodeSteps; ++i) {
        const double v = double(i) / (kEncodeSteps - 1);
        // sRGB's curve: v = 1 gives 255, v = 0.0031308 gives about 0.0404, which rounds to 10.
        const double e = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
        encode[size_t(i)] = std::uint8_t(std::lround(std::clamp(e, 0.0, 1.0) * 255.0));
    }
    QImage out(w, h, QImage::Format_ARGB32);
    if (out.isNull())
        return {};
    for (int y = 0; y < h; ++y) {
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            float rgb[3], sdr[3];
            display(x, y, rgb);
            for (int c = 0; c < 3; ++c) {
                // Below the knee: 203 cd/m² gives 1.0, 101.5 gives 0.5.
                if (rgb[c] <= knee) {
                    rgb[c] = float(rgb[c] / kReferenceWhite);
                } else {
                    const int i = int((rgb[c] - knee) / span * (kEetfSteps - 1) + 0.5);
                    // The clamp guards the index against rounding past either end.
                    rgb[c] = rolled[size_t(std::clamp(i, 0, kEetfSteps - 1))];
                }
            }
            for (int r = 0; r < 3; ++r) {
                const float v = m[r][0] * rgb[0] + m[r][1] * rgb[1] + m[r][2] * rgb[2];
                // The clamp clips out-of-gamut values and light above white before the lookup.
                sdr[r] = encode[size_t(std::clamp(v, 0.0f, 1.0f) * (kEncodeSteps - 1) + 0.5f)];
            }
            // Deep alpha is rescaled with rounding: 1023 at 10 bits gives (1023 · 255 + 511) /
            // 1023 = 255.
            const int a = alpha ? (deep ? (sample(x, y, 3) * 255 + top / 2) / top : sample(x, y, 3)) : 255;
            dst[x] = qRgba(int(sdr[0]), int(sdr[1]), int(sdr[2]), a);
        }
    }
    return out;
}

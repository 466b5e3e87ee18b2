/*
 * Turns H.273 colour code points into an lcms2 RGB profile. transferCurve picks a parametric tone
 * curve for the transfer code, and iccFromNclx builds the profile from the chromaticities and that
 * curve, then serialises it into bytes. The lcms2 objects are wrapped in CHandle together with
 * their lcms2 free functions.
 */
#include "NclxProfile.h"

#include "CHandle.h"

#include <lcms2.h>
#include <memory>

namespace
{

// The decoding (EOTF-like) curve of a transfer code point, or null for unmapped ones.
cmsToneCurve* transferCurve(int transfer)
{
    switch (transfer) {
    case 1:
    case 6:
    case 14:
    // lcms2 type 4 is Y = (aX + b)^g at or above d and Y = cX below it. Here g = 1/0.45, a =
    // 1/1.099, b = 0.099/1.099, c = 1/4.5 and d = 0.081.
    case 15: { // BT.709 family: inverse of its camera curve
        const cmsFloat64Number p[5] = { 1.0 / 0.45, 1.0 / 1.099, 0.099 / 1.099, 1.0 / 4.5, 0.081 };
        return cmsBuildParametricToneCurve(nullptr, 4, p);
    }
    case 4: {
        // Type 1 is a pure power, Y = X^g.
        const cmsFloat64Number g = 2.2;
        return cmsBuildParametricToneCurve(nullptr, 1, &g);
    }
    case 5: {
        const cmsFloat64Number g = 2.8;
        return cmsBuildParametricToneCurve(nullptr, 1, &g);
    }
    case 8: {
        const cmsFloat64Number g = 1.0;
        return cmsBuildParametricToneCurve(nullptr, 1, &g);
    }
    case 2:
    case 13: { // sRGB, and unspecified taken as sRGB
        // The same type 4 form, with sRGB's exponent 2.4 and threshold 0.04045.
        const cmsFloat64Number p[5] = { 2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045 };
        return cmsBuildParametricToneCurve(nullptr, 4, p);
    }
    default:
        return nullptr;
    }
}

} // namespace

QByteArray iccFromNclx(const NclxColour& c)
{
    // Primaries 1 or 2 together with transfer 2 or 13 count as sRGB, which needs no profile.
    const bool srgbPrimaries = c.primaries == 1 || c.primaries == 2;
    const bool srgbTransfer = c.transfer == 13 || c.transfer == 2;
    if (srgbPrimaries && srgbTransfer)
        return {};
    // Turning xyY into XYZ divides by y, so a zero y, the Xy default included, yields no profile.
    if (c.white.y <= 0 || c.red.y <= 0 || c.green.y <= 0 || c.blue.y <= 0)
        return {};
    CHandle<cmsToneCurve, cmsFreeToneCurve> curve(transferCurve(c.transfer));
    if (!curve)
        return {};
    const cmsCIExyY white { c.white.x, c.white.y, 1.0 };
    const cmsCIExyYTRIPLE primaries { { c.red.x, c.red.y, 1.0 }, { c.green.x, c.green.y, 1.0 },
        { c.blue.x, c.blue.y, 1.0 } };
    cmsToneCurve* curves[3] = { curve.get(), curve.get(), curve.get() };
    CHandle<void, cmsCloseProfile> profile(cmsCreateRGBProfile(&white, &primaries, curves));
    // The first save, with a null buffer, only reports the size; the second fills a buffer of that
    // size.
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0)
        return {};
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size))
        return {};
    return bytes;
}

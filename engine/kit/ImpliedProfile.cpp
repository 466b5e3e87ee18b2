/*
 * Builds RGB ICC profiles in memory with lcms2 for colour spaces a source only implies. Adobe RGB
 * is made once as a static; a gamma profile is made per call. Both go through rgbProfile, which
 * frees the curve it is given and returns empty bytes when any step fails.
 */
#include "ImpliedProfile.h"

#include <cmath>
#include <lcms2.h>

namespace
{

QByteArray rgbProfile(const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve)
{
    if (!curve)
        return {};
    const cmsCIExyY d65 { 0.3127, 0.3290, 1.0 };
    cmsToneCurve* curves[3] = { curve, curve, curve };
    cmsHPROFILE p = cmsCreateRGBProfile(&d65, &primaries, curves);
    cmsFreeToneCurve(curve);
    cmsUInt32Number size = 0;
    QByteArray bytes;
    // The first save with a null buffer only reports the size; the second fills the buffer.
    if (p && cmsSaveProfileToMem(p, nullptr, &size) && size > 0) {
        bytes.resize(qsizetype(size));
        if (!cmsSaveProfileToMem(p, bytes.data(), &size))
            bytes.clear();
    }
    if (p)
        cmsCloseProfile(p);
    return bytes;
}

} // namespace

const QByteArray& adobeRgbProfile()
{
    static const QByteArray profile
        = rgbProfile({ { 0.64, 0.33, 1.0 }, { 0.21, 0.71, 1.0 }, { 0.15, 0.06, 1.0 } },
            cmsBuildGamma(nullptr, 563.0 / 256.0));
    return profile;
}

QByteArray gammaProfile(double decodingGamma)
{
    // A NaN fails both comparisons and so also gives empty.
    if (!(decodingGamma >= 0.1 && decodingGamma <= 10.0) || std::fabs(decodingGamma / 2.2 - 1.0) <= 0.01)
        return {};
    return rgbProfile({ { 0.64, 0.33, 1.0 }, { 0.30, 0.60, 1.0 }, { 0.15, 0.06, 1.0 } },
        cmsBuildGamma(nullptr, decodingGamma));
}

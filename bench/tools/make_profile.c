/* Writes a Display P3 ICC profile (D65, sRGB tone curve) made with lcms2, for the bench's
 * profiled JPEG set.   make_profile OUT.icc */
#include <lcms2.h>
#include <stdio.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: make_profile OUT.icc\n");
        return 2;
    }
    const cmsCIExyY d65 = { 0.3127, 0.3290, 1.0 };
    const cmsCIExyYTRIPLE p3 = { { 0.680, 0.320, 1.0 }, { 0.265, 0.690, 1.0 }, { 0.150, 0.060, 1.0 } };
    const cmsFloat64Number srgb[5] = { 2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045 };
    cmsToneCurve* curve = cmsBuildParametricToneCurve(NULL, 4, srgb);
    cmsToneCurve* curves[3] = { curve, curve, curve };
    cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &p3, curves);
    cmsFreeToneCurve(curve);
    if (!profile || !cmsSaveProfileToFile(profile, argv[1]))
        return 1;
    cmsCloseProfile(profile);
    return 0;
}

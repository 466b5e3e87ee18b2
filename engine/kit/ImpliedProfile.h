#pragma once
// Profiles a source states without embedding one, made with lcms2 so the one converter
// (IccConverter) handles them as it handles embedded ones.
#include <QByteArray>

// Adobe RGB (1998): its primaries, D65 white and gamma 563/256, as the compatible profiles
// ("Compatible with Adobe RGB (1998)") describe it. What a camera means by the EXIF rule of
// DCF: ColorSpace "uncalibrated" with the interoperability index "R03". Made once.
const QByteArray& adobeRgbProfile();

// sRGB's primaries and white with a plain power curve: a PNG whose only colour statement is
// gAMA. `decodingGamma` is the exponent from code value to light (2.2 for gAMA 0.45455).
// Empty for a gamma outside 0.1 .. 10 (a damaged chunk), and for 2.2 within 1 %: writers
// (ImageMagick among them) tag every sRGB picture with gAMA 0.45455 and no sRGB chunk, and
// read it back as sRGB; taking it as a pure power would darken their shadows by up to 7 levels.
QByteArray gammaProfile(double decodingGamma);

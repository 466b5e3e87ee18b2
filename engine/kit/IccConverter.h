#pragma once
// Embedded colour profiles to sRGB with lcms2, on the picture as the kit holds it (after any
// reduction, so the cost follows the output size, not the photo's).
//
// Intent: relative colorimetric with black point compensation for the matrix/shaper profiles
// cameras and phones embed (Display P3, Adobe RGB): colours sRGB can show stay exactly as they
// were, only those outside it are clipped, and the darkest black of the source maps to sRGB's.
// Perceptual where the profile carries its own perceptual table (LUT profiles, most CMYK
// ones): there the profile's maker chose how to compress the gamut, and that beats clipping.
#include <QByteArray>
#include <QImage>
#include <QString>

// Converts RGB32 (or ARGB32, alpha kept) pixels in place from an RGB profile to sRGB; with a
// grey profile, each channel is taken as grey (the decoders spread grey over R, G and B).
// false (pixels untouched) when the profile is unreadable or neither RGB nor grey.
bool convertRgbToSrgb(QImage& rgb32, const QByteArray& icc);

// Why convertRgbToSrgb gave false for this profile, in words for the user. `fatal` says whether
// the photo would come out other than its maker meant: an RGB or grey profile lcms2 reads but
// cannot build a conversion from. A profile that cannot be read at all, or one for another kind
// of pixels, is what every viewer ignores: the photo is then taken as sRGB, as they show it.
QString rgbProfileProblem(const QByteArray& icc, bool& fatal);

// Converts 4-byte CMYK pixels (C, M, Y, K in memory order; inverted as Adobe writes them when
// `inverted`) held in an RGB32-sized image to sRGB RGB32, in place. false when the profile
// is unreadable or not a CMYK profile.
bool convertCmykToSrgb(QImage& cmyk, const QByteArray& icc, bool inverted);

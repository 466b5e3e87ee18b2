#pragma once
#include <QByteArray>

// A compact sRGB ICC profile (lcms2's built-in sRGB), made once: what an output carries to say
// its pixels are sRGB, so that viewers need not guess. Its header date is fixed, so every run
// writes the same bytes.
const QByteArray& srgbIccProfile();

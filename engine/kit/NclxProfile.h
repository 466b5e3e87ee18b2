#pragma once
// HEIF/AVIF may state their colour as nclx code points (primaries, transfer) instead of an ICC
// profile. This turns them into an ICC profile with lcms2, so one converter handles both.
#include <QByteArray>

struct NclxColour {
    struct Xy {
        float x = 0;
        float y = 0;
    };
    int primaries = 2; // ITU-T H.273 ColourPrimaries (1 = BT.709 / sRGB, 2 = unspecified)
    int transfer = 2; // TransferCharacteristics (13 = sRGB)
    Xy red, green, blue, white;
};

// The RGB profile of those code points; empty when they mean sRGB (or unspecified, taken as
// sRGB), or when the transfer is one this program does not map (PQ and HLG high dynamic range).
QByteArray iccFromNclx(const NclxColour& c);

#pragma once
// High dynamic range pictures (ITU-R BT.2100: the PQ or HLG transfer, mostly with BT.2020
// primaries, as newer phones and cameras write HEIF and AVIF) to an SDR sRGB picture.
//
// The operator, and why:
// - Reference white: BT.2408 puts diffuse white ("graphics white") at 203 cd/m² in both PQ
//   and HLG; it becomes SDR white (255), so a picture's paper, walls and skin keep the
//   brightness its author gave them relative to white.
// - Highlights above it: BT.2390's EETF (its Hermite-spline knee, in the PQ domain) from the
//   source's peak to 203 cd/m². The source's peak is the brightest sample of the picture (what
//   a MaxCLL would state; files rarely carry one, and a mastering display's peak says little
//   about the picture), so a picture with nothing above reference white is mapped without any
//   compression, and one with highlights keeps them apart rather than clipped.
// - HLG is first made display light on BT.2100's nominal 1000 cd/m² display (system gamma
//   1.2), where its 75 % signal is 203 cd/m² (BT.2408), then treated as PQ is.
// - The gamut: linear light from the source primaries to sRGB's (lcms2's matrix, relative
//   colorimetric), clipped, then sRGB's curve.
// One published operator chosen because it is defined exactly (values can be worked by hand)
// and needs no tuning; per channel, as BT.2390 allows, so it is a table lookup a sample.
#include <QImage>
#include <cstdint>

struct HdrSource {
    enum class Transfer { Pq, Hlg };
    Transfer transfer = Transfer::Pq;
    // The source primaries and white as CIE xy (BT.2020's by default).
    double red[2] = { 0.708, 0.292 }, green[2] = { 0.170, 0.797 }, blue[2] = { 0.131, 0.046 };
    double white[2] = { 0.3127, 0.3290 };
};

// The H.273 transfer code points this maps: 16 (PQ) and 18 (HLG).
bool isHdrTransfer(int transfer);

// Interleaved samples (R, G, B[, A]; 8-bit, or 16-bit words of `bits` significant bits when
// bits > 8) of a w x h picture to ARGB32 (alpha straight, as in the source). Null on failure.
QImage hdrToSdr(
    const HdrSource& source, const std::uint8_t* plane, int stride, int w, int h, bool alpha, int bits);

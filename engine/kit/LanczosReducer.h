#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

// Reduces an RGB32 picture to w x h, each at most the source's, with a Lanczos-3 filter
// stretched over the reduction (the width of three source-to-output steps on either side), each
// axis on its own: every source row is first reduced to the output's width as it comes in, and
// an output row is made as soon as the last source row it reaches has arrived. Rows go in one at
// a time, top to bottom, so a decoder can feed it as it goes and the picture at full size never
// has to exist; it keeps only the few reduced rows the vertical filter spans.
//
// Our own: after the decoder's DCT scaling, what is left is a reduction by 1 to 8 that an area
// average softens visibly; Qt has no Lanczos, and libraries that have one would pull in a second
// image library for one step. Fixed-point weights (sum 1 << 14), computed once per column and
// per row. The result saturates to 0..255, which clamps the lobes' overshoot beside a hard edge
// where it would leave the range; within the range the overshoot stays: holding each output to
// the range of its nearest inputs (an anti-halo clamp) cost 0.4 to 0.6 dB against an exact
// Lanczos-3 of the full-size decode on photos (bench/tools/reducebench.cpp).
// It runs on the calling thread, so batch workers can each use one.
class LanczosReducer
{
public:
    // fourChannels: the fourth byte is filtered like the others (a CMYK source's K, kept for
    // its profile); otherwise it is set opaque, as RGB32 wants it.
    LanczosReducer(int sourceWidth, int sourceHeight, int w, int h, bool fourChannels = false);

    // False when the sizes are out of range or the output could not be allocated.
    bool isValid() const { return !m_out.isNull(); }
    int rowsWanted() const { return m_sourceHeight - m_rowsIn; }

    // One source row of sourceWidth RGB32 pixels; rows past the last are ignored.
    void addRow(const uchar* row);

    // The result, complete once every source row has gone in.
    QImage result() const { return m_out; }

    // For each of m outputs along an axis of n inputs: the first input it reaches, how many,
    // and where their weights (summing to exactly 1 << kWeightBits) start in weight. At the
    // picture's borders the taps that fall outside are dropped and the rest renormalised.
    struct Axis {
        std::vector<int> first, count, offset;
        std::vector<int16_t> weight;
    };
    static constexpr int kWeightBits = 14;
    static Axis axis(int n, int m);

private:
    void emitRow();

    int m_sourceWidth;
    int m_sourceHeight;
    int m_rowsIn = 0; // source rows taken
    int m_rowOut = 0; // next output row
    Axis m_h, m_v;
    int m_ring = 0; // reduced rows kept: the most any output row spans
    // Source rows reduced to the output's width, 4 channels each, in 1/64 of a level so the
    // vertical pass keeps the precision; slot k % m_ring holds source row k.
    std::vector<int16_t> m_rows;
    std::vector<const int16_t*> m_tapRows; // the rows one output row spans, in order
    QImage m_out;
    quint32 m_opaque = 0xFF000000u; // ORed into every pixel stored
};

// The whole-picture form; a null image for a null or non-RGB32 source or a size out of range.
QImage lanczosScaleDown(const QImage& source, int w, int h);

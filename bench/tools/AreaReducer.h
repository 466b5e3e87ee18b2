#pragma once

#include <QImage>
#include <vector>

// Reduces an RGB32 picture to w x h, each at most the source's, by exact area averaging: every
// output pixel is the mean of the source area it covers, partly covered pixels weighted by the
// part covered. Rows go in one at a time, top to bottom, so a decoder can feed it as it goes and
// the picture at full size never has to exist.
//
// Our own rather than QImage::scaled: Qt's smooth scaling approximates the average in fixed
// point, needs the whole picture first, and splits large pictures over the application-wide
// thread pool, which fights the batch workers for the cores. This runs on the calling thread.
class AreaReducer
{
public:
    // fourChannels: the fourth byte is averaged like the others (a CMYK source's K, kept for
    // its profile); otherwise it is set opaque, as RGB32 wants it.
    AreaReducer(int sourceWidth, int sourceHeight, int w, int h, bool fourChannels = false);

    // False when the sizes are out of range or the output could not be allocated.
    bool isValid() const { return !m_out.isNull(); }
    int rowsWanted() const { return m_sourceHeight - m_rowsIn; }

    // One source row of sourceWidth RGB32 pixels; rows past the last are ignored.
    void addRow(const uchar* row);

    // The result, complete once every source row has gone in.
    QImage result() const { return m_out; }

    // For each of m outputs along an axis of n inputs: the first input it covers, how many,
    // and where their weights (summing to 1) start in weight.
    struct Axis {
        std::vector<int> first, count, offset;
        std::vector<float> weight;
    };

private:
    void emitRow();

    int m_sourceHeight;
    int m_rowsIn = 0; // source rows taken
    int m_rowOut = 0; // output row being summed
    Axis m_h, m_v;
    std::vector<float> m_acc; // the output row being summed, at source width
    QImage m_out;
    quint32 m_opaque = 0xFF000000u; // ORed into every pixel stored
};

// The whole-picture form; a null image for a null or non-RGB32 source or a size out of range.
QImage areaScaleDown(const QImage& source, int w, int h);

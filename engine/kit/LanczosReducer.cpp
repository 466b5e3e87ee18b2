/*
 * Builds the Lanczos-3 reducer's fixed-point tap tables and runs its two passes. addRow filters
 * each incoming source row horizontally into a ring of int16 rows, held in 1/64 of a level. As
 * soon as an output row's last vertical tap has arrived, emitRow combines the ring rows it spans
 * into one RGB32 output row. Both passes use SSE2 when the compiler targets it, with a scalar loop
 * for the rest. Rows must go in top to bottom, and only after the constructor has succeeded
 * (isValid).
 */
#include "LanczosReducer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr int kLobes = 3;
// The horizontal pass keeps 6 fractional bits: 14-bit weights times 8-bit levels, shifted by 8.
constexpr int kMidShift = LanczosReducer::kWeightBits - 6;
// Worked: a flat level 255 gives 255 * 16384 = 4177920 in the horizontal pass, and (4177920 + 128)
// >> 8 = 16320 = 255 * 64. In the vertical pass 16320 * 16384 >> 20 = 255, so the two shifts
// together remove the 28 bits the two sets of weights added.
constexpr int kOutShift = LanczosReducer::kWeightBits + 6;

// The product sinc(x) * sinc(x / 3), which is zero from three outward; the guard at 0 returns the
// limit 1 instead of computing 0/0.
double lanczos3(double x)
{
    x = std::fabs(x);
    if (x < 1e-12)
        return 1.0;
    if (x >= kLobes)
        return 0.0;
    const double px = M_PI * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

inline uchar toByte(int v)
{
    return uchar(std::clamp(v, 0, 255));
}

} // namespace

LanczosReducer::Axis LanczosReducer::axis(int n, int m)
{
    Axis a;
    a.first.resize(size_t(m));
    a.count.resize(size_t(m));
    a.offset.resize(size_t(m));
    // A scale above 1 is a reduction, and stretch widens the kernel by that ratio so each output
    // covers the source pixels it stands for; when an axis is not reduced, stretch is 1 and the
    // kernel is plain Lanczos-3.
    const double scale = double(n) / double(m);
    const double stretch = std::max(1.0, scale);
    const double support = kLobes * stretch;
    std::vector<double> w;
    for (int i = 0; i < m; ++i) {
        // Output i's centre, in input coordinates where input k sits at k.
        const double centre = (i + 0.5) * scale - 0.5;
        // lo and hi are the first and last inputs strictly inside the support, clamped to the
        // picture. E.g. n = 4, m = 2 gives scale 2, support 6 and centre 0.5 for output 0, so lo =
        // 0 and hi = 3, with taps at kernel positions -0.25, 0.25, 0.75 and 1.25.
        const int lo = std::max(0, int(std::floor(centre - support)) + 1);
        const int hi = std::min(n - 1, int(std::ceil(centre + support)) - 1);
        w.clear();
        double sum = 0;
        for (int k = lo; k <= hi; ++k) {
            w.push_back(lanczos3((k - centre) / stretch));
            sum += w.back();
        }
        // Fixed point with the sum exact, so a flat area stays exactly flat; what rounding
        // left over goes to the largest weight, where it changes the shape least.
        const int one = 1 << kWeightBits;
        const size_t start = a.weight.size();
        int total = 0;
        size_t largest = start;
        for (const double v : w) {
            a.weight.push_back(int16_t(std::lround(v / sum * one)));
            total += a.weight.back();
            if (a.weight.back() > a.weight[largest])
                largest = a.weight.size() - 1;
        }
        a.weight[largest] = int16_t(a.weight[largest] + (one - total));
        a.first[size_t(i)] = lo;
        a.count[size_t(i)] = hi - lo + 1;
        a.offset[size_t(i)] = int(start);
    }
    return a;
}

LanczosReducer::LanczosReducer(int sourceWidth, int sourceHeight, int w, int h, bool fourChannels)
    : m_sourceWidth(sourceWidth)
    , m_sourceHeight(sourceHeight)
    , m_opaque(fourChannels ? 0u : 0xFF000000u)
{
    // Sizes out of range leave m_out null, which isValid reports and addRow then ignores.
    if (w < 1 || h < 1 || w > sourceWidth || h > sourceHeight)
        return;
    m_out = QImage(w, h, QImage::Format_RGB32);
    if (m_out.isNull())
        return;
    m_h = axis(sourceWidth, w);
    m_v = axis(sourceHeight, h);
    // This many slots is enough: an output row is emitted while its last source row is the newest
    // in the ring, so its first row is at most m_ring - 1 rows older and has not yet been
    // overwritten.
    m_ring = *std::max_element(m_v.count.begin(), m_v.count.end());
    m_rows.assign(size_t(m_ring) * size_t(w) * 4, 0);
    m_tapRows.resize(size_t(m_ring));
}

void LanczosReducer::addRow(const uchar* __restrict row)
{
    if (m_out.isNull() || m_rowsIn >= m_sourceHeight)
        return;
    // k is the source row's index; its reduced values go to slot k % m_ring, overwriting the row
    // taken m_ring rows earlier.
    const int k = m_rowsIn++;
    const int width = m_out.width();
    int16_t* __restrict mid = m_rows.data() + size_t(k % m_ring) * size_t(width) * 4;
    for (int x = 0; x < width; ++x) {
        const uchar* p = row + size_t(m_h.first[size_t(x)]) * 4;
        const int n = m_h.count[size_t(x)];
        const int16_t* w = m_h.weight.data() + m_h.offset[size_t(x)];
        int t = 0;
#if defined(__SSE2__)
        // Two source pixels a step: their channels interleaved (b0 b1 g0 g1 ...) so one
        // multiply-add gives each channel's pair of products summed.
        const __m128i zero = _mm_setzero_si128();
        __m128i acc = _mm_setzero_si128();
        for (; t + 1 < n; t += 2) {
            quint32 a, b;
            std::memcpy(&a, p + 4 * t, 4);
            std::memcpy(&b, p + 4 * t + 4, 4);
            const __m128i pair = _mm_unpacklo_epi8(
                _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(a)), _mm_cvtsi32_si128(int(b))), zero);
            // The weight pair is packed low then high in every 32-bit lane, matching the pair's
            // order, so madd multiplies each channel of pixel t by w[t] and of pixel t + 1 by w[t
            // + 1].
            const int weights = int(quint32(quint16(w[t])) | (quint32(quint16(w[t + 1])) << 16));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(pair, _mm_set1_epi32(weights)));
        }
        int sum[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sum), acc);
#else
        int sum[4] = { 0, 0, 0, 0 };
#endif
        // Scalar tail: the last tap when the count is odd, or every tap without SSE2.
        for (; t < n; ++t)
            for (int c = 0; c < 4; ++c)
                sum[c] += int(w[t]) * int(p[4 * t + c]);
        // The overshoot is kept here (the range has room for it); only the result saturates.
        for (int c = 0; c < 4; ++c)
            mid[4 * x + c] = int16_t((sum[c] + (1 << (kMidShift - 1))) >> kMidShift);
    }
    // Every output row whose last source row this is; several when the height is not reduced.
    while (m_rowOut < m_out.height()) {
        const size_t y = size_t(m_rowOut);
        // Output rows are emitted in order, and later rows reach further down, so the loop stops
        // at the first row whose last tap has not arrived yet.
        if (m_v.first[y] + m_v.count[y] - 1 > k)
            return;
        emitRow();
        ++m_rowOut;
    }
}

void LanczosReducer::emitRow()
{
    const size_t y = size_t(m_rowOut);
    const int first = m_v.first[y];
    const int n = m_v.count[y];
    const int16_t* w = m_v.weight.data() + m_v.offset[y];
    const int width = m_out.width();
    const size_t values = size_t(width) * 4;
    for (int t = 0; t < n; ++t)
        m_tapRows[size_t(t)] = m_rows.data() + size_t((first + t) % m_ring) * values;
    const int16_t* const* tapRows = m_tapRows.data();
    auto rowAt = [tapRows](int t) { return tapRows[t]; };
    uchar* dst = m_out.scanLine(m_rowOut);
    size_t i = 0;
#if defined(__SSE2__)
    // Eight values (two pixels) a step, two source rows at a time, interleaved as in addRow.
    const __m128i round = _mm_set1_epi32(1 << (kOutShift - 1));
    // set1_epi32 repeats m_opaque on each 32-bit pixel, so one OR sets the fourth byte of both
    // pixels.
    const __m128i opaque = _mm_set1_epi32(int(m_opaque));
    for (; i + 8 <= values; i += 8) {
        // Starting the accumulators at half of 1 << kOutShift makes the arithmetic shift round to
        // nearest.
        __m128i lo = round, hi = round;
        int t = 0;
        for (; t + 1 < n; t += 2) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowAt(t) + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowAt(t + 1) + i));
            const __m128i ww
                = _mm_set1_epi32(int(quint32(quint16(w[t])) | (quint32(quint16(w[t + 1])) << 16)));
            lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), ww));
            hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), ww));
        }
        // With an odd tap count, the last row is paired with zeros and its weight sits alone in
        // the low half, so madd adds just w[t] times each value.
        if (t < n) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowAt(t) + i));
            const __m128i ww = _mm_set1_epi32(int(quint32(quint16(w[t]))));
            lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, _mm_setzero_si128()), ww));
            hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, _mm_setzero_si128()), ww));
        }
        // Saturating packs: the overshoot beside a hard edge is clamped to 0..255.
        lo = _mm_srai_epi32(lo, kOutShift);
        hi = _mm_srai_epi32(hi, kOutShift);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(lo, hi), _mm_setzero_si128());
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(bytes, opaque));
    }
#endif
    // Finishes the last pixel when the width is odd, or the whole row without SSE2; toByte clamps
    // to 0..255 as the saturating packs do.
    for (; i < values; i += 4) {
        int sum[4] = { 0, 0, 0, 0 };
        for (int t = 0; t < n; ++t) {
            const int16_t* r = rowAt(t) + i;
            for (int c = 0; c < 4; ++c)
                sum[c] += int(w[t]) * int(r[c]);
        }
        quint32 word = 0;
        for (int c = 0; c < 4; ++c)
            reinterpret_cast<uchar*>(&word)[c] = toByte((sum[c] + (1 << (kOutShift - 1))) >> kOutShift);
        QRgb pixel;
        std::memcpy(&pixel, &word, 4);
        // With fourChannels, m_opaque is 0, so the filtered fourth byte is kept as it is.
        pixel |= m_opaque;
        std::memcpy(dst + i, &pixel, 4);
    }
}

QImage lanczosScaleDown(const QImage& source, int w, int h)
{
    // Only RGB32 is taken because both passes read four bytes per pixel.
    if (source.isNull() || source.format() != QImage::Format_RGB32)
        return QImage();
    LanczosReducer reducer(source.width(), source.height(), w, h);
    if (!reducer.isValid())
        return QImage();
    for (int y = 0; y < source.height(); ++y)
        reducer.addRow(source.constScanLine(y));
    return reducer.result();
}

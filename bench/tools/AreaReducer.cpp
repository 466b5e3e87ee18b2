#include "AreaReducer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>

namespace
{

AreaReducer::Axis axisWeights(int n, int m)
{
    AreaReducer::Axis a;
    a.first.resize(size_t(m));
    a.count.resize(size_t(m));
    a.offset.resize(size_t(m));
    a.weight.reserve(size_t(n) + size_t(m));
    // Output i covers [i * n / m, (i + 1) * n / m) in input units; in units of 1/m that is
    // [i * n, (i + 1) * n), so every bound is an exact integer.
    for (int i = 0; i < m; ++i) {
        const qint64 lo = qint64(i) * n, hi = lo + n;
        const int a0 = int(lo / m), a1 = int((hi + m - 1) / m); // inputs [a0, a1)
        a.first[size_t(i)] = a0;
        a.count[size_t(i)] = a1 - a0;
        a.offset[size_t(i)] = int(a.weight.size());
        for (int k = a0; k < a1; ++k) {
            const qint64 s = std::max(lo, qint64(k) * m), e = std::min(hi, qint64(k + 1) * m);
            a.weight.push_back(float(double(e - s) / double(n)));
        }
    }
    return a;
}

// One pixel's four channels in memory order as floats; GCC and Clang keep it in one SIMD
// register. It reads the float row the vertical pass writes, hence may_alias.
typedef float Pixel4 __attribute__((vector_size(16), may_alias));

// Rounds and stores one pixel, ORed with `opaque` (the top byte of a QRgb on either byte order,
// or nothing). The sums stay within 0 .. 255 plus rounding error; the packing saturates anyway.
inline void storePixel(uchar* d, Pixel4 v, quint32 opaque)
{
    quint32 word = 0;
#if defined(__SSE2__)
    const __m128i i = _mm_cvtps_epi32(__m128(v));
    word = quint32(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(i, i), i)));
#else
    for (int c = 0; c < 4; ++c)
        reinterpret_cast<uchar*>(&word)[c] = uchar(std::clamp(v[c] + 0.5f, 0.0f, 255.0f));
#endif
    QRgb pixel;
    std::memcpy(&pixel, &word, 4);
    pixel |= opaque;
    std::memcpy(d, &pixel, 4);
}

} // namespace

AreaReducer::AreaReducer(int sourceWidth, int sourceHeight, int w, int h, bool fourChannels)
    : m_sourceHeight(sourceHeight)
    , m_opaque(fourChannels ? 0u : 0xFF000000u)
{
    if (w < 1 || h < 1 || w > sourceWidth || h > sourceHeight)
        return;
    m_out = QImage(w, h, QImage::Format_RGB32);
    if (m_out.isNull())
        return;
    m_h = axisWeights(sourceWidth, w);
    m_v = axisWeights(sourceHeight, h);
    m_acc.assign(size_t(sourceWidth) * 4, 0.0f);
}

void AreaReducer::addRow(const uchar* __restrict row)
{
    if (m_out.isNull() || m_rowsIn >= m_sourceHeight)
        return;
    const int k = m_rowsIn++;
    const size_t n = m_acc.size();
    float* __restrict a = m_acc.data();
    // A source row overlaps one output row, or two where it straddles their boundary. The
    // vertical pass runs over whole rows with one scalar weight, so the compiler widens
    // sixteen bytes at a time; the horizontal pass runs once per output row.
    while (m_rowOut < m_out.height()) {
        const size_t y = size_t(m_rowOut);
        const int t = k - m_v.first[y];
        const float wv = m_v.weight[size_t(m_v.offset[y] + t)];
        if (t == 0) {
            for (size_t i = 0; i < n; ++i)
                a[i] = wv * float(row[i]);
        } else {
            for (size_t i = 0; i < n; ++i)
                a[i] += wv * float(row[i]);
        }
        if (t + 1 < m_v.count[y])
            return;
        emitRow();
        ++m_rowOut;
        if (m_rowOut >= m_out.height() || m_v.first[size_t(m_rowOut)] != k)
            return;
    }
}

void AreaReducer::emitRow()
{
    const Pixel4* acc = reinterpret_cast<const Pixel4*>(m_acc.data());
    uchar* dst = m_out.scanLine(m_rowOut);
    const int* first = m_h.first.data();
    const int* count = m_h.count.data();
    const float* w = m_h.weight.data();
    const int width = m_out.width();
    for (int x = 0; x < width; ++x) {
        const Pixel4* p = acc + first[x];
        Pixel4 sum = w[0] * p[0];
        for (int t = 1; t < count[x]; ++t)
            sum += w[t] * p[t];
        w += count[x];
        storePixel(dst + 4 * x, sum, m_opaque);
    }
}

QImage areaScaleDown(const QImage& source, int w, int h)
{
    if (source.isNull() || source.format() != QImage::Format_RGB32)
        return QImage();
    AreaReducer reducer(source.width(), source.height(), w, h);
    if (!reducer.isValid())
        return QImage();
    for (int y = 0; y < source.height(); ++y)
        reducer.addRow(source.constScanLine(y));
    return reducer.result();
}

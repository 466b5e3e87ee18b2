#include "platform/FolderScan.h"

namespace
{

// Length of the well-formed UTF-8 sequence at p (1..4), or 0 when the byte there starts none.
// Hand-written because Qt's decoders replace bad bytes silently and do not say where they were.
int utf8SequenceLength(const unsigned char* p, qsizetype left)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    int n = 0;
    unsigned char lo = 0x80, hi = 0xBF; // the allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            lo = 0xA0; // no overlong forms
        if (c == 0xED)
            hi = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            lo = 0x90;
        if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (left < n || p[1] < lo || p[1] > hi)
        return 0;
    for (int i = 2; i < n; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    return n;
}

} // namespace

QString escapedFileName(const QByteArray& bytes)
{
    QString shown;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const int n = utf8SequenceLength(p + i, size - i);
        if (n > 0) {
            shown += QString::fromUtf8(bytes.constData() + i, n);
            i += n;
        } else {
            shown += QStringLiteral("\\x%1").arg(uint(p[i]), 2, 16, QLatin1Char('0'));
            ++i;
        }
    }
    return shown;
}

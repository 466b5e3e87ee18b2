#include "platform/Cp932.h"

#include <cerrno>
#include <iconv.h>

namespace
{

// One conversion through iconv. `replaceInvalid` decides whether a byte sequence iconv
// rejects ends the conversion (encoding) or becomes U+FFFD (decoding).
bool convert(const char* to, const char* from, const QByteArray& in, QByteArray& out, bool replaceInvalid)
{
    out.clear();
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;

    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = static_cast<size_t>(in.size());
    QByteArray buffer(qMax<qsizetype>(64, in.size() * 2 + 16), Qt::Uninitialized);
    bool ok = true;
    while (srcLeft > 0) {
        char* dst = buffer.data();
        size_t dstLeft = static_cast<size_t>(buffer.size());
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer.constData(), buffer.size() - static_cast<qsizetype>(dstLeft));
        if (r != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        if (!replaceInvalid) {
            ok = false;
            break;
        }
        out.append("\xEF\xBF\xBD"); // U+FFFD in UTF-8, the decode target
        if (errno == EILSEQ) {
            ++src;
            --srcLeft;
        } else {
            break; // EINVAL: a lead byte cut off at the end of the input
        }
    }
    iconv_close(cd);
    if (!ok)
        out.clear();
    return ok;
}

} // namespace

namespace Cp932
{

bool encode(const QString& text, QByteArray& out)
{
    // UTF-8 conversion would turn a lone surrogate into a stand-in character; refuse it here.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate()) {
            out.clear();
            return false;
        }
    }
    return convert("CP932", "UTF-8", text.toUtf8(), out, false);
}

QString decode(const QByteArray& bytes)
{
    QByteArray utf8;
    convert("UTF-8", "CP932", bytes, utf8, true);
    return QString::fromUtf8(utf8);
}

qsizetype cutOnCharBoundary(const QByteArray& bytes, qsizetype maxBytes)
{
    if (bytes.size() <= maxBytes)
        return bytes.size();
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int n = charLength(bytes.constData(), bytes.size(), i);
        if (i + n > maxBytes)
            break;
        i += n;
    }
    return i;
}

} // namespace Cp932

#include "platform/Cp932.h"

#include "platform/Cp932ReadBack.h"

#include <QHash>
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

// One character through an open converter; false when it has no form on the other side.
bool convertOne(iconv_t cd, const char* in, size_t inSize, char* out, size_t outCapacity, size_t& outSize)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    char* dst = out;
    size_t dstLeft = outCapacity;
    if (iconv(cd, &src, &inSize, &dst, &dstLeft) == static_cast<size_t>(-1) || inSize != 0)
        return false;
    outSize = outCapacity - dstLeft;
    return true;
}

} // namespace

namespace Cp932
{

// Every BMP character stored and read back once through the converter the files use, so the
// pairs are exactly the ones this program's files produce.
QHash<char16_t, char16_t> changedByReadBack()
{
    QHash<char16_t, char16_t> t;
    const iconv_t enc = iconv_open("CP932", "UTF-16LE");
    const iconv_t dec = iconv_open("UTF-16LE", "CP932");
    const iconv_t failed = reinterpret_cast<iconv_t>(-1);
    if (enc != failed && dec != failed) {
        for (char32_t u = 1; u < 0x10000; ++u) {
            if (u >= 0xD800 && u < 0xE000)
                continue; // surrogates are never stored
            const char utf16[2] = { char(u & 0xFF), char(u >> 8) };
            char stored[8];
            char back[8];
            size_t storedSize = 0;
            size_t backSize = 0;
            if (!convertOne(enc, utf16, 2, stored, sizeof stored, storedSize)
                || !convertOne(dec, stored, storedSize, back, sizeof back, backSize) || backSize != 2)
                continue;
            const char16_t r = char16_t(uchar(back[0]) | (uchar(back[1]) << 8));
            if (r != u)
                t.insert(char16_t(u), r);
        }
    }
    if (enc != failed)
        iconv_close(enc);
    if (dec != failed)
        iconv_close(dec);
    return t;
}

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

} // namespace Cp932

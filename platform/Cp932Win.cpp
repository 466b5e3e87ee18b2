#include "platform/Cp932.h"

#include <QHash>
#include <QSet>
#include <windows.h>

// Windows converts code page 932 itself; the rules are the ones of the iconv side (nothing
// substituted when encoding, U+FFFD for undecodable bytes when decoding).

namespace
{
constexpr UINT kCodePage = 932;

// One character (one UTF-16 unit, or a surrogate pair) as CP932; false when it has no form.
bool encodeUnits(const wchar_t* units, int count, QByteArray& out)
{
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(kCodePage, 0, units, count, nullptr, 0, nullptr, &usedDefault);
    if (size <= 0 || usedDefault) {
        out.clear();
        return false;
    }
    out.resize(size);
    WideCharToMultiByte(kCodePage, 0, units, count, out.data(), size, nullptr, &usedDefault);
    return !usedDefault;
}

// Decodes a run of bytes in which every character is complete and valid.
QString decodeValid(const char* data, int size)
{
    if (size <= 0)
        return QString();
    const int length = MultiByteToWideChar(kCodePage, 0, data, size, nullptr, 0);
    QString text(length, Qt::Uninitialized);
    MultiByteToWideChar(kCodePage, 0, data, size, reinterpret_cast<wchar_t*>(text.data()), length);
    return text;
}

// True when the bytes are one character CP932 knows. Windows maps unknown codes to its default
// character without an error unless asked to refuse them, so each is checked on its own.
bool isValidChar(const char* data, int size)
{
    return MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, data, size, nullptr, 0) > 0;
}

struct LookAlikes {
    QHash<char16_t, char16_t> readBack;
    QSet<char16_t> involved;
};

LookAlikes findLookAlikes()
{
    LookAlikes t;
    for (char32_t u = 1; u < 0x10000; ++u) {
        if (u >= 0xD800 && u < 0xE000)
            continue;
        const wchar_t unit = wchar_t(u);
        QByteArray stored;
        if (!encodeUnits(&unit, 1, stored) || !isValidChar(stored.constData(), int(stored.size())))
            continue;
        const QString back = decodeValid(stored.constData(), int(stored.size()));
        if (back.size() == 1 && back.at(0).unicode() != u) {
            t.readBack.insert(char16_t(u), back.at(0).unicode());
            t.involved << char16_t(u) << back.at(0).unicode();
        }
    }
    return t;
}

const LookAlikes& lookAlikes()
{
    static const LookAlikes table = findLookAlikes();
    return table;
}

} // namespace

namespace Cp932
{

bool encode(const QString& text, QByteArray& out)
{
    out.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    if (text.isEmpty())
        return true;
    return encodeUnits(reinterpret_cast<const wchar_t*>(text.utf16()), int(text.size()), out);
}

QString decode(const QByteArray& bytes)
{
    QString out;
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < size) {
        const int n = charLength(data, size, i);
        const unsigned char b = static_cast<unsigned char>(data[i]);
        const bool cutLead = n == 1 && isLeadByte(b);
        if (cutLead || !isValidChar(data + i, n)) {
            out += decodeValid(data + runStart, int(i - runStart));
            out += QChar(QChar::ReplacementCharacter);
            i += 1;
            runStart = i;
            continue;
        }
        i += n;
    }
    out += decodeValid(data + runStart, int(size - runStart));
    return out;
}

QChar readBack(QChar c)
{
    if (c.unicode() < 0x80)
        return c;
    return QChar(lookAlikes().readBack.value(c.unicode(), c.unicode()));
}

bool hasLookAlike(QChar c)
{
    return lookAlikes().involved.contains(c.unicode());
}

QString foldLookAlikes(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = readBack(c);
    return out;
}

} // namespace Cp932

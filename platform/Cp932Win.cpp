#include "platform/Cp932.h"
#include "platform/Cp932ReadBack.h"

#include <QHash>
#include <windows.h>

// Windows converts code page 932 itself; the rules are the ones of the iconv side (nothing
// substituted when encoding, U+FFFD for undecodable bytes when decoding).

namespace
{
constexpr UINT kCodePage = 932;

// Units as CP932 without Windows' "best fit" stand-ins (é would become e); false when one has no
// form.
bool encodeExact(const wchar_t* units, int count, QByteArray& out)
{
    BOOL usedDefault = FALSE;
    const DWORD flags = WC_NO_BEST_FIT_CHARS;
    const int size = WideCharToMultiByte(kCodePage, flags, units, count, nullptr, 0, nullptr, &usedDefault);
    if (size <= 0 || usedDefault) {
        out.clear();
        return false;
    }
    out.resize(size);
    WideCharToMultiByte(kCodePage, flags, units, count, out.data(), size, nullptr, &usedDefault);
    return !usedDefault;
}

// One character (one unit or a surrogate pair). Besides its own code, a character may take a
// double-byte look-alike's (〜 U+301C is stored as ～'s 0x8160), as the iconv side does; a
// single-byte stand-in would change the text, so it is refused.
bool encodeChar(const wchar_t* units, int count, QByteArray& out)
{
    if (encodeExact(units, count, out))
        return true;
    char buffer[8];
    BOOL usedDefault = FALSE;
    const int size
        = WideCharToMultiByte(kCodePage, 0, units, count, buffer, int(sizeof buffer), nullptr, &usedDefault);
    if (size != 2 || usedDefault || !Cp932::isLeadByte(static_cast<unsigned char>(buffer[0])))
        return false;
    out = QByteArray(buffer, 2);
    return true;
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

} // namespace

namespace Cp932
{

QHash<char16_t, char16_t> changedByReadBack()
{
    QHash<char16_t, char16_t> t;
    for (char32_t u = 1; u < 0x10000; ++u) {
        if (u >= 0xD800 && u < 0xE000)
            continue;
        const wchar_t unit = wchar_t(u);
        QByteArray stored;
        if (!encodeChar(&unit, 1, stored) || !isValidChar(stored.constData(), int(stored.size())))
            continue;
        const QString back = decodeValid(stored.constData(), int(stored.size()));
        if (back.size() == 1 && back.at(0).unicode() != u)
            t.insert(char16_t(u), back.at(0).unicode());
    }
    return t;
}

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
    const auto units = reinterpret_cast<const wchar_t*>(text.utf16());
    if (text.isEmpty() || encodeExact(units, int(text.size()), out))
        return true;
    // Some character needs its look-alike (or has no form at all): one at a time.
    QByteArray one;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int count = text.at(i).isHighSurrogate() ? 2 : 1;
        if (!encodeChar(units + i, count, one)) {
            out.clear();
            return false;
        }
        out += one;
        i += count - 1;
    }
    return true;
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

} // namespace Cp932

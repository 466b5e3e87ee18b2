#pragma once
// Code page 932 (Japanese Shift_JIS as Windows extends it), the encoding of our INI files on
// disk. Inside the program texts are QString; these helpers cross the boundary.
// Thread-safe and stateless.
#include <QByteArray>
#include <QString>

namespace Cp932
{

// Encodes text as CP932. Returns false (and leaves `out` empty) when a character has no CP932
// form; nothing is substituted, so a false never loses data silently.
bool encode(const QString& text, QByteArray& out);

// Decodes CP932 bytes. Bytes that are no CP932 character become U+FFFD; never fails.
QString decode(const QByteArray& bytes);

// True for a byte that starts a double-byte character (0x81-0x9F, 0xE0-0xFC).
inline bool isLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// True for a byte that can end a double-byte character (0x40-0x7E, 0x80-0xFC); "\\", "[" and
// "]" can, "=" cannot.
inline bool isTrailByte(unsigned char b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Length in bytes (1 or 2) of the character starting at data[i] of a buffer of `size` bytes.
// A lead byte without a valid trail byte after it counts as one (invalid) byte, so the byte
// after it is still seen as what it is.
inline int charLength(const char* data, qsizetype size, qsizetype i)
{
    return (isLeadByte(static_cast<unsigned char>(data[i])) && i + 1 < size
               && isTrailByte(static_cast<unsigned char>(data[i + 1])))
        ? 2
        : 1;
}

// The character that comes back when `c` is stored and read again. That is `c` itself except
// for the few characters CP932 stores under a look-alike's code: U+301C WAVE DASH is stored as
// 0x8160, which reads back as U+FF5E FULLWIDTH TILDE (likewise U+2016/U+2225, U+2212/U+FF0D,
// U+00A2/U+FFE0, ...). The pairs are taken from the converter itself, not from a list.
QChar readBack(QChar c);

// True when `c` is one of those characters, or what one of them reads back as.
bool hasLookAlike(QChar c);

// The text with every character replaced by what reads back for it: two names that CP932 cannot
// tell apart give the same folded text.
QString foldLookAlikes(const QString& text);

} // namespace Cp932

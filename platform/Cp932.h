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

// The largest length <= maxBytes that does not cut a double-byte character in two.
qsizetype cutOnCharBoundary(const QByteArray& bytes, qsizetype maxBytes);

} // namespace Cp932

#pragma once
// The private-profile ("INI") store: reads and writes one key of one section of a CP932 text
// file, with the behaviour existing preset files rely on. Hand-written because QSettings
// rewrites the whole file in its own layout and escaping, which would break lines the user
// or an older program wrote; here untouched bytes stay as they were.
// - section and key names match without regard to ASCII letter case (double-byte characters
//   compare exactly); blanks (space, tab) around section names, keys and values are ignored;
//   a value wrapped in one pair of double quotes reads without them;
// - lines starting with ";" are comments; lines without "=" are not keys; lines before the
//   first section belong to no section; an empty section or key name never matches;
// - the first matching section and, inside it, the first matching key count;
// - CRLF, LF-only and CR-only files read alike; scans step over double-byte characters, so a
//   trail byte "\\", "[", "]" or "=" never splits a line.
// - a UTF-8 byte-order mark at the start of the file is skipped (the text is still read as
//   CP932), so the first section is found.
// Writes replace an existing key's value in place (the line keeps the file's key spelling and
// line ending), add a new key after the last key of its section and a new section at the end
// of the file. Every other byte stays as it was. New lines use the file's own line ending;
// a new file gets CRLF. The file is replaced through a temporary file in the same folder, so
// an interrupted write never truncates it.
// Stateless and reentrant; every call reads the file afresh (readValues reads it once for all
// the keys it is given). Never throws, never crashes on
// any file content.
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

namespace IniStore
{

// The value's bytes (CP932, trimmed, outer quotes removed), or false when the file, section
// or key does not exist (a path that is a folder counts as missing).
bool readValue(const QString& path, const QString& section, const QString& key, QByteArray& value);

struct Key {
    QString section;
    QString key;
};

// What readValue would give for each key, in one pass over the file: for a reader of many keys
// (a preset holds ~50), whose file is then read once instead of once per key. An entry is
// empty (null) where readValue would return false.
QList<QByteArray> readValues(const QString& path, const QList<Key>& keys);

// The platform's integer reading of a stored text: leading blanks, an optional sign, decimal
// digits up to the first other character, wrapping modulo 2^32; 0 when no digit starts it.
// isNumber, when given, tells whether a digit starts it (after the blanks and the sign).
uint32_t parseInteger(const QByteArray& text, bool* isNumber = nullptr);

// The same reading without the wrap: the number as written, held at +-kWideLimit when it has
// more digits, so a range check sees 4294967296 as far too large, not as 0.
inline constexpr int64_t kWideLimit = 1'000'000'000'000'000;
int64_t parseWideInteger(const QByteArray& text, bool* isNumber = nullptr);

enum class WriteResult {
    Written,
    Refused, // value or names cannot be stored (line break, no CP932 form, empty name, ...)
    Failed, // the file or its folder cannot be read or written
};

// Writes key=value into the section, creating file, section and key as needed. A refused or
// failed write leaves the file exactly as it was.
WriteResult writeValue(const QString& path, const QString& section, const QString& key, const QString& value);

struct Entry {
    QString section;
    QString key;
    QString value;
};

// Writes every entry, in order, as writeValue would, in one replacement of the file: all of
// them are written, or (refused or failed) the file stays exactly as it was.
WriteResult writeValues(const QString& path, const QList<Entry>& entries);

// True when writeValue would accept the value (it holds no line break and every character
// has a CP932 form).
bool canStoreValue(const QString& value);

} // namespace IniStore

#pragma once
// The program's only access to its INI files (presets, the window position file). Stateless:
// every call names file, section and key afresh and reaches the file on its own. Files are
// CP932 on disk; texts are Unicode here.
#include <QString>

class CPrivateProfile
{
public:
    enum class ReadStatus {
        Read, // the value was read whole
        Missing, // no such file, section or key
        Unreadable, // a text that cannot be read whole; a number that no digit starts
    };

    // The stored number read as the platform does (see IniStore::parseInteger), as a 32-bit
    // signed value; 0 for a missing file, section or key.
    int GetValueLong(const QString& file, const QString& section, const QString& key) const;

    // The stored text, whole; empty for a missing file, section or key, and for a value that
    // cannot be read whole (ReadValueString tells these apart).
    QString GetValueString(const QString& file, const QString& section, const QString& key) const;

    // As GetValueLong, and whether there was a number: Unreadable when the value is there but
    // no digit starts it (`value` is then the platform's reading, 0).
    ReadStatus ReadValueLong(
        const QString& file, const QString& section, const QString& key, int& value) const;

    // As GetValueString, and whether the text could be read whole: Unreadable (with `value`
    // empty) for a value longer than kMaxValueBytes or holding a NUL. A value is never cut: a
    // cut folder path would name another folder, and the next save would store it.
    ReadStatus ReadValueString(
        const QString& file, const QString& section, const QString& key, QString& value) const;

    // Non-zero when the value was written; 0 when it was not (a value with a line break or a
    // character CP932 cannot hold, a folder that does not exist or cannot be written). A
    // failed write leaves the file unchanged.
    short SetValueString(
        const QString& file, const QString& section, const QString& key, const QString& value) const;

    // The longest text value read, in bytes as stored: far beyond any path or name.
    static constexpr int kMaxValueBytes = 32767;
};

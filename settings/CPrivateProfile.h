#pragma once
// The program's only access to its INI files (presets, the window position file). Stateless:
// every call names file, section and key afresh and reaches the file on its own. Files are
// CP932 on disk; texts are Unicode here.
#include <QString>

class CPrivateProfile
{
public:
    // The stored number read as the platform does (see IniStore::parseInteger), as a 32-bit
    // signed value; 0 for a missing file, section or key.
    int GetValueLong(const QString& file, const QString& section, const QString& key) const;

    // The stored text, cut to at most 127 bytes of CP932 on a character boundary; empty for a
    // missing file, section or key.
    QString GetValueString(const QString& file, const QString& section, const QString& key) const;

    // Non-zero when the value was written; 0 when it was not (a value with a line break or a
    // character CP932 cannot hold, a folder that does not exist or cannot be written). A
    // failed write leaves the file unchanged.
    short SetValueString(
        const QString& file, const QString& section, const QString& key, const QString& value) const;

    static constexpr int kMaxValueBytes = 127;
};

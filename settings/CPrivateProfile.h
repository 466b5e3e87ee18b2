#pragma once
// The program's only access to its INI files (presets, the window position file). Every call
// names file, section and key afresh and reaches the file on its own, except for the keys named
// to Preload, which are read from the file once. Files are CP932 on disk; texts are Unicode here.
#include "platform/IniStore.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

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

    // The stored number as written, without the platform's wrap (IniStore::parseWideInteger):
    // what a range check needs, since 4294967296 is far out of any range, not 0.
    ReadStatus ReadValueNumber(
        const QString& file, const QString& section, const QString& key, int64_t& value) const;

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

    // Reads these keys of `file` in one pass; later reads of them answer from that reading. A
    // preset load reads every key of its table: once through the file instead of once per key,
    // which a preset of many megabytes turns from minutes into a moment.
    void Preload(const QString& file, const QList<IniStore::Key>& keys);

    // The longest text value read, in bytes as stored: far beyond any path or name.
    static constexpr int kMaxValueBytes = 32767;

private:
    // The stored bytes, or false for a missing file, section or key.
    bool stored(const QString& file, const QString& section, const QString& key, QByteArray& value) const;

    QString m_preloadedFile;
    QList<IniStore::Key> m_preloadedKeys;
    QList<QByteArray> m_preloadedValues; // null where the key is missing
};

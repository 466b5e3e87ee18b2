/*
 * Reads and writes INI values through IniStore, with one cache per object that Preload fills.
 * Every read goes through stored(), which answers from the cache when both the file and the key
 * were preloaded and otherwise reads the file. The Read* methods parse those bytes into a value
 * and a status, and the Get* methods keep only the value.
 */
#include "settings/CPrivateProfile.h"

#include "platform/Cp932.h"
#include "platform/IniStore.h"

int CPrivateProfile::GetValueLong(const QString& file, const QString& section, const QString& key) const
{
    int value = 0;
    // The status is dropped. ReadValueLong sets value to 0 before reading, so a missing key gives
    // 0 and an unreadable one gives the parser's reading.
    ReadValueLong(file, section, key, value);
    return value;
}

QString CPrivateProfile::GetValueString(const QString& file, const QString& section, const QString& key) const
{
    QString value;
    ReadValueString(file, section, key, value);
    return value;
}

void CPrivateProfile::Preload(const QString& file, const QList<IniStore::Key>& keys)
{
    // A new Preload replaces the previous one whole. Values are matched to keys by position: the
    // i-th value answers the i-th key.
    m_preloadedValues = IniStore::readValues(file, keys);
    m_preloadedKeys = keys;
    m_preloadedFile = file;
}

bool CPrivateProfile::stored(
    const QString& file, const QString& section, const QString& key, QByteArray& value) const
{
    // The cache serves only the exact preloaded file name and exactly matching section and key
    // strings; anything else reads the file.
    if (!m_preloadedFile.isEmpty() && file == m_preloadedFile) {
        for (qsizetype i = 0; i < m_preloadedKeys.size(); ++i) {
            if (m_preloadedKeys[i].section == section && m_preloadedKeys[i].key == key) {
                value = m_preloadedValues[i];
                // A preloaded key that was missing answers false without opening the file again.
                // SetValueString does not update this cache.
                return !value.isNull();
            }
        }
    }
    return IniStore::readValue(file, section, key, value);
}

CPrivateProfile::ReadStatus CPrivateProfile::ReadValueLong(
    const QString& file, const QString& section, const QString& key, int& value) const
{
    value = 0;
    QByteArray stored;
    if (!this->stored(file, section, key, stored))
        return ReadStatus::Missing;
    bool isNumber = false;
    value = static_cast<int>(IniStore::parseInteger(stored, &isNumber));
    return isNumber ? ReadStatus::Read : ReadStatus::Unreadable;
}

CPrivateProfile::ReadStatus CPrivateProfile::ReadValueNumber(
    const QString& file, const QString& section, const QString& key, int64_t& value) const
{
    value = 0;
    QByteArray stored;
    if (!this->stored(file, section, key, stored))
        return ReadStatus::Missing;
    bool isNumber = false;
    value = IniStore::parseWideInteger(stored, &isNumber);
    return isNumber ? ReadStatus::Read : ReadStatus::Unreadable;
}

CPrivateProfile::ReadStatus CPrivateProfile::ReadValueString(
    const QString& file, const QString& section, const QString& key, QString& value) const
{
    value.clear();
    QByteArray stored;
    if (!this->stored(file, section, key, stored))
        return ReadStatus::Missing;
    // A NUL would end the text as a C string: what follows it could not be read.
    if (stored.size() > kMaxValueBytes || stored.contains('\0'))
        return ReadStatus::Unreadable;
    // Only reached for at most kMaxValueBytes bytes with no NUL; a value of 32768 bytes is
    // Unreadable, never truncated.
    value = Cp932::decode(stored);
    return ReadStatus::Read;
}

short CPrivateProfile::SetValueString(
    const QString& file, const QString& section, const QString& key, const QString& value) const
{
    // Any IniStore result other than Written maps to 0.
    return IniStore::writeValue(file, section, key, value) == IniStore::WriteResult::Written ? 1 : 0;
}

#include "settings/CPrivateProfile.h"

#include "platform/Cp932.h"
#include "platform/IniStore.h"

int CPrivateProfile::GetValueLong(const QString& file, const QString& section, const QString& key) const
{
    QByteArray value;
    if (!IniStore::readValue(file, section, key, value))
        return 0;
    return static_cast<int>(IniStore::parseInteger(value));
}

QString CPrivateProfile::GetValueString(const QString& file, const QString& section, const QString& key) const
{
    QByteArray value;
    if (!IniStore::readValue(file, section, key, value))
        return QString();
    // The text ends at its first NUL, as a C string would.
    const qsizetype nul = value.indexOf('\0');
    if (nul >= 0)
        value.truncate(nul);
    value.truncate(Cp932::cutOnCharBoundary(value, kMaxValueBytes));
    return Cp932::decode(value);
}

short CPrivateProfile::SetValueString(
    const QString& file, const QString& section, const QString& key, const QString& value) const
{
    return IniStore::writeValue(file, section, key, value) == IniStore::WriteResult::Written ? 1 : 0;
}

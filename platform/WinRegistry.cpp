/*
 * Reads one string, expandable string or DWORD value through RegGetValueW, sizing the buffer first
 * and returning text as UTF-8.
 */
#include "platform/WinRegistry.h"

#include "platform/PlatformLog.h"

#include <QtEndian>
#include <windows.h>

std::optional<RegistryValue> WinRegistry::readValue(
    quint32 root, const QString& keyName, const QString& valueName)
{
    // The root is used as the predefined key handle just as it stands.
    const HKEY hive = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(root));
    const auto key = reinterpret_cast<const wchar_t*>(keyName.utf16());
    const auto value = reinterpret_cast<const wchar_t*>(valueName.utf16());
    // Environment strings stay unexpanded (RRF_NOEXPAND), as a plain registry read returns them.
    const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_RT_REG_DWORD | RRF_NOEXPAND;
    DWORD type = 0;
    DWORD size = 0;
    // A null buffer asks only for the size; a value whose type is outside flags fails here and
    // counts as absent.
    LSTATUS status = RegGetValueW(hive, key, value, flags, &type, nullptr, &size);
    if (status != ERROR_SUCCESS) {
        qCDebug(lcPlatform) << "registry value" << keyName << valueName << "not read:" << status;
        return std::nullopt;
    }
    QByteArray raw(qsizetype(size), '\0');
    status = RegGetValueW(hive, key, value, flags, &type, raw.data(), &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    // The second read may report fewer bytes than the first, so the buffer is cut to what was
    // written.
    raw.truncate(qsizetype(size));

    RegistryValue v;
    if (type == REG_DWORD) {
        v.type = RegistryType::Dword;
        v.data = raw;
    } else {
        // UTF-16 on disk; the seam speaks UTF-8 with the closing NUL kept.
        v.type = RegistryType::String;
        QString text = QString::fromWCharArray(
            reinterpret_cast<const wchar_t*>(raw.constData()), raw.size() / qsizetype(sizeof(wchar_t)));
        // E.g. "abc" stored as eight bytes gives four characters; cutting at the NUL and appending
        // one yields four UTF-8 bytes.
        const qsizetype nul = text.indexOf(QChar(0));
        if (nul >= 0)
            text.truncate(nul);
        v.data = text.toUtf8();
        v.data.append('\0');
    }
    return v;
}

#include "platform/FileIdentity.h"

#include <windows.h>

namespace
{

FileIdentity identityOf(const QString& path, bool followLinks)
{
    // Backup semantics opens folders too; no access right is asked, so a file held open by
    // another program still answers.
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
    if (!followLinks)
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    const HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), 0,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    if (!ok)
        return {};
    return { quint64(info.dwVolumeSerialNumber),
        (quint64(info.nFileIndexHigh) << 32) | quint64(info.nFileIndexLow), true };
}

} // namespace

FileIdentity fileIdentity(const QString& path)
{
    return identityOf(path, true);
}

FileIdentity entryIdentity(const QString& path)
{
    return identityOf(path, false);
}

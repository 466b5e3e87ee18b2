#include "platform/NativeFile.h"

#include <cerrno>
#include <cwchar>
#include <windows.h>

std::FILE* openNativeFile(const QString& path, const char* mode)
{
    const QString wideMode = QString::fromLatin1(mode);
    return _wfopen(
        reinterpret_cast<const wchar_t*>(path.utf16()), reinterpret_cast<const wchar_t*>(wideMode.utf16()));
}

SourceFileCheck checkSourceFile(const QString& path)
{
    // Windows has no FIFOs in folders; a folder is the one thing that is not a file here.
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.utf16()));
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return { SourceFileCheck::NotOpened, GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT };
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return { SourceFileCheck::Folder, 0 };
    return { SourceFileCheck::RegularFile, 0 };
}

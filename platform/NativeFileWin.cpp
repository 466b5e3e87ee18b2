#include "platform/NativeFile.h"

#include <cerrno>
#include <cwchar>
#include <windows.h>

namespace
{

const wchar_t* wide(const QString& path)
{
    return reinterpret_cast<const wchar_t*>(path.utf16());
}

// ENOENT and EACCES as on Unix (the caller words a missing file itself); any other failure as
// Windows' own code, which qt_error_string turns into the system's text here ("used by another
// process" has no errno).
int openError(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    default:
        return int(error);
    }
}

} // namespace

std::FILE* openNativeFile(const QString& path, const char* mode)
{
    const QString wideMode = QString::fromLatin1(mode);
    return _wfopen(wide(path), reinterpret_cast<const wchar_t*>(wideMode.utf16()));
}

SourceFileCheck checkSourceFile(const QString& path)
{
    // Windows has no FIFOs in folders; a folder is the one thing that is not a file here.
    const DWORD attributes = GetFileAttributesW(wide(path));
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return { SourceFileCheck::NotOpened, openError(GetLastError()) };
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return { SourceFileCheck::Folder, 0 };
    // Opened as the decoders open it: a program holding the file without sharing it (an editor,
    // a copy still running) is the usual reason a listed photo cannot be read here.
    const HANDLE h
        = CreateFileW(wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return { SourceFileCheck::NotOpened, openError(GetLastError()) };
    CloseHandle(h);
    return { SourceFileCheck::RegularFile, 0 };
}

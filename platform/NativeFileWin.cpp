#include "platform/NativeFile.h"

#include <cwchar>

std::FILE* openNativeFile(const QString& path, const char* mode)
{
    const QString wideMode = QString::fromLatin1(mode);
    return _wfopen(
        reinterpret_cast<const wchar_t*>(path.utf16()), reinterpret_cast<const wchar_t*>(wideMode.utf16()));
}

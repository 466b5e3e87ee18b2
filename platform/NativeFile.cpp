#include "platform/NativeFile.h"

#include <QFile>

std::FILE* openNativeFile(const QString& path, const char* mode)
{
    return std::fopen(QFile::encodeName(path).constData(), mode);
}

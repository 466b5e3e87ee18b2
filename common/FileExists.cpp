/*
 * Rejects an empty path, a trailing slash and a dot-led name before it asks the file system.
 */
#include "common/FileExists.h"

#include <QFileInfo>

bool FileExists(const QString& path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return false;
    const QFileInfo info(path);
    if (info.fileName().startsWith(QLatin1Char('.')))
        return false;
    return info.exists() && info.isFile();
}

/*
 * Identifies a path by its device and inode numbers; fileIdentity follows symbolic links to their
 * target, and entryIdentity describes the link itself.
 */
#include "platform/FileIdentity.h"

#include <QFile>
#include <sys/stat.h>

namespace
{

FileIdentity identityOf(const QString& path, bool followLinks)
{
    struct stat st;
    const QByteArray bytes = QFile::encodeName(path);
    // lstat reports a symbolic link itself rather than its target.
    const int rc = followLinks ? ::stat(bytes.constData(), &st) : ::lstat(bytes.constData(), &st);
    if (rc != 0)
        return {};
    return { quint64(st.st_dev), quint64(st.st_ino), true };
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

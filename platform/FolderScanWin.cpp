/*
 * Lists a folder's visible regular files and subfolders with QDirIterator. It skips names
 * beginning with a dot and folders reached through symbolic links or junctions. It marks every
 * entry decodable, since names arrive already as the program's text.
 */
#include "platform/FolderScan.h"
#include "platform/PlatformLog.h"

#include <QDirIterator>
#include <QFileInfo>

bool scanFolder(const QString& folder, QList<FolderEntry>& entries)
{
    entries.clear();
    const QFileInfo dirInfo(folder);
    if (!dirInfo.isDir() || !dirInfo.isReadable()) {
        qCDebug(lcPlatform) << "folder" << folder << "cannot be read";
        return false;
    }
    // Names are UTF-16 on this system, so every name can be opened as it is read.
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        const QFileInfo info = it.fileInfo();
        if (name.startsWith(u'.'))
            continue;
        if (info.isFile()) {
            // A link to a file counts as the file, because isFile follows links.
            entries.append({ name, FolderEntry::Kind::File, true });
        } else if (info.isDir() && !info.isSymLink() && !info.isJunction()) {
            entries.append({ name, FolderEntry::Kind::Folder, true });
        }
    }
    return true;
}

#include "ui/dialogs/FolderOps.h"

#include "ui/dialogs/FolderListBox.h"

#include <QDir>
#include <QFileInfo>

namespace
{
// A NUL would cut the name short on its way to the file system and act on another folder.
bool usable(const QString& path)
{
    return !path.isEmpty() && !path.contains(QChar(0));
}
} // namespace

bool MakeFolder(const QString& path)
{
    return usable(path) && QDir().mkdir(path);
}

bool RemoveFolder(const QString& path)
{
    return usable(path) && QFileInfo(path).isDir() && QDir().rmdir(path);
}

bool RenameFolder(const QString& oldPath, const QString& newPath)
{
    if (!usable(oldPath) || !usable(newPath) || !QFileInfo(oldPath).isDir())
        return false;
    // rename(2) would silently replace an empty folder of that name.
    if (QFileInfo::exists(newPath) || QFileInfo(newPath).isSymLink())
        return false;
    return QDir().rename(oldPath, newPath);
}

int FindFolderIndex(const FolderListBox& list, const QString& path)
{
    for (int i = 0; i < list.listCount(); ++i) {
        if (list.entryPath(i) == path)
            return i;
    }
    return -1;
}

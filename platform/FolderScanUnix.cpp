#include "platform/FolderScan.h"
#include "platform/PlatformLog.h"

#include <QFile>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

bool scanFolder(const QString& folder, QList<FolderEntry>& entries)
{
    entries.clear();
    const QByteArray path = QFile::encodeName(folder);
    DIR* dir = ::opendir(path.constData());
    if (!dir) {
        qCDebug(lcPlatform) << "folder" << folder << "cannot be read";
        return false;
    }
    const int fd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        const char* raw = e->d_name;
        if (raw[0] == '.')
            continue; // hidden, and "." and ".."
        FolderEntry::Kind kind;
        unsigned char type = e->d_type;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            // Some file systems do not say; a link counts as what it points to, but is never
            // entered as a folder.
            struct stat st;
            if (::fstatat(fd, raw, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            const bool link = S_ISLNK(st.st_mode);
            if (link && ::fstatat(fd, raw, &st, 0) != 0)
                continue; // broken link
            if (S_ISREG(st.st_mode))
                type = DT_REG;
            else if (S_ISDIR(st.st_mode) && !link)
                type = DT_DIR;
            else
                continue;
        }
        if (type == DT_REG)
            kind = FolderEntry::Kind::File;
        else if (type == DT_DIR)
            kind = FolderEntry::Kind::Folder;
        else
            continue;
        const QByteArray bytes(raw);
        FolderEntry entry;
        entry.kind = kind;
        entry.name = QFile::decodeName(bytes);
        // A name whose decoded text does not lead back to its bytes could never be opened.
        if (QFile::encodeName(entry.name) != bytes) {
            entry.name = escapedFileName(bytes);
            entry.decodable = false;
        }
        entries.append(std::move(entry));
    }
    ::closedir(dir);
    return true;
}

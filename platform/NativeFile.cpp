/*
 * Opens source files for stdio readers on Unix, refusing anything but a regular file without ever
 * blocking. openRegularFile opens non-blocking and classifies the descriptor with fstat.
 * openNativeFile wraps an accepted descriptor in a FILE, and checkSourceFile only reports the
 * kind.
 */
#include "platform/NativeFile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

SourceFileCheck::Kind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return SourceFileCheck::RegularFile;
    if (S_ISDIR(mode))
        return SourceFileCheck::Folder;
    if (S_ISFIFO(mode))
        return SourceFileCheck::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return SourceFileCheck::Device;
    if (S_ISSOCK(mode))
        return SourceFileCheck::Socket;
    // Symbolic links never reach here, because open and fstat follow them to their target.
    return SourceFileCheck::Other;
}

// O_NONBLOCK lets the open of a FIFO return at once (it would wait for a writer); fstat then
// tells what was opened, and a regular file gets its ordinary blocking reads back.
int openRegularFile(const QString& path, SourceFileCheck& check)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        check = { SourceFileCheck::NotOpened, errno };
        return -1;
    }
    struct stat st = {};
    if (::fstat(fd, &st) != 0) {
        check = { SourceFileCheck::NotOpened, errno };
        ::close(fd);
        return -1;
    }
    check.kind = kindOf(st.st_mode);
    if (check.kind != SourceFileCheck::RegularFile) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

std::FILE* openNativeFile(const QString& path, const char* mode)
{
    // Writing, appending and update modes skip the checks and open the path as named.
    if (mode[0] != 'r' || std::strchr(mode, '+'))
        return std::fopen(QFile::encodeName(path).constData(), mode);
    SourceFileCheck check;
    const int fd = openRegularFile(path, check);
    if (fd < 0) {
        // A failed open keeps its own errno; a folder becomes EISDIR and any other non-regular
        // kind EINVAL.
        if (check.kind != SourceFileCheck::NotOpened)
            errno = check.kind == SourceFileCheck::Folder ? EISDIR : EINVAL;
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, mode);
    // The descriptor is closed here only when fdopen fails; otherwise the FILE owns it and fclose
    // releases it.
    if (!file)
        ::close(fd);
    return file;
}

SourceFileCheck checkSourceFile(const QString& path)
{
    SourceFileCheck check;
    const int fd = openRegularFile(path, check);
    if (fd >= 0)
        ::close(fd);
    return check;
}

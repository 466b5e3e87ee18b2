#include "platform/TemporaryFile.h"

#include "platform/PlatformLog.h"
#include "platform/TemporaryName.h"
#include "platform/WriteFault.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// A file system that has no hard links or no flags for rename says so with one of these.
bool unsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EPERM || error == ENOTSUP || error == EOPNOTSUPP
        || error == EMLINK || error == EXDEV;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

TemporaryFile::~TemporaryFile()
{
    if (m_handle >= 0) {
        if (!m_placed)
            ::unlink(native(m_path).constData());
        ::close(int(m_handle));
    }
}

bool TemporaryFile::create(const QString& folder, const QString& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = QDir(folder).filePath(temporaryName(name));
        // 0666 less the umask, as any new file of the user's gets.
        const int fd
            = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            m_error = errno;
            return false;
        }
        // Held until the file has its name or is gone: a run starting now sees it in flight.
        // Where the file system has no locks, no cleaner can take a lock either and so leaves
        // every temporary there alone.
        int locked;
        do
            locked = ::flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        // Another run's cleaner may have removed it between the open and the lock; then the
        // file has no name left and a new one is made.
        struct stat st = {};
        if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        m_path = path;
        m_handle = fd;
        return true;
    }
    m_error = EEXIST;
    return false;
}

bool TemporaryFile::write(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(int(m_handle), p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_error = n < 0 ? errno : ENOSPC;
            return false;
        }
        p += n;
        left -= n;
    }
    // A network share or a card may report a full disk only here.
    int synced;
    do
        synced = ::fdatasync(int(m_handle));
    while (synced != 0 && errno == EINTR);
    if (synced != 0 && errno != EINVAL && errno != EROFS) {
        m_error = errno;
        return false;
    }
    return true;
}

TemporaryFile::Placed TemporaryFile::placeAs(const QString& path, bool replace)
{
    const QByteArray from = native(m_path), to = native(path);
    if (replace) {
        // A replaced file keeps its permissions, as an editor's save keeps them.
        struct stat old = {};
        if (::lstat(to.constData(), &old) == 0 && S_ISREG(old.st_mode))
            ::fchmod(int(m_handle), old.st_mode & 07777);
        // rename() replaces the entry itself, so a link is replaced, not the file behind it.
        if (::rename(from.constData(), to.constData()) != 0) {
            m_error = errno;
            return Placed::Failed;
        }
        m_placed = true;
        return Placed::Yes;
    }
    // The name is claimed by the same call that gives it: first a rename that refuses a taken
    // name; where the file system lacks that flag, a hard link (which never replaces either);
    // where it lacks hard links too (FAT), an empty file made only if the name is free, which
    // the rename then replaces.
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        m_placed = true;
        return Placed::Yes;
    }
    if (errno == EEXIST)
        return Placed::NameTaken;
    if (errno != EINVAL && errno != ENOSYS) {
        m_error = errno;
        return Placed::Failed;
    }
#endif
    if (::link(from.constData(), to.constData()) == 0) {
        m_placed = true;
        ::unlink(from.constData());
        return Placed::Yes;
    }
    if (errno == EEXIST)
        return Placed::NameTaken;
    if (!unsupported(errno)) {
        m_error = errno;
        return Placed::Failed;
    }
    const int claim = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (claim < 0) {
        if (errno == EEXIST)
            return Placed::NameTaken;
        m_error = errno;
        return Placed::Failed;
    }
    ::close(claim);
    if (::rename(from.constData(), to.constData()) != 0) {
        m_error = errno;
        ::unlink(to.constData());
        return Placed::Failed;
    }
    m_placed = true;
    return Placed::Yes;
}

QString TemporaryFile::errorText() const
{
    WriteFault fault = WriteFault::Other;
    switch (m_error) {
    case ENOSPC:
        fault = WriteFault::NoSpace;
        break;
    case EDQUOT:
        fault = WriteFault::Quota;
        break;
    case EROFS:
        fault = WriteFault::ReadOnly;
        break;
    case EACCES:
    case EPERM:
        fault = WriteFault::Permission;
        break;
    case EFBIG:
        fault = WriteFault::TooLarge;
        break;
    default:
        break;
    }
    return writeFaultText(fault, qt_error_string(m_error));
}

bool TemporaryFile::removeIfStale(const QString& file)
{
    const QByteArray path = native(file);
    struct stat byName = {};
    if (::lstat(path.constData(), &byName) != 0 || !S_ISREG(byName.st_mode))
        return false;
    // Never blocks (not on a FIFO swapped in, not on a lock) and never follows a link.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened = {};
    // The lock is free only when its writer is gone; the name must still be this file.
    const bool removed = ::fstat(fd, &opened) == 0 && sameFile(opened, byName)
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.constData(), &byName) == 0
        && sameFile(opened, byName) && ::unlink(path.constData()) == 0;
    ::close(fd);
    return removed;
}

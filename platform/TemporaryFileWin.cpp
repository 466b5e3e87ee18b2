#include "platform/PlatformLog.h"
#include "platform/TemporaryFile.h"
#include "platform/TemporaryName.h"
#include "platform/WriteFault.h"

#include <QCoreApplication>
#include <QDir>
#include <windows.h>

// The storage quota's error (1295), which mingw-w64's winerror.h lacks.
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif

namespace
{

const wchar_t* wide(const QString& path)
{
    return reinterpret_cast<const wchar_t*>(path.utf16());
}

HANDLE handleOf(long long h)
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(h));
}

} // namespace

TemporaryFile::~TemporaryFile()
{
    if (m_handle >= 0)
        CloseHandle(handleOf(m_handle));
    if (!m_path.isEmpty() && !m_placed)
        DeleteFileW(wide(QDir::toNativeSeparators(m_path)));
}

bool TemporaryFile::create(const QString& folder, const QString& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = QDir(folder).filePath(temporaryName(name));
        // No sharing for writing or deleting: while it is open, a cleaner of another run
        // cannot take it for a leftover.
        const HANDLE h = CreateFileW(wide(QDir::toNativeSeparators(path)), GENERIC_WRITE, FILE_SHARE_READ,
            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            m_error = int(GetLastError());
            if (m_error == ERROR_FILE_EXISTS || m_error == ERROR_ALREADY_EXISTS)
                continue;
            return false;
        }
        m_path = path;
        m_handle = static_cast<long long>(reinterpret_cast<intptr_t>(h));
        return true;
    }
    return false;
}

bool TemporaryFile::write(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const DWORD chunk = DWORD(qMin<qint64>(left, 1 << 30));
        DWORD done = 0;
        if (!WriteFile(handleOf(m_handle), p, chunk, &done, nullptr) || done == 0) {
            m_error = int(GetLastError());
            return false;
        }
        p += done;
        left -= done;
    }
    if (!FlushFileBuffers(handleOf(m_handle))) {
        m_error = int(GetLastError());
        return false;
    }
    return true;
}

TemporaryFile::Placed TemporaryFile::placeAs(const QString& path, bool replace)
{
    // The handle is closed for the move; a cleaner could take the file in that moment, and
    // the move then fails as a file not found rather than placing a wrong one.
    CloseHandle(handleOf(m_handle));
    m_handle = -1;
    // Without MOVEFILE_REPLACE_EXISTING the move fails on a taken name: claim and write in one.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (MoveFileExW(wide(QDir::toNativeSeparators(m_path)), wide(QDir::toNativeSeparators(path)), flags)) {
        m_placed = true;
        return Placed::Yes;
    }
    m_error = int(GetLastError());
    if (!replace && (m_error == ERROR_ALREADY_EXISTS || m_error == ERROR_FILE_EXISTS))
        return Placed::NameTaken;
    return Placed::Failed;
}

QString TemporaryFile::errorText() const
{
    WriteFault fault = WriteFault::Other;
    switch (m_error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        fault = WriteFault::NoSpace;
        break;
    case ERROR_DISK_QUOTA_EXCEEDED:
        fault = WriteFault::Quota;
        break;
    case ERROR_WRITE_PROTECT:
        fault = WriteFault::ReadOnly;
        break;
    case ERROR_ACCESS_DENIED:
        fault = WriteFault::Permission;
        break;
    default:
        break;
    }
    return writeFaultText(fault, qt_error_string(m_error));
}

bool TemporaryFile::removeIfStale(const QString& file)
{
    const QString path = QDir::toNativeSeparators(file);
    // Opened without sharing, so a writer holding it makes this fail; a link is opened as
    // itself and left alone.
    const HANDLE h = CreateFileW(wide(path), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info = {};
    bool plain = GetFileInformationByHandle(h, &info)
        && !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY));
    if (plain) {
        FILE_DISPOSITION_INFO dispose = { TRUE };
        plain = SetFileInformationByHandle(h, FileDispositionInfo, &dispose, sizeof dispose);
    }
    CloseHandle(h);
    return plain;
}

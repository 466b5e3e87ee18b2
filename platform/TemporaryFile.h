#pragma once
// One system's side of writeFileAtomically: a new temporary file beside its target, locked
// while it exists so no other run takes it for a leftover, then put in place under the
// target's name in one step. Each system has its own TemporaryFile*.cpp. Not thread-safe per
// object; any number of objects may work at once.
#include <QByteArray>
#include <QString>

class TemporaryFile
{
public:
    enum class Placed { Yes, NameTaken, Failed };

    TemporaryFile() = default;
    ~TemporaryFile(); // removes the file unless it was placed
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Creates the file in folder, named for a file called name (TemporaryName.h).
    bool create(const QString& folder, const QString& name);
    // Writes all of bytes and flushes them to the disk.
    bool write(const QByteArray& bytes);
    // Gives the file the name path (in the same folder): replacing whatever has that name, or
    // only when nothing has it.
    Placed placeAs(const QString& path, bool replace);

    // The system's reason for the last failure, in words for the user.
    QString errorText() const;

    // Removes file, one of this program's temporaries by its name, when no writer holds it, it
    // is a regular file and not a link (see removeStaleTemporaries in AtomicFileWriter.h).
    static bool removeIfStale(const QString& file);

private:
    QString m_path;
    long long m_handle = -1; // a file descriptor, or a Windows HANDLE
    bool m_placed = false;
    int m_error = 0; // errno, or GetLastError()
};

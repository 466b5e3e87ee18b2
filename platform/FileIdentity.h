#pragma once
// Which file a path names, for the rule that an output never replaces a source: two paths are
// the same file when the system says so (another spelling, a link, another case on a
// case-insensitive disk), whatever their text.
#include <QHashFunctions>
#include <QString>
#include <QtGlobal>

struct FileIdentity {
    quint64 device = 0; // volume (Windows: its serial number)
    quint64 index = 0; // inode (Windows: the file index)
    bool valid = false;

    bool operator==(const FileIdentity& o) const
    {
        return valid && o.valid && device == o.device && index == o.index;
    }
    bool operator!=(const FileIdentity& o) const { return !(*this == o); }
};

inline size_t qHash(const FileIdentity& id, size_t seed = 0)
{
    return ::qHash(id.index, seed) ^ ::qHash(id.device, seed + 1);
}

// The file the path leads to (links followed); invalid when nothing is there.
FileIdentity fileIdentity(const QString& path);
// The directory entry itself: a link is the link, not what it points to.
FileIdentity entryIdentity(const QString& path);

// Whether names in folder are told apart by case: false on a case-sensitive disk. Found by
// asking for the folder with one letter of its path in the other case; a path without letters
// takes the system's usual answer.
bool namesIgnoreCase(const QString& folder);

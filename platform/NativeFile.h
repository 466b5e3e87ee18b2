#pragma once
// Opens a file for C libraries that read through stdio. The name is the program's text: on
// Windows it goes to the wide-character call, since a narrow name passes through the ANSI code
// page and loses every character outside it.
#include <QString>
#include <cstdio>

// For reading ("r..."), only a regular file opens, and the open itself never waits: a FIFO, a
// device or a socket put where a photo was fails at once (errno EINVAL) instead of blocking.
std::FILE* openNativeFile(const QString& path, const char* mode);

// What a source is when it is opened for reading, looked at without waiting on it.
struct SourceFileCheck {
    enum Kind { RegularFile, NotOpened, Folder, Fifo, Device, Socket, Other } kind = NotOpened;
    int error = 0; // the errno of a failed open (NotOpened)
};
SourceFileCheck checkSourceFile(const QString& path);

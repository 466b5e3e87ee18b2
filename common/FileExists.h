#pragma once
#include <QString>

// True only when path names an existing normal file: not a folder, not hidden (a name that
// starts with "."). False on any error, an empty path included.
bool FileExists(const QString& path);

#pragma once
// The directory search behind the source list, the frame list and FileExists.
#include <QString>
#include <QStringList>

// pattern: a folder, "/" and a wildcard name ("*.jpg"; "*" and "?" are the only wildcards,
// every other character stands for itself). A doubled separator counts as one. Sets names to
// the matching names, without folder, in the file system's order (nothing sorts them). Only
// normal files are listed: no folders, no hidden names (starting with "."), no devices, pipes
// or sockets; a symbolic link counts as what it points to. Letters match in either case.
// false, with names empty, when the folder is missing or cannot be read.
bool searchFiles(const QString& pattern, QStringList& names);

// Sets names to the subfolders of folder, without folder, in name order (ignoring case first,
// then by code point): no hidden names, no symbolic links (a link to a folder is never
// entered, so a tree walk cannot loop). false, with names empty, when folder cannot be read.
bool searchFolders(const QString& folder, QStringList& names);

// The wildcard match used above, exposed for its tests.
bool wildcardMatch(const QString& wildcard, const QString& name);

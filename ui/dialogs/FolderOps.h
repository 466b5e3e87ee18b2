#pragma once
// The folder dialog's file-system commands. Each takes full paths and answers with the file
// system's verdict; nothing throws and nothing is reported here.
#include <QString>

class FolderListBox;

bool MakeFolder(const QString& path);
// Only an empty folder can be removed.
bool RemoveFolder(const QString& path);
// Renames or moves oldPath to newPath; an existing newPath is never replaced.
bool RenameFolder(const QString& oldPath, const QString& newPath);
// The position (0..count-1) of the first subfolder whose full path equals path exactly
// (case-sensitive); -1 when there is none.
int FindFolderIndex(const FolderListBox& list, const QString& path);

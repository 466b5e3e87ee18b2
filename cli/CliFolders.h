#pragma once
// The folders of a command-line run, checked before anything is listed or converted: a script
// learns of a missing folder from one message and exit status 2, not from a run that converts
// nothing or fails on every file.
#include <QString>

// false with a message naming the folder when the source or the target folder is
// not an existing folder. The target folder is never made.
bool checkRunFolders(const QString& sourceFolder, const QString& targetFolder, QString& error);

#pragma once
// Lists the files of one wildcard pattern into a collection; the main window uses it for the
// frame bitmaps of the Frame folder.
#include "engine/colFileList.h"

#include <QString>

class CGetFileList
{
public:
    // Appends one entry per name the directory search returns for strDirectory (folder + "/"
    // + wildcard), without clearing Files first, and returns Files().Count() afterwards. A
    // failed search keeps the entries already there.
    int GetFiles(const QString& strDirectory);

    colFileList& Files() { return m_files; }
    const colFileList& Files() const { return m_files; }

private:
    colFileList m_files;
};

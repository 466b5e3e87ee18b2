/*
 * Fills the list from one directory search: each returned name is stored as FullPath, with its
 * GetFileTitle as FileName.
 */
#include "engine/CGetFileList.h"

#include "common/FileTitle.h"
#include "platform/DirectorySearch.h"

int CGetFileList::GetFiles(const QString& strDirectory)
{
    QStringList names;
    if (searchFiles(strDirectory, names)) {
        for (const QString& name : names) {
            clsFileList& entry = m_files.Add();
            entry.FullPath = name;
            entry.FileName = GetFileTitle(name);
        }
    }
    return m_files.Count();
}

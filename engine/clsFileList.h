#pragma once
// One entry of the frame list.
#include <QString>

class clsFileList
{
public:
    QString FullPath; // the name as the directory search returned it (extension, no folder)
    QString FileName; // its title (GetFileTitle)
};

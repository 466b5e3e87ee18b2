#include "engine/SourceFileList.h"

#include "platform/DirectorySearch.h"

int SourceFileList::AppendFileList(bool clearFirst, const QString& pattern)
{
    if (clearFirst)
        m_names.clear();
    QStringList found;
    if (!searchFiles(pattern, found))
        return 0;
    m_names += found;
    return int(found.size());
}

QString SourceFileList::at(int position1Based) const
{
    if (position1Based < 1 || position1Based > count())
        return QString();
    return m_names.at(position1Based - 1);
}

SourceFileList SourceFileList::buildForFolder(const QString& folder)
{
    SourceFileList list;
    list.AppendFileList(true, folder + QStringLiteral("/*.jpg"));
    list.AppendFileList(false, folder + QStringLiteral("/*.jpeg"));
    list.AppendFileList(false, folder + QStringLiteral("/*.bmp"));
    return list;
}

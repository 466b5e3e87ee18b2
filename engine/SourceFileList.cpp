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

QStringList SourceFileList::patterns(bool modernSources)
{
    QStringList p { QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.bmp") };
    if (modernSources)
        p << QStringLiteral("*.heic") << QStringLiteral("*.heif") << QStringLiteral("*.avif")
          << QStringLiteral("*.webp") << QStringLiteral("*.png") << QStringLiteral("*.tif")
          << QStringLiteral("*.tiff");
    return p;
}

SourceFileList SourceFileList::buildForFolder(const QString& folder, bool modernSources)
{
    SourceFileList list;
    for (const QString& pattern : patterns(modernSources))
        list.AppendFileList(false, folder + QLatin1Char('/') + pattern);
    return list;
}

#include "engine/SourceFileList.h"

#include "platform/DirectorySearch.h"

#include <QDir>
#include <QFileInfo>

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

namespace
{

void walk(const QString& folder, const QString& prefix, const QStringList& patterns, const QString& skip,
    QStringList& names, QStringList* unreadable)
{
    QStringList subfolders;
    if (!searchFolders(folder, subfolders)) {
        if (unreadable && !prefix.isEmpty())
            unreadable->append(folder);
        return;
    }
    QStringList found;
    for (const QString& pattern : patterns) {
        if (!searchFiles(folder + QLatin1Char('/') + pattern, found))
            continue;
        for (const QString& name : found)
            names.append(prefix + name);
    }
    for (const QString& sub : subfolders) {
        const QString path = folder + QLatin1Char('/') + sub;
        if (!skip.isEmpty() && QFileInfo(path).canonicalFilePath() == skip)
            continue;
        walk(path, prefix + sub + QLatin1Char('/'), patterns, skip, names, unreadable);
    }
}

} // namespace

SourceFileList SourceFileList::buildForTree(
    const QString& folder, bool modernSources, const QString& skipFolder, QStringList* unreadable)
{
    SourceFileList list;
    QString root = folder;
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    // Compared as the file system resolves it, so "out", "./out" and a link to it are one folder.
    const QString skip = skipFolder.isEmpty() ? QString() : QFileInfo(skipFolder).canonicalFilePath();
    walk(root, QString(), patterns(modernSources), skip, list.m_names, unreadable);
    return list;
}

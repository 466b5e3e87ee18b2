#include "platform/DirectorySearch.h"

#include "platform/PlatformLog.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>

namespace
{

bool sameLetter(QChar a, QChar b)
{
    if (a == b)
        return true;
    // Most names are ASCII; folding those by hand keeps a tree's listing cheap.
    if (a.unicode() < 0x80 && b.unicode() < 0x80)
        return (a.unicode() | 0x20) == (b.unicode() | 0x20) && (a.unicode() | 0x20) >= u'a'
            && (a.unicode() | 0x20) <= u'z';
    return a.toCaseFolded() == b.toCaseFolded();
}

} // namespace

bool wildcardMatch(const QString& wildcard, const QString& name)
{
    // Hand-written rather than QRegularExpression::wildcardToRegularExpression: Qt's glob reads
    // "[...]" as a character class, while a directory search pattern takes "[" literally (names
    // like "IMG[1].jpg"). Greedy match with backtracking to the last "*": linear in practice.
    int w = 0, n = 0;
    int starW = -1, starN = 0;
    while (n < name.size()) {
        if (w < wildcard.size() && wildcard.at(w) == u'*') {
            starW = w++;
            starN = n;
        } else if (w < wildcard.size()
            && (wildcard.at(w) == u'?' || sameLetter(wildcard.at(w), name.at(n)))) {
            ++w;
            ++n;
        } else if (starW >= 0) {
            w = starW + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (w < wildcard.size() && wildcard.at(w) == u'*')
        ++w;
    return w == wildcard.size();
}

bool searchFiles(const QString& pattern, QStringList& names)
{
    names.clear();
    const int slash = pattern.lastIndexOf(u'/');
    const QString wildcard = pattern.mid(slash + 1);
    QString folder = slash < 0 ? QStringLiteral(".") : pattern.left(slash);
    folder = slash == 0 ? QStringLiteral("/") : QDir::cleanPath(folder); // folds "//" into one

    const QFileInfo dirInfo(folder);
    if (!dirInfo.isDir() || !dirInfo.isReadable() || !QDir(folder).isReadable()) {
        qCDebug(lcPlatform) << "search of" << pattern << "found no readable folder";
        return false;
    }
    if (wildcard.isEmpty())
        return true;

    // Without QDir::Hidden and QDir::System, dot names, broken links, devices, pipes and
    // sockets stay out; QDir::Files keeps links to files and drops links to folders.
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (name.startsWith(u'.') || !it.fileInfo().isFile())
            continue;
        if (wildcardMatch(wildcard, name))
            names.append(name);
    }
    return true;
}

bool searchFolders(const QString& folder, QStringList& names)
{
    names.clear();
    const QDir dir(folder);
    const QFileInfo dirInfo(folder);
    if (!dirInfo.isDir() || !dirInfo.isReadable() || !dir.isReadable()) {
        qCDebug(lcPlatform) << "folder" << folder << "cannot be read";
        return false;
    }
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (!name.startsWith(u'.') && !it.fileInfo().isSymLink())
            names.append(name);
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return true;
}

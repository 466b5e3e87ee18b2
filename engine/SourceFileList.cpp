/*
 * Builds the batch run's list of source names from a search pattern, from one folder, or from a
 * folder tree. Each folder is read once by listFolder. It puts the matching files into one group
 * per pattern, in pattern order, sorts each group in NTFS order, and keeps names with undecodable
 * bytes apart. buildForFolder keeps one folder's result. TreeWalk recurses depth first, writing
 * straight into the list being built: names get their relative path as a prefix, and the walk
 * collects unlisted entries and subfolders that could not be read.
 */
#include "engine/SourceFileList.h"

#include "common/NameOrder.h"
#include "platform/DirectorySearch.h"
#include "platform/FileIdentity.h"
#include "platform/FolderScan.h"

#include <QDir>
#include <algorithm>

int SourceFileList::AppendFileList(bool clearFirst, const QString& pattern)
{
    // The list is cleared before the search runs, so with clearFirst a failed search returns 0 and
    // leaves the list empty.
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
    // Position 0, a negative position or count() + 1 all give an empty string, and on an empty
    // list every position does.
    if (position1Based < 1 || position1Based > count())
        return QString();
    return m_names.at(position1Based - 1);
}

QStringList SourceFileList::patterns(bool modernSources)
{
    // The order of this list is the order of the groups in every built list, so *.jpg files always
    // come before *.jpeg and *.bmp files.
    QStringList p { QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.bmp") };
    if (modernSources)
        p << QStringLiteral("*.heic") << QStringLiteral("*.heif") << QStringLiteral("*.avif")
          << QStringLiteral("*.webp") << QStringLiteral("*.png") << QStringLiteral("*.tif")
          << QStringLiteral("*.tiff")
          << QStringLiteral("*.jxl")
          // Camera RAW
          << QStringLiteral("*.dng") << QStringLiteral("*.cr2") << QStringLiteral("*.cr3")
          << QStringLiteral("*.nef") << QStringLiteral("*.arw") << QStringLiteral("*.raf")
          << QStringLiteral("*.orf") << QStringLiteral("*.rw2") << QStringLiteral("*.pef")
          << QStringLiteral("*.srw");
    return p;
}

namespace
{

void sortNtfs(QStringList& names)
{
    // nameLessNtfs is the only ordering used, so one folder's names sort the same on every system.
    std::sort(names.begin(), names.end(), nameLessNtfs);
}

// One folder read once: its files in pattern groups, each group in NTFS order, and its
// subfolders in NTFS order.
struct FolderListing {
    QStringList files;
    QStringList folders;
    QStringList undecodableFiles;
    QStringList undecodableFolders;
};

bool listFolder(const QString& folder, const QStringList& patterns, FolderListing& out)
{
    QList<FolderEntry> entries;
    // When the scan fails, out is left untouched and the caller decides what an unreadable folder
    // means.
    if (!scanFolder(folder, entries))
        return false;
    // Both lists are indexed by pattern position, so the files can be joined in pattern order
    // after the scan.
    QList<QStringList> groups(patterns.size());
    QList<QStringList> undecodable(patterns.size());
    for (const FolderEntry& e : entries) {
        if (e.kind == FolderEntry::Kind::Folder) {
            (e.decodable ? out.folders : out.undecodableFolders).append(e.name);
            continue;
        }
        // A name is tested against every pattern. A name that matches two patterns lands in both
        // groups, and a name that matches none is dropped.
        for (qsizetype p = 0; p < patterns.size(); ++p)
            if (wildcardMatch(patterns.at(p), e.name))
                (e.decodable ? groups : undecodable)[p].append(e.name);
    }
    // Joining the groups here means a folder holding b.jpg, a.bmp and a.jpg lists a.jpg, b.jpg,
    // a.bmp.
    for (qsizetype p = 0; p < patterns.size(); ++p) {
        sortNtfs(groups[p]);
        out.files += groups.at(p);
        sortNtfs(undecodable[p]);
        out.undecodableFiles += undecodable.at(p);
    }
    sortNtfs(out.folders);
    sortNtfs(out.undecodableFolders);
    return true;
}

QString withoutTrailingSeparators(const QString& folder)
{
    QString root = folder;
    // The size() > 1 guard keeps a lone "/" as the root instead of emptying it, while "a/b//"
    // becomes "a/b". Only '/' is stripped.
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root;
}

} // namespace

// An unreadable folder gives an empty list with no unlisted entries. Undecodable subfolders are
// not recorded here; only undecodable files are.
SourceFileList SourceFileList::buildForFolder(const QString& folder, bool modernSources)
{
    SourceFileList list;
    FolderListing listing;
    if (!listFolder(withoutTrailingSeparators(folder), patterns(modernSources), listing))
        return list;
    list.m_names = listing.files;
    for (const QString& name : listing.undecodableFiles)
        list.m_unlisted.append({ name, false });
    return list;
}

namespace
{

// names and unlisted refer to the SourceFileList being built, so the walk appends directly to the
// result. unreadable may be null.
struct TreeWalk {
    QStringList patterns;
    FileIdentity skip;
    QStringList& names;
    QList<UnlistedEntry>& unlisted;
    QStringList* unreadable;

    void walk(const QString& folder, const QString& prefix)
    {
        FolderListing listing;
        if (!listFolder(folder, patterns, listing)) {
            // The empty prefix marks the starting folder, so only subfolders are reported as
            // unreadable. An unreadable root just yields an empty list.
            if (unreadable && !prefix.isEmpty())
                unreadable->append(folder);
            return;
        }
        // Within one folder the order is its own files, then its unlisted files and folders, then
        // each readable subfolder in turn, which makes the order depth first.
        for (const QString& name : listing.files)
            names.append(prefix + name);
        for (const QString& name : listing.undecodableFiles)
            unlisted.append({ prefix + name, false });
        for (const QString& name : listing.undecodableFolders)
            unlisted.append({ prefix + name, true });
        for (const QString& sub : listing.folders) {
            const QString path = folder + QLatin1Char('/') + sub;
            // skip is invalid when no skipFolder was given, and then no subfolder is skipped.
            if (skip.valid && fileIdentity(path) == skip)
                continue;
            // The prefix grows level by level, from "" to "2024/" to "2024/06/", so a name like
            // "2024/06/a.jpg" is relative to the root.
            walk(path, prefix + sub + QLatin1Char('/'));
        }
    }
};

} // namespace

SourceFileList SourceFileList::buildForTree(
    const QString& folder, bool modernSources, const QString& skipFolder, QStringList* unreadable)
{
    SourceFileList list;
    // Compared as the file system knows it, so "out", "./out" and a link to it are one folder.
    const FileIdentity skip = skipFolder.isEmpty() ? FileIdentity() : fileIdentity(skipFolder);
    // The walk holds references into list, which lives until after walk() returns.
    TreeWalk tree { patterns(modernSources), skip, list.m_names, list.m_unlisted, unreadable };
    tree.walk(withoutTrailingSeparators(folder), QString());
    return list;
}

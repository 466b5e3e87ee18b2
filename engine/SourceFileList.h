#pragma once
// The source list of a batch run: names (without folder) of the files to convert, in the
// order the directory search gave them. The run owns one; positions count from 1.
#include <QString>
#include <QStringList>

class SourceFileList
{
public:
    // Appends every name the search returns for pattern (folder + "/" + wildcard); empties the
    // list first when clearFirst. Returns how many names were appended; 0 when the search
    // fails, keeping what the list held.
    int AppendFileList(bool clearFirst, const QString& pattern);

    int count() const { return int(m_names.size()); }
    // The name at position 1..count(); empty outside that range.
    QString at(int position1Based) const;
    void clear() { m_names.clear(); }
    void append(const QString& name) { m_names.append(name); }

    // The list of one run: the folder's *.jpg, then *.jpeg, then *.bmp files, and with
    // modernSources then *.heic, *.heif, *.avif, *.webp, *.png, *.tif, *.tiff. The folder is
    // joined with "/" as typed; a trailing separator is harmless.
    static SourceFileList buildForFolder(const QString& folder, bool modernSources = false);

    // With subfolders: the folder's own list as above, then each subfolder's in name order, depth
    // first, as names relative to folder ("2024/06/a.jpg"). Hidden folders, links to folders and
    // skipFolder (the target, when it sits inside the source) are not entered. A subfolder that
    // cannot be read is added once to *unreadable (as a path) and left out.
    static SourceFileList buildForTree(const QString& folder, bool modernSources, const QString& skipFolder,
        QStringList* unreadable = nullptr);

    // The wildcards of that list, in order ("*.jpg", ...).
    static QStringList patterns(bool modernSources);

private:
    QStringList m_names;
};

#pragma once
// The source list of a batch run: names (without folder) of the files to convert. Within each
// pattern's group a folder's names come in NTFS order (common/NameOrder.h) on every system.
// The run owns one; positions count from 1.
#include <QList>
#include <QString>
#include <QStringList>

// An entry of the source folder that matches the list's patterns but cannot be converted
// because its name is no text the system can open it by (bytes that are no UTF-8).
struct UnlistedEntry {
    QString shownName; // relative to the source folder, undecodable bytes as "\xNN"
    bool folder = false; // a subfolder of a tree run, which then is not entered
};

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
    // Entries left out because of their names, in list order; each counts as a failed file.
    const QList<UnlistedEntry>& unlisted() const { return m_unlisted; }

    // The list of one run: the folder's *.jpg, then *.jpeg, then *.bmp files, and with
    // modernSources then *.heic, *.heif, *.avif, *.webp, *.png, *.tif, *.tiff, *.jxl and the camera RAWs
    // (*.dng, *.cr2, *.cr3, *.nef, *.arw, *.raf, *.orf, *.rw2, *.pef, *.srw), each group in
    // NTFS order. The folder is read once; a trailing separator is harmless.
    static SourceFileList buildForFolder(const QString& folder, bool modernSources = false);

    // With subfolders: the folder's own list as above, then each subfolder's in NTFS order, depth
    // first, as names relative to folder ("2024/06/a.jpg"). Hidden folders, links to folders and
    // skipFolder (the target, when it sits inside the source; the same folder by any path) are
    // not entered. A subfolder that cannot be read is added once to *unreadable (as a path) and
    // left out.
    static SourceFileList buildForTree(const QString& folder, bool modernSources, const QString& skipFolder,
        QStringList* unreadable = nullptr);

    // The wildcards of that list, in order ("*.jpg", ...).
    static QStringList patterns(bool modernSources);

private:
    QStringList m_names;
    QList<UnlistedEntry> m_unlisted;
};

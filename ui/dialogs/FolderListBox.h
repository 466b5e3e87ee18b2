#pragma once
// The folder list of the folder dialog: the open folder with its ancestors up to the root,
// then its direct subfolders. Positions: -1 the open folder, -2 its parent, ...; 0 to
// listCount() - 1 the subfolders. A click highlights an entry, a double click (or Enter)
// opens it. Hidden folders (a name starting with ".") are not listed.
#include <QListWidget>
#include <QStringList>

class FolderListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit FolderListBox(QWidget* parent = nullptr);

    QString path() const { return m_path; }
    // Opens an existing folder; false (and nothing changes) when it cannot be opened.
    bool setPath(const QString& path);
    // Reads the open folder's subfolders again; the open folder becomes highlighted.
    bool refresh();

    int listCount() const { return m_subfolders.size(); }
    int listIndex() const;
    void setListIndex(int position);
    // Full path of the entry at a position; empty when there is none.
    QString entryPath(int position) const;

signals:
    void pathChanged(const QString& path);

private:
    bool rebuild(const QString& folder);
    int rowOf(int position) const;
    int listIndexOfRow(int row) const;

    QString m_path;
    QStringList m_ancestors; // root first, the open folder last
    QStringList m_subfolders; // full paths
};

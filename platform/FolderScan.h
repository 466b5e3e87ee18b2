#pragma once
// One pass over a folder for the source lists: every entry read once, so a tree of many
// folders costs one directory read per folder whatever the number of name patterns.
#include <QByteArray>
#include <QList>
#include <QString>

struct FolderEntry {
    enum class Kind { File, Folder };
    // The name as the program's text. When the system's bytes are no UTF-8 (a card written in
    // Shift-JIS), the name cannot be opened through a QString: it is then shown with each
    // undecodable byte as "\xNN" and decodable is false.
    QString name;
    Kind kind = Kind::File;
    bool decodable = true;
};

// Sets entries to the folder's normal files (a link to a file counts as the file) and real
// subfolders (no links to folders, so a tree walk cannot loop), in the file system's order.
// Hidden names (starting with "."), devices, pipes, sockets and broken links are left out.
// false, with entries empty, when folder cannot be read.
bool scanFolder(const QString& folder, QList<FolderEntry>& entries);

// A name's bytes as text: UTF-8 sequences as they are, every other byte as "\xNN" (lower-case
// hex), so a name no decoder can read is still told apart from its neighbours.
QString escapedFileName(const QByteArray& bytes);

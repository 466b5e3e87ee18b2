#pragma once
// The title of a file name or path: the name after the last "/" or "\", cut before its first
// "." ("my.photo.jpg" -> "my", ".hidden" -> ""). Output names and the frame list use it.
#include <QString>

inline QString GetFileTitle(const QString& path)
{
    const int slash = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QString name = path.mid(slash + 1);
    const int dot = name.indexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

#include "platform/LookAlikeFolder.h"

#include "platform/Cp932.h"

#include <QDir>
#include <QFileInfo>

namespace
{

bool hasLookAlike(const QString& text)
{
    for (const QChar c : text) {
        if (Cp932::hasLookAlike(c))
            return true;
    }
    return false;
}

// The one entry of `folder` that is a folder and folds like `name`; empty for none or several.
QString matchingEntry(const QString& folder, const QString& name)
{
    const QString wanted = Cp932::foldLookAlikes(name);
    const QStringList entries
        = QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
              .entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QString found;
    for (const QString& entry : entries) {
        if (entry.size() != name.size() || Cp932::foldLookAlikes(entry) != wanted)
            continue;
        if (!found.isEmpty())
            return QString(); // two folders fit: guessing could pick the wrong one
        found = entry;
    }
    return found;
}

} // namespace

namespace LookAlikeFolder
{

QString resolve(const QString& path)
{
    if (path.isEmpty() || QFileInfo(path).isDir() || !hasLookAlike(path))
        return path;
    // A Windows path may use either separator (presets hold backslashes there).
    const QString slashed = QDir::fromNativeSeparators(path);
    QStringList parts = slashed.split(QLatin1Char('/'));
    QString sofar; // the parts resolved so far, joined as in `path`
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString parent = i == 0 ? QString() : (sofar.isEmpty() ? QStringLiteral("/") : sofar);
        if (parent.endsWith(QLatin1Char(':')))
            parent += QLatin1Char('/'); // "C:" alone would be the drive's current folder
        QString& part = parts[i];
        const QString candidate = i == 0 ? part : sofar + QLatin1Char('/') + part;
        if (!part.isEmpty() && !QFileInfo::exists(candidate)) {
            if (!hasLookAlike(part))
                return path;
            const QString entry = matchingEntry(parent, part);
            if (entry.isEmpty())
                return path;
            part = entry;
        }
        sofar = i == 0 ? part : sofar + QLatin1Char('/') + part;
    }
    if (!QFileInfo(sofar).isDir())
        return path;
    // Only characters changed, one for one: they go back into the path as it was spelt.
    if (sofar.size() != path.size())
        return sofar;
    QString out = path;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (sofar.at(i) != slashed.at(i))
            out[i] = sofar.at(i);
    }
    return out;
}

} // namespace LookAlikeFolder

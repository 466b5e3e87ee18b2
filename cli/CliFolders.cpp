#include "cli/CliFolders.h"

#include <QDir>
#include <QFileInfo>

namespace
{

bool checkFolder(const QString& folder, const QString& role, QString& error)
{
    const QFileInfo info(folder);
    const QString shown = QDir::toNativeSeparators(folder);
    if (!info.exists()) {
        error = QStringLiteral("%1がありません: %2").arg(role, shown);
        return false;
    }
    if (!info.isDir()) {
        error = QStringLiteral("%1ではありません (ﾌｧｲﾙです): %2").arg(role, shown);
        return false;
    }
    return true;
}

} // namespace

bool checkRunFolders(const QString& sourceFolder, const QString& targetFolder, QString& error)
{
    return checkFolder(sourceFolder, QStringLiteral("変換元ﾌｫﾙﾀﾞ"), error)
        && checkFolder(targetFolder, QStringLiteral("出力先ﾌｫﾙﾀﾞ"), error);
}

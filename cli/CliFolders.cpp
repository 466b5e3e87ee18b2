#include "cli/CliFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{

// missing and notFolder are the whole sentences for one folder's role, so that a translation
// can word each one on its own.
bool checkFolder(const QString& folder, const QString& missing, const QString& notFolder, QString& error)
{
    const QFileInfo info(folder);
    const QString shown = QDir::toNativeSeparators(folder);
    if (!info.exists()) {
        error = missing.arg(shown);
        return false;
    }
    if (!info.isDir()) {
        error = notFolder.arg(shown);
        return false;
    }
    return true;
}

} // namespace

bool checkRunFolders(const QString& sourceFolder, const QString& targetFolder, QString& error)
{
    return checkFolder(sourceFolder, QCoreApplication::translate("CliFolders", "変換元ﾌｫﾙﾀﾞがありません: %1"),
               QCoreApplication::translate("CliFolders", "変換元ﾌｫﾙﾀﾞではありません (ﾌｧｲﾙです): %1"), error)
        && checkFolder(targetFolder, QCoreApplication::translate("CliFolders", "出力先ﾌｫﾙﾀﾞがありません: %1"),
            QCoreApplication::translate("CliFolders", "出力先ﾌｫﾙﾀﾞではありません (ﾌｧｲﾙです): %1"), error);
}

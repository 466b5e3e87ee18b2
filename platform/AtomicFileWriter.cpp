#include "platform/AtomicFileWriter.h"

#include "platform/PlatformLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace
{

bool fail(QString* why, const QString& reason, const QString& path)
{
    qCDebug(lcPlatform) << "write of" << path << "failed:" << reason;
    if (why)
        *why = reason;
    return false;
}

} // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* why)
{
    if (path.isEmpty())
        return fail(why, QCoreApplication::translate("AtomicFileWriter", "ﾌｧｲﾙ名がありません"), path);
    const QFileInfo target(path);
    if (target.isDir())
        return fail(why,
            QCoreApplication::translate("AtomicFileWriter", "同じ名前のﾌｫﾙﾀﾞがあります: %1")
                .arg(QDir::toNativeSeparators(path)),
            path);
    // The usual cause of a failed open, named as the user knows it rather than as an error
    // of the temporary file.
    if (!target.absoluteDir().exists())
        return fail(why,
            QCoreApplication::translate("AtomicFileWriter", "ﾌｫﾙﾀﾞがありません: %1")
                .arg(QDir::toNativeSeparators(target.absolutePath())),
            path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(why,
            QCoreApplication::translate("AtomicFileWriter", "ﾌｧｲﾙを作れません (%1)").arg(file.errorString()),
            path);
    // Qt 6.4's commit() misses a failure of the final flush of buffered bytes (a full disk)
    // and would rename the cut temporary file over the target: flush and check first.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.cancelWriting();
        file.commit(); // removes the temporary file
        return fail(why,
            QCoreApplication::translate("AtomicFileWriter", "書き込みの途中で失敗しました (%1)").arg(error),
            path);
    }
    if (!file.commit())
        return fail(why,
            QCoreApplication::translate("AtomicFileWriter", "ﾌｧｲﾙを置き換えられません (%1)")
                .arg(file.errorString()),
            path);
    return true;
}

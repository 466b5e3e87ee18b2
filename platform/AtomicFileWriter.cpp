/*
 * Writes bytes to a temporary file beside the target and only gives it the final name, through
 * TemporaryFile::placeAs, once the write has completed. write handles the empty name, link
 * following, a directory already in the way and a missing folder. It then tries the path and, if
 * it is taken and a nextName callback exists, the names that callback returns. writeFileAtomically
 * also stores the outcome in target.report. removeStaleTemporaries deletes leftover temporaries in
 * a folder.
 */
#include "platform/AtomicFileWriter.h"

#include "platform/PlatformLog.h"
#include "platform/TemporaryFile.h"
#include "platform/TemporaryName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{

// Logs the failure, fills why if given, and returns a default WrittenFile.
WrittenFile fail(QString* why, const QString& reason, const QString& path)
{
    qCDebug(lcPlatform) << "write of" << path << "failed:" << reason;
    if (why)
        *why = reason;
    return {};
}

// QT_TRANSLATE_NOOP only marks headlines for extraction, so the translation happens here at run
// time before the system reason is inserted.
QString withSystemReason(const char* headline, const TemporaryFile& file)
{
    return QCoreApplication::translate("AtomicFileWriter", headline).arg(file.errorText());
}

} // namespace

bool nameInUse(const QString& path)
{
    const QFileInfo info(path);
    // isSymLink also catches a dangling link, for which exists() is false.
    return info.exists() || info.isSymLink();
}

namespace
{

WrittenFile write(const FileTarget& target, const QByteArray& bytes, QString* why)
{
    QString path = target.path;
    if (path.isEmpty())
        return fail(why, QCoreApplication::translate("AtomicFileWriter", "ﾌｧｲﾙ名がありません"), path);
    // A link is resolved only when its target exists, so a dangling link is written over at the
    // link's own path.
    if (target.followLink) {
        const QFileInfo link(path);
        if (link.isSymLink() && link.exists())
            path = link.canonicalFilePath();
    }
    const QFileInfo info(path);
    // A real directory with Keep and no nextName reports NameTaken without writing, and Replace
    // fails. Keep with nextName goes on to the naming loop.
    if (info.isDir() && !info.isSymLink()) {
        if (target.inUse == NameInUse::Keep && !target.nextName)
            return { WrittenFile::NameTaken, path };
        if (target.inUse == NameInUse::Replace)
            return fail(why,
                QCoreApplication::translate("AtomicFileWriter", "同じ名前のﾌｫﾙﾀﾞがあります: %1")
                    .arg(QDir::toNativeSeparators(path)),
                path);
    }
    // The usual cause of a failed create, named as the user knows it rather than as an error
    // of the temporary file.
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        return fail(why,
            QCoreApplication::translate("AtomicFileWriter", "ﾌｫﾙﾀﾞがありません: %1")
                .arg(QDir::toNativeSeparators(folder)),
            path);
    TemporaryFile file;
    if (!file.create(folder, info.fileName()))
        return fail(why,
            withSystemReason(QT_TRANSLATE_NOOP("AtomicFileWriter", "ﾌｧｲﾙを作れません (%1)"), file), path);
    if (!file.write(bytes))
        return fail(why,
            withSystemReason(
                QT_TRANSLATE_NOOP("AtomicFileWriter", "書き込みの途中で失敗しました (%1)"), file),
            path);
    const bool replace = target.inUse == NameInUse::Replace;
    // taken 0 tries path itself. Each NameTaken with a nextName callback asks for nextName(1),
    // nextName(2) and so on.
    for (int taken = 0;; ++taken) {
        const QString name = taken == 0 ? path : target.nextName(taken);
        switch (file.placeAs(name, replace)) {
        case TemporaryFile::Placed::Yes:
            return { WrittenFile::Written, name };
        case TemporaryFile::Placed::NameTaken:
            // Without nextName, a taken name is reported as NameTaken, not as a failure, and why
            // is left unset.
            if (!target.nextName)
                return { WrittenFile::NameTaken, name };
            break;
        case TemporaryFile::Placed::Failed:
            return fail(why,
                replace ? withSystemReason(
                    QT_TRANSLATE_NOOP("AtomicFileWriter", "ﾌｧｲﾙを置き換えられません (%1)"), file)
                        : withSystemReason(
                            QT_TRANSLATE_NOOP("AtomicFileWriter", "ﾌｧｲﾙ名を付けられません (%1)"), file),
                name);
        }
    }
}

} // namespace

WrittenFile writeFileAtomically(const FileTarget& target, const QByteArray& bytes, QString* why)
{
    const WrittenFile written = write(target, bytes, why);
    // The report is filled on every outcome, failures included.
    if (target.report)
        *target.report = written;
    return written;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* why)
{
    // Follows links, and counts as success only an actual Written outcome.
    FileTarget target(path);
    target.followLink = true;
    return writeFileAtomically(target, bytes, why).outcome == WrittenFile::Written;
}

int removeStaleTemporaries(const QString& folder)
{
    const QDir dir(folder);
    int removed = 0;
    // Hidden and System are included so that temporaries hidden by their name are listed. Only
    // files actually removed are counted.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (isTemporaryName(name) && TemporaryFile::removeIfStale(dir.filePath(name))) {
            ++removed;
            qCDebug(lcPlatform) << "removed a stale temporary file" << dir.filePath(name);
        }
    }
    return removed;
}

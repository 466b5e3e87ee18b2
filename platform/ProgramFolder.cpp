/*
 * Decides once per process which folder holds the program's presets and data, and lets tests
 * override that choice. chooseProgramFolder prefers a writable executable folder that holds the
 * default preset. Otherwise, when installed data exists, it fills a per-user folder with whatever
 * of that data the user's folder lacks. If that fails, it falls back to the read-only installed
 * data and reports a problem for the user. programFolder caches the choice and its problem in
 * globals under one mutex, which the base-name override also uses.
 */
#include "platform/ProgramFolder.h"

#include "platform/AtomicFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

namespace
{
// Guards every global below; it is not recursive, so nothing here calls a locking function while
// holding it.
QMutex g_lock;
QString g_folder;
QString g_problem;
bool g_chosen = false;
QString g_base;

// An empty folder is refused outright, so an unset place never turns into a check for the preset
// at the file system root.
bool holdsDefaultPreset(const QString& folder)
{
    return !folder.isEmpty() && QFileInfo(folder + u'/' + defaultPresetName()).isFile();
}

// Makes every folder and copies every file of from/ that to/ lacks; what the user changed or
// added stays as it is. A failure names what could not be made.
bool copyMissing(const QString& from, const QString& to, QString& failed)
{
    const QDir source(from);
    QDirIterator it(
        from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        // E.g. from /usr/share/mivora and entry /usr/share/mivora/Frame/a.png give to/Frame/a.png.
        const QString target = to + u'/' + source.relativeFilePath(entry);
        bool ok = true;
        if (it.fileInfo().isDir()) {
            ok = QDir().mkpath(target);
        } else if (!QFileInfo::exists(target)) {
            QFile in(entry);
            ok = QDir().mkpath(QFileInfo(target).absolutePath()) && in.open(QIODevice::ReadOnly)
                && writeFileAtomically(target, in.readAll());
            // Another instance starting at the same moment may have made it first.
            ok = ok || QFileInfo(target).isFile();
        }
        // The first failure stops the copy; files already copied stay, and a later start copies
        // only what is still missing.
        if (!ok) {
            failed = QDir::toNativeSeparators(target);
            return false;
        }
    }
    return true;
}

QString userFolderProblem(const QString& folder, const QString& reason)
{
    return QCoreApplication::translate("ProgramFolder",
        "ﾕｰｻﾞｰのﾌﾟﾛｸﾞﾗﾑﾌｫﾙﾀﾞ %1 を使えません: %2\n"
        "付属の標準設定で起動します。プリセットや画面の位置は保存できません。")
        .arg(QDir::toNativeSeparators(folder), reason);
}

} // namespace

QString defaultPresetName()
{
    return QStringLiteral("標準設定.pro");
}

ProgramFolderPlaces systemProgramFolderPlaces()
{
    ProgramFolderPlaces places;
    places.executableFolder = QDir::cleanPath(QCoreApplication::applicationDirPath());
    // E.g. an executable in /usr/bin gives /usr/share/mivora.
    places.installedData = QDir::cleanPath(places.executableFolder + QStringLiteral("/../share/mivora"));
    // Qt follows XDG_DATA_HOME and falls back to ~/.local/share.
    places.userData = QDir::cleanPath(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/mivora"));
    return places;
}

ProgramFolderChoice chooseProgramFolder(const ProgramFolderPlaces& places)
{
    ProgramFolderChoice choice;
    choice.folder = places.executableFolder;
    // A portable copy needs both: the preset marks the folder as a program folder, and writability
    // lets it save.
    if (holdsDefaultPreset(places.executableFolder) && QFileInfo(places.executableFolder).isWritable())
        return choice;
    // Without installed data there is nothing to make a user's folder from: a read-only
    // portable copy runs from where it is, as it always did.
    if (!holdsDefaultPreset(places.installedData))
        return choice;

    const QString user = places.userData;
    const QFileInfo info(user);
    QString reason;
    QString failed;
    // The checks run in order and only the first failing one sets reason; an empty reason means
    // the user's folder is ready.
    if (info.exists() && !info.isDir())
        reason = QCoreApplication::translate("ProgramFolder", "同じ名前のﾌｧｲﾙがあります。");
    else if (!QDir().mkpath(user))
        reason = QCoreApplication::translate("ProgramFolder", "ﾌｫﾙﾀﾞを作れません。");
    else if (!QFileInfo(user).isWritable())
        reason = QCoreApplication::translate("ProgramFolder", "ﾌｫﾙﾀﾞに書き込めません。");
    else if (!copyMissing(places.installedData, user, failed))
        reason = QCoreApplication::translate("ProgramFolder", "%1 を作れません。").arg(failed);

    if (reason.isEmpty()) {
        choice.folder = user;
    } else {
        choice.folder = places.installedData;
        choice.problem = userFolderProblem(user, reason);
    }
    return choice;
}

QString programFolder()
{
    QMutexLocker l(&g_lock);
    if (!g_chosen) {
        const ProgramFolderChoice choice = chooseProgramFolder(systemProgramFolderPlaces());
        g_folder = choice.folder;
        g_problem = choice.problem;
        g_chosen = true;
    }
    return g_folder;
}

QString programFolderProblem()
{
    // Forces the choice first, outside the lock, because programFolder takes the same
    // non-recursive mutex.
    programFolder();
    QMutexLocker l(&g_lock);
    return g_problem;
}

void setProgramFolder(const QString& folder)
{
    QMutexLocker l(&g_lock);
    // E.g. "/tmp/p/" is stored as "/tmp/p"; an empty folder clears the choice so the next
    // programFolder call chooses again, and the problem is cleared either way.
    g_chosen = !folder.isEmpty();
    g_folder = g_chosen ? QDir::cleanPath(folder) : QString();
    g_problem.clear();
}

QString programBaseName()
{
    QMutexLocker l(&g_lock);
    if (!g_base.isEmpty())
        return g_base;
    // completeBaseName drops only the last suffix, e.g. mivora.exe gives mivora.
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void setProgramBaseName(const QString& name)
{
    QMutexLocker l(&g_lock);
    g_base = name;
}

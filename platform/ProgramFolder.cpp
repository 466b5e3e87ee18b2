#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace {
QMutex g_lock;
QString g_folder;
QString g_base;
}

QString programFolder()
{
    QMutexLocker l(&g_lock);
    if (!g_folder.isEmpty())
        return g_folder;
    return QDir::cleanPath(QCoreApplication::applicationDirPath());
}

void setProgramFolder(const QString& folder)
{
    QMutexLocker l(&g_lock);
    g_folder = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

QString programBaseName()
{
    QMutexLocker l(&g_lock);
    if (!g_base.isEmpty())
        return g_base;
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void setProgramBaseName(const QString& name)
{
    QMutexLocker l(&g_lock);
    g_base = name;
}

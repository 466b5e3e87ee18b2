/*
 * Decides whether case is ignored by flipping the last cased letter of the folder's absolute path
 * and asking whether the result names the same file.
 */
#include "platform/FileIdentity.h"

#include <QDir>

bool namesIgnoreCase(const QString& folder)
{
    const FileIdentity id = fileIdentity(folder);
    QString probe = QDir::cleanPath(QDir(folder).absolutePath());
    for (qsizetype i = probe.size() - 1; i >= 0; --i) {
        const QChar c = probe.at(i);
        const QChar other = c.isUpper() ? c.toLower() : c.toUpper();
        if (other == c)
            continue;
        probe[i] = other;
        return id.valid && fileIdentity(probe) == id;
    }
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    // With no letter to flip, the platform's usual answer is returned.
    return true;
#else
    return false;
#endif
}

/*
 * Keeps one failure message per thread in Qt's thread storage and builds the wordings that several
 * detectors share. setFailureReason replaces the thread's text, addFailureContext puts a caller's
 * context in front of it, failureReason reads it and clearFailureReason empties it; the last two
 * check for storage first, so a thread that never failed gets none. The other functions format
 * size limits, memory and open failures, and library messages. sourceFileReason turns a check of
 * the source path into a message, empty for a regular file.
 */
#include "FailureReason.h"

#include "platform/NativeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QThreadStorage>
#include <cerrno>

namespace
{
// Qt's thread storage rather than thread_local: with MinGW's thread runtime a thread_local
// holding an object with a destructor can crash as a worker thread ends.
QThreadStorage<QString> t_store;

// localData() makes an empty string for this thread on first use, so the setters always have
// somewhere to write.
QString& reasonOfThisThread()
{
    return t_store.localData();
}
} // namespace

void setFailureReason(const QString& reason)
{
    reasonOfThisThread() = reason;
}

void addFailureContext(const QString& context)
{
    QString& reason = reasonOfThisThread();
    // Each call prepends, so the outermost caller ends up leftmost: "bad header", then "decode",
    // then "a.jpg" gives "a.jpg: decode: bad header".
    reason = reason.isEmpty() ? context : context + QStringLiteral(": ") + reason;
}

QString failureReason()
{
    // Checked first so that reading on a thread that never set a reason allocates nothing.
    return t_store.hasLocalData() ? t_store.localData() : QString();
}

void clearFailureReason()
{
    if (t_store.hasLocalData())
        t_store.localData().clear();
}

QString byteLimitText(qint64 bytes)
{
    constexpr qint64 kGiB = qint64(1) << 30;
    // GiB only for an exact multiple: 1073741824 gives "1 GiB", 1610612736 gives "1536 MiB".
    if (bytes >= kGiB && bytes % kGiB == 0)
        return QStringLiteral("%1 GiB").arg(bytes / kGiB);
    // The shift truncates, so a limit under one MiB reads "0 MiB".
    return QStringLiteral("%1 MiB").arg(bytes >> 20);
}

QString overLimitReason(int w, int h, qint64 maxBytes)
{
    return QCoreApplication::translate("FailureReason", "大きすぎます: %1×%2 画素は上限の %3 を超えます")
        .arg(w)
        .arg(h)
        .arg(byteLimitText(maxBytes));
}

QString outOfMemoryReason(int w, int h)
{
    return QCoreApplication::translate("FailureReason", "ﾒﾓﾘが足りません (%1×%2 画素)").arg(w).arg(h);
}

QString openFailureReason(int errnoValue)
{
    if (errnoValue == ENOENT)
        return QCoreApplication::translate("FailureReason", "ﾌｧｲﾙがありません");
    return QCoreApplication::translate("FailureReason", "ﾌｧｲﾙを開けません (%1)")
        .arg(qt_error_string(errnoValue));
}

QString libraryMessage(const char* text, const char* fallback)
{
    // A null text counts as empty; simplified() folds newlines and runs of spaces, so "bad\n
    // box\n" becomes "bad box".
    const QString words = QString::fromUtf8(text ? text : "").simplified();
    return words.isEmpty() ? QString::fromUtf8(fallback) : words;
}

QString openFailureReason(const QFileDevice& file)
{
    // Missing only when its folder is there: a path through a file is another fault.
    const QFileInfo info(file.fileName());
    // A path whose folder is also missing, or that exists but failed to open, gets Qt's own error
    // text instead.
    if (!info.exists() && info.absoluteDir().exists())
        return openFailureReason(ENOENT);
    return QCoreApplication::translate("FailureReason", "ﾌｧｲﾙを開けません (%1)").arg(file.errorString());
}

QString sourceFileReason(const QString& path)
{
    const SourceFileCheck check = checkSourceFile(path);
    QString kind;
    // Regular files, failed opens and folders return at once; the other kinds only pick a word for
    // the shared "not a regular file" sentence.
    switch (check.kind) {
    case SourceFileCheck::RegularFile:
        return QString();
    case SourceFileCheck::NotOpened:
        return openFailureReason(check.error);
    case SourceFileCheck::Folder:
        return openFailureReason(EISDIR);
    case SourceFileCheck::Fifo:
        kind = QCoreApplication::translate("FailureReason", "名前付きﾊﾟｲﾌﾟ (FIFO)");
        break;
    case SourceFileCheck::Device:
        kind = QCoreApplication::translate("FailureReason", "ﾃﾞﾊﾞｲｽ");
        break;
    case SourceFileCheck::Socket:
        kind = QCoreApplication::translate("FailureReason", "ｿｹｯﾄ");
        break;
    case SourceFileCheck::Other:
        kind = QCoreApplication::translate("FailureReason", "特殊なﾌｧｲﾙ");
        break;
    }
    return QCoreApplication::translate("FailureReason", "通常のﾌｧｲﾙではありません (%1)").arg(kind);
}

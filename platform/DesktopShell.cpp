/*
 * Carries out shell requests on a freedesktop desktop. Addresses, documents and folders go to
 * QDesktopServices, the print verb hands a file to lp, and programs start detached through
 * startProgram with their parameters split into an argument list. Each outcome is one of four
 * result codes in ShellResult::code, plus the process id when a program starts. With the extended
 * flag, $NAME and ${NAME} are expanded in the file and start folder first, and a bare name naming
 * no file is looked up on PATH. isRunning reads /proc to tell whether a started process is still
 * there.
 */
#include "platform/DesktopShell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace
{
// The result codes stored in ShellResult::code.
constexpr int kAccepted = 42;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kNoAssociation = 31;

// A text with a scheme of two letters or more ("https:", "mailto:") is an address; anything
// else is a local path.
bool isAddress(const QString& text)
{
    // The scheme needs two characters or more, so "C:/x" does not match and is treated as a path.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(text).hasMatch();
}

ShellResult startProgram(const QString& program, const QString& parameters, const QString& startIn)
{
    ShellResult r;
    const QFileInfo fi(program);
    QString exe = program;
    // A name without "/" is looked up on PATH ("gimp" becomes its full path); a path with one must
    // exist as given ("./run.sh").
    if (!program.contains(QLatin1Char('/'))) {
        exe = QStandardPaths::findExecutable(program);
        if (exe.isEmpty()) {
            r.code = kFileNotFound;
            return r;
        }
    } else if (!fi.exists()) {
        r.code = kFileNotFound;
        return r;
    }
    // An empty start folder leaves the working folder inherited; a non-empty one must be an
    // existing folder, else path not found.
    if (!startIn.isEmpty() && !QFileInfo(startIn).isDir()) {
        r.code = kPathNotFound;
        return r;
    }
    qint64 pid = 0;
    // splitCommand breaks the parameters at spaces, honouring quotes, so no shell ever reads them;
    // a start that fails reports no association.
    if (!QProcess::startDetached(exe, QProcess::splitCommand(parameters), startIn, &pid)) {
        r.code = kNoAssociation;
        return r;
    }
    r.code = kAccepted;
    r.processId = pid;
    return r;
}
} // namespace

// Only real programs are started: on a mounted FAT or NTFS volume every file carries the
// executable bit, and a help page must still open in the browser there.
bool DesktopShell::isProgram(const QFileInfo& fi)
{
    if (!fi.isFile() || !fi.isExecutable())
        return false;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fi);
    for (const char* name : { "application/x-executable", "application/x-pie-executable",
             "application/x-sharedlib", "application/x-shellscript" }) {
        if (type.inherits(QLatin1String(name)))
            return true;
    }
    return false;
}

QString DesktopShell::expandEnvironment(const QString& text)
{
    // Group 1 catches ${NAME} and group 2 $NAME; a "$" not followed by a letter or "_" stays as it
    // is. With HOME=/home/a, "$HOME/x" gives "/home/a/x", while "$HOMEx" reads the name HOMEx.
    static const QRegularExpression var(
        QStringLiteral("\\$\\{([A-Za-z_][A-Za-z0-9_]*)\\}|\\$([A-Za-z_][A-Za-z0-9_]*)"));
    QString out;
    qsizetype last = 0;
    auto it = var.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        const QString name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        out += qEnvironmentVariable(name.toLocal8Bit().constData());
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

ShellResult DesktopShell::execute(const ShellRequest& request)
{
    QString file = request.extended ? expandEnvironment(request.file) : request.file;
    const QString startIn = request.extended ? expandEnvironment(request.startIn) : request.startIn;
    ShellResult r;
    // An empty name or one holding a NUL cannot be a path, so both give file not found.
    if (file.isEmpty() || file.contains(QChar(0))) {
        r.code = kFileNotFound;
        return r;
    }

    // Addresses are tried before the file system, so "https:..." is never looked up as a file.
    if (isAddress(file)) {
        r.code = QDesktopServices::openUrl(QUrl(file)) ? kAccepted : kNoAssociation;
        return r;
    }

    const QFileInfo fi(file);
    if (!fi.exists()) {
        // A bare program name may still be found on PATH.
        if (request.verb == ShellVerb::Open && request.extended && !file.contains(QLatin1Char('/')))
            return startProgram(file, request.parameters, startIn);
        // "/tmp/none.txt" in an existing folder gives file not found; "/nodir/a.txt" gives path
        // not found.
        r.code = fi.dir().exists() ? kFileNotFound : kPathNotFound;
        return r;
    }
    // Printing passes only the absolute file path to lp; parameters and start folder are not used,
    // and a folder cannot be printed.
    if (request.verb == ShellVerb::Print) {
        if (fi.isDir()) {
            r.code = kNoAssociation;
            return r;
        }
        const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
        if (lp.isEmpty()) {
            r.code = kNoAssociation;
            return r;
        }
        qint64 pid = 0;
        r.code = QProcess::startDetached(lp, { fi.absoluteFilePath() }, QString(), &pid) ? kAccepted
                                                                                         : kNoAssociation;
        return r;
    }
    // Executables are started; every other file and folder goes to its default handler.
    if (request.extended && DesktopShell::isProgram(fi))
        return startProgram(fi.absoluteFilePath(), request.parameters, startIn);
    // Folders, documents, and programs in a request that is not extended all open with their
    // default handler.
    r.code
        = QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath())) ? kAccepted : kNoAssociation;
    return r;
}

bool DesktopShell::isRunning(qint64 processId, bool* ok)
{
    // ok is false only for a non-positive id; a process whose /proc entry is gone gives ok true
    // and a false result.
    if (ok)
        *ok = processId > 0;
    if (processId <= 0)
        return false;
    // A detached process is not our child; /proc tells whether it is still there.
    QFile status(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = status.readAll();
    // The state follows the last ")", because the command name inside parentheses may itself hold
    // ")" or spaces: in "12 (a) b) S ..." it is "S". State Z, a zombie, counts as not running.
    const int close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() && line.at(close + 2) != 'Z';
}

/*
 * Each public method builds a ShellRequest for one verb and sends it through simpleCall or
 * extendedCall, which pass it to the injected PlatformShell and map the outcome to the return
 * value. Only LaunchDocument and LaunchProgram take the extended path, which alone keeps the
 * result code and process id that StillExecuting later queries. Every call clears both first.
 */
#include "ui/dialogs/CShellExecute.h"

#include "platform/PlatformShell.h"
#include "ui/UiServices.h"

namespace
{
constexpr int kAccepted = -1;
constexpr int kHidden = 0;

// Only verb, file and show style are set here; the launch methods add the start folder and
// parameters themselves.
ShellRequest request(ShellVerb verb, const QString& file, int showStyle)
{
    ShellRequest r;
    r.verb = verb;
    r.file = file;
    r.showStyle = showStyle;
    return r;
}
} // namespace

CShellExecute::CShellExecute(const AppContext& ctx)
    : m_ctx(ctx)
{
}

// The text reads e.g. "Error: 91. No shell is available." under the method's name as title;
// without UI services the failure is not shown.
void CShellExecute::reportFailure(QWidget* owner, const char* method, int number, const QString& text) const
{
    if (m_ctx.ui)
        m_ctx.ui->messageBox(owner, QStringLiteral("Error: %1. %2").arg(number).arg(text),
            QString::fromLatin1(method), MsgIcon::None, MsgButtons::Ok);
}

int CShellExecute::simpleCall(QWidget* owner, const char* method, const ShellRequest& req)
{
    // Cleared before anything can fail, so a failed or simple call leaves StillExecuting false.
    m_resultCode = 0;
    m_processId = 0;
    if (!m_ctx.shell) {
        reportFailure(owner, method, 91, QStringLiteral("No shell is available."));
        return 0;
    }
    const ShellResult r = m_ctx.shell->execute(req);
    if (r.errorNumber != 0) {
        reportFailure(owner, method, r.errorNumber, r.errorText);
        return 0;
    }
    // A shell code of 42 returns -1; a code of 2 is returned as 2.
    return r.code > 32 ? kAccepted : r.code;
}

int CShellExecute::extendedCall(QWidget* owner, const char* method, const ShellRequest& base)
{
    m_resultCode = 0;
    m_processId = 0;
    if (!m_ctx.shell) {
        reportFailure(owner, method, 91, QStringLiteral("No shell is available."));
        return 0;
    }
    ShellRequest req = base;
    // Marks the request extended, the only kind whose code and process id are kept below.
    req.extended = true;
    const ShellResult r = m_ctx.shell->execute(req);
    if (r.errorNumber != 0) {
        reportFailure(owner, method, r.errorNumber, r.errorText);
        return 0;
    }
    m_resultCode = r.code;
    m_processId = r.processId;
    return r.code > 32 ? kAccepted : r.code;
}

int CShellExecute::LaunchDocument(
    QWidget* owner, const QString& document, const QString& startIn, int showStyle)
{
    ShellRequest r = request(ShellVerb::Open, document, showStyle);
    r.startIn = startIn;
    return extendedCall(owner, "LaunchDocument", r);
}

int CShellExecute::LaunchProgram(
    QWidget* owner, const QString& program, const QString& parameters, const QString& startIn, int showStyle)
{
    ShellRequest r = request(ShellVerb::Open, program, showStyle);
    r.parameters = parameters;
    r.startIn = startIn;
    return extendedCall(owner, "LaunchProgram", r);
}

int CShellExecute::LaunchFolder(QWidget* owner, const QString& folder, int showStyle)
{
    return simpleCall(owner, "LaunchFolder", request(ShellVerb::Open, folder, showStyle));
}

int CShellExecute::Explore(QWidget* owner, const QString& folder, int showStyle)
{
    return simpleCall(owner, "Explore", request(ShellVerb::Explore, folder, showStyle));
}

int CShellExecute::LaunchURL(QWidget* owner, const QString& url, int showStyle)
{
    return simpleCall(owner, "LaunchURL", request(ShellVerb::Default, url, showStyle));
}

int CShellExecute::LaunchEmail(QWidget* owner, const QString& address, int showStyle)
{
    return simpleCall(
        owner, "LaunchEmail", request(ShellVerb::Default, QStringLiteral("mailto:") + address, showStyle));
}

int CShellExecute::PrintDocument(QWidget* owner, const QString& document)
{
    // Printing always uses show style 0, whatever the caller prefers.
    return simpleCall(owner, "PrintDocument", request(ShellVerb::Print, document, kHidden));
}

bool CShellExecute::StillExecuting() const
{
    // Zero means no extended launch since the last call; a process query that fails (ok false)
    // also answers false.
    if (m_resultCode == 0 || !m_ctx.shell)
        return false;
    bool ok = false;
    const bool running = m_ctx.shell->isRunning(m_processId, &ok);
    return ok && running;
}

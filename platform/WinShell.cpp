/*
 * Hands shell requests to ShellExecuteW, or to ShellExecuteExW for extended ones. The process
 * handles of extended requests are kept by process id until destruction, so that isRunning can ask
 * for their exit codes.
 */
#include "platform/WinShell.h"

#include <QDir>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace
{
// Default gives a null verb, which lets the shell pick the file's default action.
const wchar_t* verbName(ShellVerb verb)
{
    switch (verb) {
    case ShellVerb::Open:
        return L"open";
    case ShellVerb::Explore:
        return L"explore";
    case ShellVerb::Print:
        return L"print";
    case ShellVerb::Default:
        break;
    }
    return nullptr;
}

const wchar_t* wide(const QString& text)
{
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

// Empty parameters or an empty folder are passed as null, meaning none.
const wchar_t* wideOrNull(const QString& text)
{
    return text.isEmpty() ? nullptr : wide(text);
}

// ShellExecuteExW reports through the thread's last error; the seam speaks ShellExecute's codes.
int shellCode(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_PATHNAME:
        return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED:
        return SE_ERR_ACCESSDENIED;
    case ERROR_NO_ASSOCIATION:
        return SE_ERR_NOASSOC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return SE_ERR_OOM;
    // Any other error is reported as no association.
    default:
        return SE_ERR_NOASSOC;
    }
}
} // namespace

WinShell::~WinShell()
{
    for (void* handle : std::as_const(m_processes))
        CloseHandle(handle);
}

ShellResult WinShell::execute(const ShellRequest& request)
{
    ShellResult r;
    // Paths from the settings may use either separator; the shell wants backslashes.
    const bool address
        = request.file.contains(QLatin1String("://")) || request.file.startsWith(QLatin1String("mailto:"));
    const QString file = address ? request.file : QDir::toNativeSeparators(request.file);
    const QString startIn = QDir::toNativeSeparators(request.startIn);
    if (!request.extended) {
        const HINSTANCE h = ShellExecuteW(nullptr, verbName(request.verb), wide(file),
            wideOrNull(request.parameters), wideOrNull(startIn), request.showStyle);
        // ShellExecuteW's result already is the seam's code: above 32 on success, else the error.
        r.code = int(reinterpret_cast<INT_PTR>(h));
        return r;
    }
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    // NOCLOSEPROCESS returns the process handle, DOENVSUBST expands environment variables, and
    // FLAG_NO_UI keeps the shell from showing its own error dialogs.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_DOENVSUBST | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = verbName(request.verb);
    info.lpFile = wide(file);
    info.lpParameters = wideOrNull(request.parameters);
    info.lpDirectory = wideOrNull(startIn);
    info.nShow = request.showStyle;
    if (!ShellExecuteExW(&info)) {
        const DWORD error = GetLastError();
        const int code = int(reinterpret_cast<INT_PTR>(info.hInstApp));
        // A shell error code from 1 to 32 in hInstApp wins; otherwise the thread's last error is
        // mapped.
        r.code = code > 0 && code <= 32 ? code : shellCode(error);
        return r;
    }
    // Any value above 32 means accepted to the seam.
    r.code = 42;
    if (info.hProcess) {
        r.processId = qint64(GetProcessId(info.hProcess));
        // A handle whose id cannot be learned is closed at once, as isRunning could never find it.
        if (r.processId > 0)
            m_processes.insert(r.processId, info.hProcess);
        else
            CloseHandle(info.hProcess);
    }
    return r;
}

bool WinShell::isRunning(qint64 processId, bool* ok)
{
    if (ok)
        *ok = false;
    if (processId <= 0)
        return false;
    HANDLE process = m_processes.value(processId, nullptr);
    // With no kept handle, a short-lived one is opened by id and closed after the query.
    const bool opened = !process;
    if (opened)
        process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(processId));
    if (!process)
        return false;
    DWORD exitCode = 0;
    const bool known = GetExitCodeProcess(process, &exitCode);
    if (opened)
        CloseHandle(process);
    if (ok)
        *ok = known;
    return known && exitCode == STILL_ACTIVE;
}

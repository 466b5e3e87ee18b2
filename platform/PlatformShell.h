#pragma once
// The shell seam: hands a document, folder, address or program to the desktop. Results use
// the shell's codes so callers need not know the backend: a code above 32 means the request
// was accepted; 2 file not found, 3 path not found, 5 access denied, 31 no association.
#include <QString>
#include <QtGlobal>

enum class ShellVerb { Default, Open, Explore, Print };

struct ShellRequest {
    ShellVerb verb = ShellVerb::Default;
    QString file; // path, folder, URL or "mailto:..." address
    QString parameters; // program arguments, split like a command line but never run by a shell
    QString startIn; // working folder of a started program; empty keeps ours
    int showStyle = 1; // the requested window state; a backend may ignore it
    bool extended = false; // keep the started process and expand environment variables
};

struct ShellResult {
    int code = 0; // > 32 accepted, else the shell's error code
    qint64 processId = 0; // the started process, 0 when none was started or kept
    // Non-zero when the call itself broke down (not a refusal by the shell); the caller
    // reports errorNumber and errorText.
    int errorNumber = 0;
    QString errorText;
};

class PlatformShell
{
public:
    virtual ~PlatformShell() = default;
    virtual ShellResult execute(const ShellRequest& request) = 0;
    // True while the process started earlier is still running. ok is false when the state
    // cannot be learned (the platform's exit-code query failed).
    virtual bool isRunning(qint64 processId, bool* ok) = 0;
};

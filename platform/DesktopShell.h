#pragma once
// The freedesktop shell: documents, folders and addresses go to the desktop's default handler
// (QDesktopServices); programs are started detached with an argument list, never through a
// shell command string.
#include "platform/PlatformShell.h"

class QFileInfo;

class DesktopShell : public PlatformShell
{
public:
    ShellResult execute(const ShellRequest& request) override;
    bool isRunning(qint64 processId, bool* ok) override;

    // $NAME and ${NAME} replaced by the environment's values (unset names become empty).
    static QString expandEnvironment(const QString& text);
    // True for an executable program (binary or script), not for any file with the x bit.
    static bool isProgram(const QFileInfo& file);
};

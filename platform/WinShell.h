#pragma once
// The Windows shell: ShellExecuteW for a plain request, ShellExecuteExW when the started
// process is kept (and environment variables expanded). The shell's codes pass through as they
// are.
#include "platform/PlatformShell.h"

#include <QHash>

class WinShell : public PlatformShell
{
public:
    ~WinShell() override;
    ShellResult execute(const ShellRequest& request) override;
    bool isRunning(qint64 processId, bool* ok) override;

private:
    QHash<qint64, void*> m_processes; // process handles of the programs started, by id
};

#pragma once
// Records every shell request and answers with queued results (accepted, pid 0 when empty).
#include "platform/PlatformShell.h"

#include <QList>
#include <QSet>
#include <deque>

class FakeShell : public PlatformShell
{
public:
    std::deque<ShellResult> results;
    QList<ShellRequest> requests;
    QSet<qint64> running; // processes that still run
    bool exitQueryFails = false; // the exit-code query itself fails

    ShellResult execute(const ShellRequest& request) override
    {
        requests.append(request);
        if (results.empty()) {
            ShellResult r;
            r.code = 42;
            return r;
        }
        ShellResult r = results.front();
        results.pop_front();
        return r;
    }
    bool isRunning(qint64 processId, bool* ok) override
    {
        if (ok)
            *ok = !exitQueryFails && processId != 0;
        return running.contains(processId);
    }
};

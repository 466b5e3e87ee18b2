#pragma once
// Runs a check in a forked child under limits the test process must not take on itself: a file
// size limit, or an unprivileged user (CI runs as root, and root ignores permission bits, so a
// permission check only means something after dropping to nobody).
#include <QThreadPool>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testutil
{

constexpr int kChildCannotLimit = 77; // the child could not set up its limit: skip
constexpr uid_t kNobody = 65534;

struct ChildLimits {
    qint64 maxFileBytes = -1; // RLIMIT_FSIZE; -1 leaves it
    bool unprivileged = false; // run as nobody (only possible when the test runs as root)
};

// Runs fn in a forked child under the limits and returns its exit status (fn's value), or
// 128 + signal when it died. The child leaves with _exit: no handlers of the parent run twice.
inline int runInChild(const ChildLimits& limits, const std::function<int()>& fn)
{
    // Qt scales large images on its global pool; a child forked while pool threads exist would
    // wait for them forever. waitForDone() ends them, and the child starts its own.
    QThreadPool::globalInstance()->waitForDone();
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        alarm(120); // a hang fails the test instead of stopping the suite
        if (limits.maxFileBytes >= 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit rl { rlim_t(limits.maxFileBytes), rlim_t(limits.maxFileBytes) };
            if (setrlimit(RLIMIT_FSIZE, &rl) != 0)
                _exit(kChildCannotLimit);
        }
        if (limits.unprivileged && geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
                _exit(kChildCannotLimit);
            // A user namespace may map root's powers onto every uid: then the drop proves nothing.
            if (access("/root", W_OK) == 0 || access("/etc/passwd", W_OK) == 0)
                _exit(kChildCannotLimit);
        }
        _exit(fn());
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

// A check run as nobody: 0 when it held, kChildCannotLimit when no drop was possible.
inline int runUnprivileged(const std::function<bool()>& check)
{
    return runInChild({ -1, true }, [&] { return check() ? 0 : 1; });
}

} // namespace testutil

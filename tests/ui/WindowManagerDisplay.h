#pragma once
// A private X display (Xvfb) with a real window manager (openbox) on it, for tests of what
// only a window manager does: frames, title bars, where a mapped window ends up. Start it
// before the QApplication; it points DISPLAY and the Qt platform at itself and stops both
// programs when it goes. scripts/setup.sh installs both.
#include <QByteArray>
#include <QStandardPaths>
#include <QString>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

class WindowManagerDisplay
{
public:
    explicit WindowManagerDisplay(const char* screen = "1280x1024x24")
    {
        for (const char* program : { "Xvfb", "openbox" }) {
            if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty()) {
                m_error = QStringLiteral("%1 is missing: run scripts/setup.sh").arg(QLatin1String(program));
                return;
            }
        }
        int fds[2];
        if (pipe(fds) != 0) {
            m_error = QStringLiteral("no pipe for Xvfb");
            return;
        }
        // Xvfb picks a free display number and writes it to the pipe once it accepts clients.
        m_xvfb = spawn([&] {
            close(fds[0]);
            const QByteArray fd = QByteArray::number(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", screen, "-nolisten", "tcp",
                static_cast<char*>(nullptr));
        });
        close(fds[1]);
        QByteArray number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number.append(c);
        close(fds[0]);
        if (m_xvfb <= 0 || number.isEmpty()) {
            m_error = QStringLiteral("Xvfb did not start");
            return;
        }
        const QByteArray display = ':' + number;
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", "xcb");
        // A window mapped before openbox manages the display would stay unframed: wait for
        // the word that openbox's start-up command prints (on openbox's own output, which it
        // hands down) once it has taken over.
        if (pipe(fds) != 0) {
            m_error = QStringLiteral("no pipe for openbox");
            return;
        }
        m_wm = spawn([&] {
            close(fds[0]);
            dup2(fds[1], STDOUT_FILENO);
            execlp("openbox", "openbox", "--startup", "echo mivora-wm-ready", static_cast<char*>(nullptr));
        });
        close(fds[1]);
        QByteArray said;
        while (!said.contains("mivora-wm-ready") && read(fds[0], &c, 1) == 1)
            said.append(c);
        close(fds[0]);
        if (m_wm <= 0 || !said.contains("mivora-wm-ready"))
            m_error = QStringLiteral("openbox did not start");
    }

    ~WindowManagerDisplay()
    {
        stop(m_wm);
        stop(m_xvfb);
    }

    WindowManagerDisplay(const WindowManagerDisplay&) = delete;
    WindowManagerDisplay& operator=(const WindowManagerDisplay&) = delete;

    // Empty once both programs have been started.
    QString error() const { return m_error; }

private:
    template <typename Exec> static pid_t spawn(Exec exec)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            // Gone with the test, even when it crashes.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // The programs' chatter is not the test's output.
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            close(null);
            exec();
            _exit(127);
        }
        return pid;
    }

    static void stop(pid_t pid)
    {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }

    pid_t m_xvfb = -1;
    pid_t m_wm = -1;
    QString m_error;
};

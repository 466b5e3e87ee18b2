#pragma once
// Runs a program of the build to its end and keeps what it said, for the tests that drive the
// executables from outside.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testutil
{

struct Ran {
    int code = -1; // -1: did not start, did not finish in time, or crashed
    QString out;
    QString err;
};

inline Ran runProgram(const QString& program, const QStringList& args,
    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Ran r;
    if (!p.waitForStarted() || !p.waitForFinished(120000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Runs a tool that makes or checks a file, its output kept out of the test log: its exit code,
// -1 when it could not run or did not end in time.
inline int runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

} // namespace testutil

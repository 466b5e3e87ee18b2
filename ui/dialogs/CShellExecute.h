#pragma once
// Hands documents, folders, addresses and programs to the desktop shell. Every method returns
// -1 when the shell accepted the request, the shell's error code (0..32) as it came otherwise,
// and 0 after a failure of its own, which it reports in a message box titled with its name.
// One object per use; it keeps the result and process of its last extended launch only.
#include "ui/AppContext.h"

#include <QString>
#include <QtGlobal>

class QWidget;
struct ShellRequest;

class CShellExecute
{
public:
    explicit CShellExecute(const AppContext& ctx);

    int LaunchDocument(QWidget* owner, const QString& document, const QString& startIn, int showStyle);
    int LaunchProgram(QWidget* owner, const QString& program, const QString& parameters,
        const QString& startIn, int showStyle);
    int LaunchFolder(QWidget* owner, const QString& folder, int showStyle);
    int Explore(QWidget* owner, const QString& folder, int showStyle);
    int LaunchURL(QWidget* owner, const QString& url, int showStyle);
    int LaunchEmail(QWidget* owner, const QString& address, int showStyle);
    int PrintDocument(QWidget* owner, const QString& document);

    // True only while the process of the last LaunchDocument/LaunchProgram still runs.
    bool StillExecuting() const;

private:
    int simpleCall(QWidget* owner, const char* method, const ShellRequest& request);
    int extendedCall(QWidget* owner, const char* method, const ShellRequest& request);
    void reportFailure(QWidget* owner, const char* method, int number, const QString& text) const;

    AppContext m_ctx;
    int m_resultCode = 0;
    qint64 m_processId = 0;
};

#pragma once
// A program folder in a temporary directory (program name "mivora") with the fake desktop
// services in an AppContext; the program folder is unset again on destruction.
#include "FakeShell.h"
#include "FakeUiServices.h"
#include "platform/ProgramFolder.h"
#include "ui/AppContext.h"

#include <QTemporaryDir>

struct ProgramSandbox {
    QTemporaryDir dir;
    FakeUiServices ui;
    FakeShell shell;
    AppContext ctx;

    ProgramSandbox()
    {
        setProgramFolder(dir.path());
        setProgramBaseName(QStringLiteral("mivora"));
        ctx.ui = &ui;
        ctx.shell = &shell;
    }
    ~ProgramSandbox()
    {
        setProgramFolder(QString());
        setProgramBaseName(QString());
    }

    QString path(const QString& name) const { return dir.path() + u'/' + name; }
};

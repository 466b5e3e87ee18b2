// The desktop program: one main window over the desktop's services.
#include "TerminalAnswer.h"
#include "engine/kit/TextRenderer.h"
#include "platform/AllocatorTuning.h"
#include "platform/AppLanguage.h"
#include "platform/ProgramFolder.h"
#include "platform/SystemServices.h"
#include "ui/DesktopUiServices.h"
#include "ui/dialogs/RunCommand.h"
#include "ui/main/PresetCommands.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

int main(int argc, char** argv)
{
    if (const int status = answerOnTerminal(argc, argv); status >= 0)
        return status;
    tuneAllocatorForLargeImages();
    QApplication app(argc, argv);
    installFontSubstitutions();
    // Japanese for a ja* desktop, English otherwise; --lang ja|en or MIVORA_LANG decide first.
    // Qt's own dialogs (file, colour, font, message-box buttons) follow.
    installAppLanguage(app, systemAppLanguage(app.arguments()));
    app.setDesktopFileName(QStringLiteral("io.github.mivora.Mivora"));

    DesktopUiServices ui;
    SystemShell shell;
    SystemRegistry registry;
    AppContext ctx;
    ctx.ui = &ui;
    ctx.shell = &shell;
    ctx.registry = &registry;

    frmMain window(ctx);
    window.setRunCommand([&ctx, &window] { runBatchFromWindow(ctx, window.settings()); });
    window.show();
    // A preset given to the program (a double-clicked .pro file) replaces the default one.
    if (const QString preset = PresetCommands::argumentPreset(app.arguments()); !preset.isEmpty())
        QTimer::singleShot(0, &window,
            [&window, preset] { window.presets().openFile(QFileInfo(preset).absoluteFilePath()); });
    // A damaged user folder: the window runs on the shipped defaults, and says why once.
    if (const QString problem = programFolderProblem(); !problem.isEmpty())
        QTimer::singleShot(0, &window, [&ctx, &window, problem] {
            ctx.ui->messageBox(&window, problem, QStringLiteral("Mivora"), MsgIcon::Warning, MsgButtons::Ok);
        });

    return app.exec();
}

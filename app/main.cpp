// The desktop program: one main window over the desktop's services.
#include "engine/kit/TextRenderer.h"
#include "platform/AllocatorTuning.h"
#include "platform/AppLanguage.h"
#include "platform/DesktopShell.h"
#include "platform/NoRegistry.h"
#include "platform/ProgramFolder.h"
#include "ui/DesktopUiServices.h"
#include "ui/dialogs/ProgressScreenshot.h"
#include "ui/dialogs/RunCommand.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTimer>

namespace
{

// Developer aid for the documentation: shows each page in turn, saves it as
// DIR/main-1.png ... main-5.png and quits without the close question.
void screenshotPages(frmMain& w, const QString& dir)
{
    QTimer::singleShot(500, &w, [&w, dir] {
        auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("tabMain"));
        QDir().mkpath(dir);
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QApplication::processEvents();
            w.grab().save(QStringLiteral("%1/main-%2.png").arg(dir).arg(i + 1));
        }
        QApplication::exit(0);
    });
}

} // namespace

int main(int argc, char** argv)
{
    tuneAllocatorForLargeImages();
    QApplication app(argc, argv);
    installFontSubstitutions();
    // Japanese for a ja* desktop, English otherwise; --lang ja|en or MIVORA_LANG decide first.
    // Qt's own dialogs (file, colour, font, message-box buttons) follow.
    installAppLanguage(app, systemAppLanguage(app.arguments()));
    app.setDesktopFileName(QStringLiteral("io.github.mivora.Mivora"));

    DesktopUiServices ui;
    DesktopShell shell;
    NoRegistry registry;
    AppContext ctx;
    ctx.ui = &ui;
    ctx.shell = &shell;
    ctx.registry = &registry;

    frmMain window(ctx);
    window.setRunCommand([&ctx, &window] { runBatchFromWindow(ctx, window.settings()); });
    window.show();
    // A damaged user folder: the window runs on the shipped defaults, and says why once.
    if (const QString problem = programFolderProblem(); !problem.isEmpty())
        QTimer::singleShot(0, &window, [&ctx, &window, problem] {
            ctx.ui->messageBox(&window, problem, QStringLiteral("Mivora"), MsgIcon::Warning, MsgButtons::Ok);
        });

    const QStringList args = app.arguments();
    const int shot = args.indexOf(QStringLiteral("--screenshot-pages"));
    if (shot > 0 && shot + 1 < args.size())
        screenshotPages(window, args[shot + 1]);
    const int shotRun = args.indexOf(QStringLiteral("--screenshot-progress")); // PNG, source, target
    if (shotRun > 0 && shotRun + 3 < args.size())
        screenshotProgressRun(&window, args[shotRun + 1], args[shotRun + 2], args[shotRun + 3]);
    return app.exec();
}

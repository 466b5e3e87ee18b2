// The desktop program: one main window over the desktop's services.
#include "engine/kit/TextRenderer.h"
#include "platform/AllocatorTuning.h"
#include "platform/DesktopShell.h"
#include "platform/NoRegistry.h"
#include "ui/DesktopUiServices.h"
#include "ui/dialogs/RunCommand.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv)
{
    tuneAllocatorForLargeImages();
    QApplication app(argc, argv);
    installFontSubstitutions();
    // The program speaks Japanese whatever the desktop's language, so Qt's own dialogs
    // (file, colour, font, message-box buttons) do too.
    QTranslator qtJapanese;
    if (qtJapanese.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtJapanese);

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

    return app.exec();
}

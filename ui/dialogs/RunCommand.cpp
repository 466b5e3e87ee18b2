/*
 * Runs one batch in a progress window that lives on the stack.
 */
#include "ui/dialogs/RunCommand.h"

#include "ui/dialogs/frmProgress.h"

void runBatchFromWindow(const AppContext& ctx, const Settings& settings)
{
    frmProgress window(ctx, settings);
    window.exec();
}

#pragma once
// The main window's run button: one batch in a fresh progress window.
#include "settings/Settings.h"
#include "ui/AppContext.h"

// Builds a progress window over the settings as they are now, shows it modally with no owner
// and returns when it has closed (the window is then discarded). Everything the run has to
// report, the window reports.
void runBatchFromWindow(const AppContext& ctx, const Settings& settings);

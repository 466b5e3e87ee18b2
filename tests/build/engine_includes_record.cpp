// Must not compile: the engine knows the run (RunSettings), not the settings record; runsetup/
// turns one into the other.
#include "engine/BatchRun.h"
#include "settings/Settings.h"

// Must not compile: settings sit below the engine.
#include "engine/RunSettings.h"
#include "settings/Settings.h"

// Must not compile: settings sit below the engine.
#include "settings/Settings.h"
#include "engine/RunSettings.h"

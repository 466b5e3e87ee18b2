// Must compile: the same probe with a header the engine does see, so the failing probes fail
// for the include alone.
#include "engine/ConvertFile.h"
#include "settings/Settings.h"

// Must compile: the same probes with headers the engine does see, so the failing probes fail
// for their include alone.
#include "engine/BatchRun.h"
#include "engine/ConvertFile.h"
#include "engine/kit/CodecTable.h"

#include "engine/EngineLog.h"

// Critical is the lowest level that shows: the engine never logs at it, so it stays silent.
Q_LOGGING_CATEGORY(lcEngine, "mivora.engine", QtCriticalMsg)

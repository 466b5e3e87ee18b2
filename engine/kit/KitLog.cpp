#include "KitLog.h"

// Critical is the lowest level that shows: the kit never logs at it, so it stays silent.
Q_LOGGING_CATEGORY(lcKit, "mivora.kit", QtCriticalMsg)

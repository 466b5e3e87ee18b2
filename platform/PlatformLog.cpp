#include "platform/PlatformLog.h"

// Critical is the lowest level that shows: the layer never logs at it, so it stays silent.
Q_LOGGING_CATEGORY(lcPlatform, "mivora.platform", QtCriticalMsg)

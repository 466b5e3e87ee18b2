#include "ui/UiLog.h"

// Critical is the lowest level that shows: the windows never log at it, so it stays silent.
Q_LOGGING_CATEGORY(lcUi, "mivora.ui", QtCriticalMsg)

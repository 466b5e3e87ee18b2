#include "settings/SettingsLog.h"

// Critical is the lowest level that shows: the layer never logs at it, so it stays silent.
Q_LOGGING_CATEGORY(lcSettings, "mivora.settings", QtCriticalMsg)

#pragma once
// The platform layer's developer log ("mivora.platform"): file writes and directory searches
// that failed, with the system's own words. Silent unless switched on, e.g.
// QT_LOGGING_RULES="mivora.*=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

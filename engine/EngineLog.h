#pragma once
// The engine's developer log ("mivora.engine"): each run's folders and workers, and each
// file's outcome with its reason and time. Silent unless switched on, e.g.
// QT_LOGGING_RULES="mivora.*=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcEngine)

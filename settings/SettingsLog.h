#pragma once
// The settings layer's developer log ("mivora.settings"): which key stopped a preset load or
// save, and with which error code. Silent unless switched on, e.g.
// QT_LOGGING_RULES="mivora.*=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSettings)

#pragma once
// The windows' developer log ("mivora.ui"): how each run of the progress window ended.
// Silent unless switched on, e.g. QT_LOGGING_RULES="mivora.*=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUi)

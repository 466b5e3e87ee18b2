#pragma once
// The image kit's developer log ("mivora.kit"): what a decode chose and why a call failed.
// Silent unless switched on, e.g. QT_LOGGING_RULES="mivora.*=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcKit)

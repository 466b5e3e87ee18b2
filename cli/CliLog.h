#pragma once
// The command line's developer log ("mivora.cli"): the preset, folders and workers a run
// resolved to. Silent unless switched on, e.g. QT_LOGGING_RULES="mivora.*=true".
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCli)

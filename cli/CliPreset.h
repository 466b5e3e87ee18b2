#pragma once
// Loads the preset named on the command line, as the window would load it: frames from the
// Frame folder of the program folder with the first one chosen before the load, empty folder
// keys defaulting below the program folder.
#include "settings/Settings.h"

#include <QString>

// false with a message (naming the error code where the load gave one). A path that
// is not a readable file is refused here: loading it would silently give the shipped defaults.
bool loadCliPreset(const QString& path, const QString& programFolder, Settings& settings, QString& error);

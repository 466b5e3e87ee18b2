#pragma once
// The settings record turned into what a run does (RunSettings), once per run: rounding,
// clamping to the key table's ranges, the output row, colours, the frame's path. The one place
// that reads both; the engine never sees the record, the record never sees the engine.
#include "engine/RunSettings.h"
#include "settings/Settings.h"

#include <QString>

// programFolder holds Frame/, where the frame title is looked up.
RunSettings runSettingsFromRecord(const Settings& record, const QString& programFolder);

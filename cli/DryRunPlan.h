#pragma once
// What a run would do, without converting: each source's output path and whether it would be
// written, refused by the overwrite guard, or replaced by a later source of the same title.
// It assumes every file converts; a source that fails to decode changes the picture.
#include "engine/RunSettings.h"
#include "engine/SourceFileList.h"

#include <QList>
#include <QString>

enum class PlannedAction {
    Write, // written (replacesExisting: over a file that is there now)
    RefusedByGuard, // OverWrite is on and the output exists, or an earlier source writes it
    ReplacedByLater, // written, then replaced by `other`, a later source of the same title
    UnknownFormat, // the preset's output format is none of the known ones
};

struct PlannedFile {
    QString sourceName;
    QString outputPath;
    PlannedAction action = PlannedAction::Write;
    QString other; // who writes first (refused), last (replaced), or just before (written)
    bool replacesExisting = false;
};

QList<PlannedFile> planDryRun(const RunSettings& rs, const SourceFileList& sources);

#pragma once
// What a run does with each source, decided once and in list order before any file is
// converted: every output path (numbered already with "add a number"), which outputs the
// overwrite guard refuses or a later source replaces, which cannot be written because an
// earlier output took the name as a file or as a folder, and which would replace a file of the
// source list. The run writes exactly these paths and the dry run prints them, so the two never
// differ, and no clash depends on which worker comes first.
#include "engine/RunSettings.h"
#include "engine/SourceFileList.h"

#include <QList>
#include <QString>
#include <QStringList>

class ImageKit;

enum class PlannedAction {
    Write, // written (replacesExisting: over a file that is there now)
    RefusedByGuard, // OverWrite is on and the output exists, or an earlier source writes it
    ReplacedByLater, // written, then replaced by `other`, a later source of the same output
    Clash, // cannot be written: the name is a folder, or its folder is a file (`reason`)
    UnknownFormat, // the preset's output format is none of the known ones
};

struct PlannedFile {
    QString sourceName;
    QString outputPath;
    PlannedAction action = PlannedAction::Write;
    QString other; // who writes first (refused, clash), last (replaced), or just before (written)
    bool replacesExisting = false;
    bool replacesSource = false; // what is at outputPath now is a file of the source list
    QString reason; // a clash's cause for the user ("書き込めません: ...")
};

struct RunPlan {
    RunSettings settings; // with output.plannedPaths (every source's path) and sourceFiles
    QList<PlannedFile> files; // one per source, in list order
    QStringList replacedSources; // sources an output would replace, in list order

    // The files are assumed to convert; a source that fails to decode changes nothing for the
    // others. The kit reads shooting dates when the name pattern needs them.
    static RunPlan make(const RunSettings& settings, const SourceFileList& sources, const ImageKit& kit);
};

// The message that stops a run whose outputs would replace source files (empty when none do).
QString SourcesReplacedText(const RunPlan& plan);

#pragma once
// One file of a batch, start to finish: load -> compose -> date stamp -> sharpen -> write.
// Blocking, no global state: files may run in parallel, each with the same RunSettings and a
// kit that is safe to share. Every image it makes is released before it returns.
#include "engine/RunSettings.h"
#include "engine/kit/ImageKit.h"

#include <QString>

enum class FileOutcome { Converted, RefusedByGuard, Unreadable, NotComposed, NotWritten };

struct FileResult {
    FileOutcome outcome = FileOutcome::Unreadable;
    QString outputPath; // where the output went (or would have gone); empty when not known
    QString reason; // short reason for the user, in the chosen language; empty when converted
    QString note = {}; // said of a converted file besides its output: a choice that could not apply
};

// sourceName: a file name inside settings.inportFolder.
FileResult ConvertFile(const RunSettings& settings, const QString& sourceName, ImageKit& kit);

// ConvertFile in two halves, for a caller that converts one photo again and again (the preview):
// LoadSource is its first step with the caller's decode hint (a run passes DecodeHintFor) and
// returns the caller's handle, or 0 with *failure saying why; ConvertLoaded is everything after
// it on that source, which stays the caller's (read only, never released). A source decoded at
// least as large as DecodeHintFor asks gives what ConvertFile gives, within the averaging's rounding.
ImageHandle LoadSource(const RunSettings& settings, const QString& sourceName, ImageKit& kit,
    const LoadHint& hint, FileResult* failure = nullptr);
FileResult ConvertLoaded(
    const RunSettings& settings, const QString& sourceName, ImageKit& kit, ImageHandle source);

// The smallest size the JPEG decoder may reduce a photo to for these settings: the rectangle
// the photo must cover on the output. {0,0} (full decode) where it cannot be known in advance
// (frame-size mode) or where reduction would change the result (nearest-neighbour scaling).
LoadHint DecodeHintFor(const RunSettings& settings);

#pragma once
// The run settings: the values every file of one batch uses, computed once from the settings
// record (runsetup/RunSettingsFromRecord: rounding, clamping, format, colours, frame path,
// opacity byte), in one group per step of a file. A plain value, safe to share read-only between worker
// threads. A new option reaches the step that needs it through that step's group.
#include "engine/DateStamp.h"
#include "engine/OutputWriter.h"
#include "engine/basPictureResize.h"
#include "platform/FileIdentity.h"

#include <QSet>
#include <QString>
#include <memory>

// The frame laid over each picture.
struct FrameRunSettings {
    bool enabled = false;
    bool takeFrameSize = false; // the output takes the frame bitmap's size
    QString path; // the listed file of title Frame in programFolder/Frame (FrameFilePath)
    int opacity = 255; // Trans x 255 / 100, halves to even
    int keyRed = 255; // transparent colour of the frame bitmap
    int keyGreen = 255;
    int keyBlue = 255;
};

// The date stamp.
struct StampRunSettings {
    bool enabled = false;
    StampSettings look; // font size in whole points (halves to even)
};

// What happens to the finished picture before it is written.
struct FinishRunSettings {
    bool sharpen = false;
    int sharpness = 0;
};

struct RunSettings {
    QString inportFolder;
    bool modernSources = false; // [Mivora] ModernSources: more source kinds, colour profiles honoured
    bool subfolders = false; // [Mivora] Subfolders: source names may hold a relative folder ("a/b/x.jpg")
    bool rawEmbeddedPreview = false; // [Mivora] RawEmbeddedPreview: a RAW's own JPEG when large enough
    ResizeSettings resize; // W x H of the record (the frame-size mode replaces them per file)
    OutputOptions output;
    StampRunSettings stamp;
    FrameRunSettings frame;
    FinishRunSettings finish;
    // The files of the source list as the system knows them (each entry and what it leads to),
    // so that no output ever replaces one; set by the run's plan where an output could replace
    // a file (neither OverWrite nor AddNumber, an output name already there), else null: then
    // each file is checked against its own source only.
    std::shared_ptr<const QSet<FileIdentity>> sourceFiles;
};

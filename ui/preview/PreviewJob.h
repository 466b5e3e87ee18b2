#pragma once
// One preview: the chosen photo of the source folder through the real per-file steps, written
// into a scratch folder instead of the target folder, and read back for display. The decode is
// taken from the cache when an earlier job's covers it; the steps after it are the run's own. Blocking;
// runs on a worker thread of the preview's renderer, several at once if need be.
#include "engine/ConvertFile.h"
#include "engine/kit/ImageKit.h"
#include "settings/Settings.h"
#include "ui/preview/PreviewSourceCache.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

struct PreviewRequest {
    quint64 generation = 0; // set by the renderer; later requests have larger numbers
    Settings settings; // a copy of the record as it was when the preview was asked for
    QString programFolder; // for the frame path
    QString sourceName; // the photo wanted; when relisting and it is gone, the first one
    bool relist = true; // list the source folder (otherwise sourceName is taken as listed)
    bool loadSource = true; // also read the source picture for display
    QSize displaySize { 1200, 1200 }; // pictures are delivered no larger than this
    bool actualSize = false; // 100 % view: the output at its own pixels, the photo at the output's size
    int listPosition
        = 0; // 1-based place of sourceName in the folder's list (the counter), when not relisting
    qint64 changedAtMs = 0; // when the change it answers happened (the window's clock)
};

enum class PreviewState { Converted, NoFolder, NoPhotos, Failed };

// What the target folder as it is now does to the output's name in a run.
enum class OutputNameFate {
    Free, // nothing there by that name
    Replaces, // a file of that name is replaced
    Numbered, // "add a number" chose the name
    Refused, // the overwrite guard keeps the file there; the photo would not be written
};

struct PreviewOutcome {
    quint64 generation = 0;
    qint64 changedAtMs = 0;
    PreviewState state = PreviewState::Failed;
    bool relisted = false;
    QStringList sources; // the folder's list when relisted
    QString sourceName; // the photo converted
    QString reason; // why it failed, as the engine says it
    bool sourceLoaded = false;
    QImage source; // for display (reduced)
    QSize sourceSize; // the photo's own upright size; invalid when unreadable
    qint64 sourceBytes = -1;
    QImage output; // for display (reduced)
    QSize outputSize; // pixels of the file the run would write
    qint64 outputBytes = -1; // bytes of that file
    QString outputSuffix; // its extension, e.g. "jpg"
    bool decodeReused = false; // the photo's decode of an earlier job served
    QString outputName; // the name the run would write, relative to the target folder
    OutputNameFate nameFate = OutputNameFate::Free;
};

// The steps after the decode, as a run takes them (ConvertLoaded unless a test injects another).
using PreviewFileStep
    = std::function<FileResult(const RunSettings&, const QString& sourceName, ImageKit&, ImageHandle source)>;

// Runs one request. scratchFolder: a private folder the job may fill; it leaves nothing behind.
// cache: the decoded photos, shared by the jobs of one preview.
PreviewOutcome RunPreviewJob(const PreviewRequest& request, ImageKit& kit, const QString& scratchFolder,
    PreviewSourceCache& cache, const PreviewFileStep& step = ConvertLoaded);

#pragma once
// One batch conversion, headless: lists the source folder, reads the run settings once and
// walks every file through a per-file step (ConvertFile unless a test injects another), on a
// pool of worker threads. run() blocks the calling thread; it never shows anything, so the
// progress window calls it from a worker and the command line calls it directly.
#include "engine/ConvertFile.h"
#include "engine/RunPlan.h"
#include "engine/RunSettings.h"
#include "engine/SourceFileList.h"
#include "engine/kit/ImageKit.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

// The only message of a run: the source folder holds nothing to convert.
QString BatchNoFilesText();
// The target folder of a run is missing (or is a file).
QString BatchNoTargetText(const QString& folder);
// Why a source entry whose name cannot be read is not converted.
QString BatchUnlistedReason(const UnlistedEntry& entry);

// The label text of file `index` of `total` ("しばらくお待ちください。3/12...").
QString BatchProgressText(int index, int total);
// The bar value (0..100) while file `index` of `total` is processed: index x 100 / total in
// single precision, so the first of 4 shows 25 and a single file shows 100.
float BatchProgressValue(int index, int total);

// A file is about to start. `index` counts started files 1..total in the order they start
// (list order with one worker), `position` is the file's place in the source list (1-based).
struct BatchProgress {
    int index = 0;
    int total = 0;
    float barValue = 0.0f;
    int position = 0;
    QString sourceName;
};

// A file has ended; `finished` counts ended files 1..total.
struct BatchFileReport {
    int position = 0;
    int finished = 0;
    int total = 0;
    QString sourceName;
    FileResult result;
};

struct BatchFailure {
    QString sourceName;
    FileOutcome outcome = FileOutcome::Unreadable;
    QString reason;
};

struct BatchSummary {
    int total = 0; // files in the source list
    int converted = 0;
    int refusedByGuard = 0;
    QList<BatchFailure> failed; // unreadable, not composed or not written, in list order
    bool cancelled = false; // a cancel was requested before the run ended; the folder stays shut
    bool noFiles = false; // the list was empty (also for a missing or unreadable folder)
    QStringList unreadableFolders; // subfolders left out because they could not be read, once each
    // The converted files' notes (FileResult::note), each text once with its count, first seen first.
    QList<QPair<QString, int>> notes;
};

// Callbacks run on worker threads, one at a time (never two at once), in the order the events
// happened. They must not block for long: every worker waits while one runs.
struct BatchObserver {
    std::function<void(const BatchProgress&)> fileStarted;
    std::function<void(const BatchFileReport&)> fileFinished;
};

using BatchFileStep = std::function<FileResult(const RunSettings&, const QString& sourceName, ImageKit&)>;
// Told the target folder after a run that nobody stopped, for a caller that shows it then.
// Neither program sets it: the progress window shows the folder itself (it knows the run
// ended from its own signals), and the command line shows none.
using OpenFolderFn = std::function<void(const QString& folder)>;

class BatchRun
{
public:
    // settings is copied (runSettingsFromRecord makes it from the record): the run sees the
    // values it was given, whatever happens to the record. The kit is shared by all workers and
    // must outlive run().
    BatchRun(const RunSettings& settings, ImageKit& kit);

    // Workers: 0 = QThread::idealThreadCount(); 1 = the plain loop on the calling thread.
    void setJobs(int jobs) { m_jobs = jobs; }
    int jobs() const;
    void setFileStep(BatchFileStep step) { m_step = std::move(step); }
    void setObserver(BatchObserver observer) { m_observer = std::move(observer); }
    void setOpenFolder(OpenFolderFn open) { m_openFolder = std::move(open); }
    // Converts only share k (1..n) of n: whole output groups, chosen by a hash of the output
    // name, so every machine that lists the same tree picks the same files. n = 1: everything.
    void setShard(int k, int n)
    {
        m_shard = k;
        m_shards = n;
    }

    // Lists the source folder (*.jpg, then *.jpeg, then *.bmp, then with ModernSources the
    // newer kinds; see SourceFileList) and returns the count, entries whose names cannot be
    // read included. run() calls it when it has not been called; the window calls it first to
    // decide on the no-files message.
    int prepare();
    const SourceFileList& sources() const { return m_sources; }
    // What the run will do with each source (listing first when prepare() was not called);
    // made once, then run() and the dry run follow it.
    const RunPlan& plan();
    // Why the run must not start: the target folder is missing, or an output would replace a
    // file of the source list. Empty when it may start. The window and the command line ask it
    // before they start; run() does not.
    QString preflight();
    // Subfolders that prepare() could not read.
    const QStringList& unreadableFolders() const { return m_unreadable; }

    // From any thread, at any time: files already started finish, no new file starts.
    void requestCancel() { m_cancel.store(true); }
    bool cancelRequested() const { return m_cancel.load(); }

    // Runs the batch once per object; the open-folder callback is called on the thread that
    // called run(), after every worker has ended.
    BatchSummary run();

    // Sources that write the same output path, as lists of positions (1-based) in list order;
    // the groups are ordered by their first position. One worker handles a whole group, so the
    // overwrite guard and "the later one wins" act exactly as in one loop.
    static QList<QList<int>> groupByOutput(const RunSettings& rs, const SourceFileList& sources);
    // Where a source's output goes; empty when the run's format is unknown.
    static QString outputPathOf(const RunSettings& rs, const QString& sourceName);
    // Fills rs.output.plannedPaths when the name pattern needs the list (counter) or the photo
    // (date); the kit reads EXIF dates. Names are then fixed before any file is converted.
    static void planOutputNames(RunSettings& rs, const SourceFileList& sources, const ImageKit& kit);
    // The share (0..shares-1) of a source's output group.
    static int shareOf(const RunSettings& rs, const QString& sourceName, int shares);

private:
    RunSettings m_settings;
    ImageKit& m_kit;
    int m_jobs = 0;
    BatchFileStep m_step;
    BatchObserver m_observer;
    OpenFolderFn m_openFolder;
    SourceFileList m_sources;
    QStringList m_unreadable;
    std::unique_ptr<RunPlan> m_plan;
    int m_shard = 1;
    int m_shards = 1;
    bool m_prepared = false;
    std::atomic<bool> m_cancel { false };
};

#pragma once
// Runs preview jobs off the GUI thread and hands back only what is newer than anything handed
// back before. A request that arrives while a job runs starts at once on a second thread (the
// older job's result will be dropped), so a change never waits behind an outdated one; a third
// waits, replacing any request still waiting, as only the newest matters.
#include "engine/kit/ImageKit.h"
#include "ui/preview/PreviewJob.h"
#include "ui/preview/PreviewSourceCache.h"

#include <QObject>
#include <QTemporaryDir>
#include <QThreadPool>
#include <functional>
#include <optional>

class PreviewRenderer : public QObject
{
    Q_OBJECT
public:
    using Job = std::function<PreviewOutcome(const PreviewRequest&, ImageKit&, const QString& scratchFolder)>;
    static constexpr int kMaxRunning = 2;

    explicit PreviewRenderer(QObject* parent = nullptr);
    // Waits for the jobs still running; their results go nowhere.
    ~PreviewRenderer() override;

    // Tests replace the job (default: RunPreviewJob with the run's steps).
    void setJob(Job job) { m_job = std::move(job); }

    // Queues the request under a new generation number, which it returns.
    quint64 request(PreviewRequest request);

    // The newest request has not been answered yet.
    bool busy() const { return m_delivered < m_latest; }
    int running() const { return m_running; }
    quint64 latestGeneration() const { return m_latest; }
    quint64 deliveredGeneration() const { return m_delivered; }
    const PreviewSourceCache& cache() const { return m_cache; }
    // Where the jobs write; never the target folder.
    QString scratchFolder() const { return m_scratch.path(); }

signals:
    // On the GUI thread, with generations strictly increasing.
    void ready(const PreviewOutcome& outcome);

private:
    void start(const PreviewRequest& request);
    void finished(const PreviewOutcome& outcome);

    ImageKit m_kit;
    PreviewSourceCache m_cache; // after the kit: its photos are released into it
    QTemporaryDir m_scratch;
    Job m_job;
    quint64 m_latest = 0;
    quint64 m_delivered = 0;
    int m_running = 0;
    std::optional<PreviewRequest> m_waiting;
    QThreadPool m_pool; // last: destroyed first, after its jobs have ended
};

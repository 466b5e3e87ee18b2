/*
 * Numbers each request, runs up to two jobs on a thread pool and holds at most one waiting
 * request. Each job's outcome is queued back to this object's thread and goes through finished,
 * which starts the waiting request and then lets through only outcomes newer than the last one
 * delivered.
 */
#include "ui/preview/PreviewRenderer.h"

#include "ui/UiLog.h"

#include <QDir>

PreviewRenderer::PreviewRenderer(QObject* parent)
    : QObject(parent)
    , m_scratch(QDir::tempPath() + QStringLiteral("/mivora-preview-XXXXXX"))
{
    m_pool.setMaxThreadCount(kMaxRunning);
    // The default job shares this renderer's decode cache across all its jobs.
    m_job = [this](const PreviewRequest& r, ImageKit& kit, const QString& scratch) {
        return RunPreviewJob(r, kit, scratch, m_cache);
    };
}

PreviewRenderer::~PreviewRenderer()
{
    m_pool.clear();
    m_pool.waitForDone();
}

quint64 PreviewRenderer::request(PreviewRequest request)
{
    request.generation = ++m_latest;
    if (m_running < kMaxRunning)
        start(request);
    else
        m_waiting = std::move(request);
    return m_latest;
}

void PreviewRenderer::start(const PreviewRequest& request)
{
    ++m_running;
    const Job job = m_job;
    const QString scratch = m_scratch.path();
    // The request, job and scratch path are captured by value, so a later setJob or request does
    // not touch a running job.
    m_pool.start([this, job, request, scratch] {
        PreviewOutcome outcome = job(request, m_kit, scratch);
        // Queued, so finished and its counters run on this object's thread and not the worker's.
        QMetaObject::invokeMethod(
            this, [this, outcome = std::move(outcome)] { finished(outcome); }, Qt::QueuedConnection);
    });
}

void PreviewRenderer::finished(const PreviewOutcome& outcome)
{
    --m_running;
    // The freed slot goes to the waiting request even when this outcome is then dropped.
    if (m_waiting) {
        const PreviewRequest next = std::move(*m_waiting);
        m_waiting.reset();
        start(next);
    }
    // If jobs 5 and 6 run and 6 finishes first, 6 is delivered and 5 is dropped on its return.
    if (outcome.generation <= m_delivered) {
        qCDebug(lcUi) << "preview" << outcome.generation << "dropped: newer one shown";
        return;
    }
    m_delivered = outcome.generation;
    emit ready(outcome);
}

#include "engine/BatchRun.h"

#include "engine/EngineLog.h"
#include "engine/OutputWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QThread>
#include <mutex>
#include <thread>
#include <vector>

QString BatchNoFilesText()
{
    return QCoreApplication::translate("BatchRun", "変換対象ﾌｧｲﾙが見つかりませんでした!?");
}

QString BatchProgressText(int index, int total)
{
    return QCoreApplication::translate("BatchRun", "しばらくお待ちください。%1/%2...").arg(index).arg(total);
}

float BatchProgressValue(int index, int total)
{
    if (total <= 0)
        return 0.0f;
    // In double first: index x 100 would overflow 32 bits on a list of over 21 million files.
    return static_cast<float>(double(index) * 100.0 / double(total));
}

BatchRun::BatchRun(const Settings& settings, const QString& programFolder, ImageKit& kit)
    : m_settings(settings)
    , m_programFolder(programFolder)
    , m_kit(kit)
    , m_step(ConvertFile)
{
}

int BatchRun::jobs() const
{
    return m_jobs > 0 ? m_jobs : qMax(1, QThread::idealThreadCount());
}

int BatchRun::prepare()
{
    m_sources
        = SourceFileList::buildForFolder(m_settings.kihon.InportFolder, m_settings.mivora.ModernSources == 1);
    m_prepared = true;
    return m_sources.count();
}

QString BatchRun::outputPathOf(const RunSettings& rs, const QString& sourceName)
{
    const OutputFormatInfo* format = rs.output.format;
    if (!format)
        return QString();
    return OutputPath(rs.output.exportFolder, sourceName, QString::fromLatin1(format->extension));
}

QList<QList<int>> BatchRun::groupByOutput(const RunSettings& rs, const SourceFileList& sources)
{
    QList<QList<int>> groups;
    QHash<QString, int> groupOfKey;
    for (int pos = 1; pos <= sources.count(); ++pos) {
        const QString path = outputPathOf(rs, sources.at(pos));
        if (path.isEmpty()) {
            groups.append(QList<int> { pos });
            continue;
        }
        // Folding case only ever merges groups, which costs parallelism but never correctness,
        // and keeps a.jpg and A.jpg together on a case-insensitive volume.
        const QString key = QDir::cleanPath(path).toCaseFolded();
        const auto it = groupOfKey.constFind(key);
        if (it != groupOfKey.constEnd()) {
            groups[*it].append(pos);
        } else {
            groupOfKey.insert(key, int(groups.size()));
            groups.append(QList<int> { pos });
        }
    }
    return groups;
}

BatchSummary BatchRun::run()
{
    if (!m_prepared)
        prepare();

    BatchSummary summary;
    const int total = m_sources.count();
    summary.total = total;
    if (total == 0) {
        summary.noFiles = true;
        return summary;
    }

    const RunSettings rs = RunSettings::fromSettings(m_settings, m_programFolder);
    const QList<QList<int>> groups = groupByOutput(rs, m_sources);

    std::mutex lock; // guards the counters and the results, and serialises the observer
    int started = 0;
    int finished = 0;
    std::vector<FileResult> results(static_cast<size_t>(total));
    std::vector<char> done(static_cast<size_t>(total), 0);
    std::atomic<int> nextGroup { 0 };

    // Starts one file unless a cancel came first. The check and the start share the lock, so
    // once requestCancel() has returned and any file in progress reports, nothing new starts.
    auto processOne = [&](int pos) -> bool {
        const QString name = m_sources.at(pos);
        {
            std::lock_guard<std::mutex> g(lock);
            if (m_cancel.load())
                return false;
            ++started;
            if (m_observer.fileStarted)
                m_observer.fileStarted({ started, total, BatchProgressValue(started, total), pos, name });
        }
        FileResult r = m_step(rs, name, m_kit);
        {
            std::lock_guard<std::mutex> g(lock);
            ++finished;
            results[size_t(pos - 1)] = r;
            done[size_t(pos - 1)] = 1;
            if (m_observer.fileFinished)
                m_observer.fileFinished({ pos, finished, total, name, r });
        }
        return true;
    };
    auto worker = [&]() {
        for (;;) {
            const int g = nextGroup.fetch_add(1);
            if (g >= groups.size())
                return;
            for (int pos : groups.at(g))
                if (!processOne(pos))
                    return;
        }
    };

    const int workers = qMin(jobs(), int(groups.size()));
    qCDebug(lcEngine) << "run of" << total << "files from" << rs.inportFolder << "to"
                      << rs.output.exportFolder << "as" << (rs.output.format ? rs.output.format->key : "?")
                      << "frame" << (rs.frame.enabled ? rs.frame.path : QStringLiteral("off")) << "on"
                      << workers << "workers";
    if (workers <= 1) {
        worker();
    } else {
        std::vector<std::thread> pool;
        pool.reserve(size_t(workers));
        for (int i = 0; i < workers; ++i)
            pool.emplace_back(worker);
        for (auto& t : pool)
            t.join();
    }

    for (int pos = 1; pos <= total; ++pos) {
        if (!done[size_t(pos - 1)])
            continue;
        const FileResult& r = results[size_t(pos - 1)];
        switch (r.outcome) {
        case FileOutcome::Converted:
            ++summary.converted;
            break;
        case FileOutcome::RefusedByGuard:
            ++summary.refusedByGuard;
            break;
        default:
            summary.failed.append({ m_sources.at(pos), r.outcome, r.reason });
            break;
        }
    }
    // A cancel during the last file still counts: the folder is opened only after a run that
    // nobody stopped.
    summary.cancelled = m_cancel.load();
    if (!summary.cancelled && m_openFolder)
        m_openFolder(m_settings.kihon.ExportFolder);
    return summary;
}

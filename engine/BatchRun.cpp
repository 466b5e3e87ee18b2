#include "engine/BatchRun.h"

#include "engine/EngineLog.h"
#include "engine/OutputName.h"
#include "engine/OutputWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <algorithm>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

QString BatchNoFilesText()
{
    return QCoreApplication::translate("BatchRun", "変換対象ﾌｧｲﾙが見つかりませんでした!?");
}

QString BatchNoTargetText(const QString& folder)
{
    return QCoreApplication::translate("BatchRun", "保存先ﾌｫﾙﾀﾞが見つかりませんでした!?\n%1")
        .arg(QDir::toNativeSeparators(folder));
}

QString BatchUnlistedReason(const UnlistedEntry& entry)
{
    return entry.folder
        ? QCoreApplication::translate(
            "BatchRun", "読み込めません: ﾌｫﾙﾀﾞ名が UTF-8 でないため、中を変換できません")
        : QCoreApplication::translate("BatchRun", "読み込めません: ﾌｧｲﾙ名が UTF-8 でないため、開けません");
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

BatchRun::BatchRun(const RunSettings& settings, ImageKit& kit)
    : m_settings(settings)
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
    const bool modern = m_settings.modernSources;
    m_unreadable.clear();
    if (m_settings.subfolders) {
        m_sources = SourceFileList::buildForTree(
            m_settings.inportFolder, modern, m_settings.output.exportFolder, &m_unreadable);
        for (const QString& folder : m_unreadable)
            qCWarning(lcEngine) << "folder cannot be read, left out:" << folder;
    } else {
        m_sources = SourceFileList::buildForFolder(m_settings.inportFolder, modern);
    }
    m_prepared = true;
    m_plan.reset();
    return m_sources.count() + int(m_sources.unlisted().size());
}

const RunPlan& BatchRun::plan()
{
    if (!m_prepared)
        prepare();
    if (!m_plan)
        m_plan = std::make_unique<RunPlan>(RunPlan::make(m_settings, m_sources, m_kit));
    return *m_plan;
}

QString BatchRun::preflight()
{
    // Once here rather than once per file, where it would fail every file alike.
    if (!QFileInfo(m_settings.output.exportFolder).isDir())
        return BatchNoTargetText(m_settings.output.exportFolder);
    return SourcesReplacedText(plan());
}

QString BatchRun::outputPathOf(const RunSettings& rs, const QString& sourceName)
{
    return PlannedOutputPath(rs.output, sourceName);
}

void BatchRun::planOutputNames(RunSettings& rs, const SourceFileList& sources, const ImageKit& kit)
{
    const QString& pattern = rs.output.namePattern;
    if (isTitlePattern(pattern) || !rs.output.format)
        return;
    const bool needsDate = patternUsesDate(pattern);
    auto plan = std::make_shared<QHash<QString, QString>>();
    plan->reserve(sources.count());
    for (int pos = 1; pos <= sources.count(); ++pos) {
        const QString name = sources.at(pos);
        const QDateTime shot
            = needsDate ? ShootingDate(kit, JoinFolderAndName(rs.inportFolder, name)) : QDateTime();
        plan->insert(name, OutputPathFor(rs.output, name, pos, shot));
    }
    rs.output.plannedPaths = plan;
}

namespace
{

// Sources whose outputs may meet share a key: the same path, or with "add a number" the same
// name before any "_<digits>" (a.jpg, its a_2.jpg and a source named a_2.jpg).
QString groupKey(const RunSettings& rs, const QString& sourceName)
{
    QString path = BatchRun::outputPathOf(rs, sourceName);
    if (path.isEmpty())
        return QString();
    path = QDir::cleanPath(path);
    if (rs.output.addNumber && rs.output.format) {
        const QString extension = QString::fromLatin1(rs.output.format->extension);
        const qsizetype slash = path.lastIndexOf(u'/');
        const QString stem = NumberingStem(path.mid(slash + 1).chopped(extension.size()));
        path = path.left(slash + 1) + stem + extension;
    }
    // Folding case only ever merges groups, which costs parallelism but never correctness,
    // and keeps a.jpg and A.jpg together on a case-insensitive volume.
    return path.toCaseFolded();
}

} // namespace

int BatchRun::shareOf(const RunSettings& rs, const QString& sourceName, int shares)
{
    if (shares <= 1)
        return 0;
    // FNV-1a over the key relative to the target folder: the same on every machine and run,
    // wherever the target is mounted.
    QString key = groupKey(rs, sourceName);
    const QString root = QDir::cleanPath(rs.output.exportFolder).toCaseFolded();
    if (key.startsWith(root))
        key = key.mid(root.size());
    if (key.isEmpty())
        key = sourceName;
    quint32 h = 2166136261u;
    for (QChar c : key) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return int(h % quint32(shares));
}

QList<QList<int>> BatchRun::groupByOutput(const RunSettings& rs, const SourceFileList& sources)
{
    QList<QList<int>> groups;
    QHash<QString, int> groupOfKey;
    for (int pos = 1; pos <= sources.count(); ++pos) {
        const QString key = groupKey(rs, sources.at(pos));
        if (key.isEmpty()) {
            groups.append(QList<int> { pos });
            continue;
        }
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
    summary.unreadableFolders = m_unreadable;
    if (m_sources.count() == 0 && m_sources.unlisted().isEmpty()) {
        summary.noFiles = true;
        return summary;
    }

    const RunPlan& thePlan = plan();
    const RunSettings& rs = thePlan.settings;
    QList<QList<int>> groups = groupByOutput(rs, m_sources);
    if (m_shards > 1) {
        QList<QList<int>> mine;
        for (const QList<int>& g : groups)
            if (shareOf(rs, m_sources.at(g.first()), m_shards) == m_shard - 1)
                mine.append(g);
        groups = mine;
    }
    int total = 0;
    for (const QList<int>& g : groups)
        total += int(g.size());
    summary.total = total;
    RemoveStaleTemporaries(rs.output, m_sources);

    std::mutex lock; // guards the counters and the results, and serialises the observer
    int started = 0;
    int finished = 0;
    const int listed = m_sources.count();
    std::vector<FileResult> results(static_cast<size_t>(listed));
    std::vector<char> done(static_cast<size_t>(listed), 0);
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
        // A clash the plan gave to an earlier source fails here whatever the order of the
        // workers, so the result never depends on --jobs.
        const PlannedFile& planned = thePlan.files.at(pos - 1);
        FileResult r;
        if (planned.action == PlannedAction::Clash) {
            r.outcome = FileOutcome::NotWritten;
            r.outputPath = planned.outputPath;
            r.reason = planned.reason;
        } else {
            r = m_step(rs, name, m_kit);
        }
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
        bool fewer = false;
        for (int i = 0; i < workers && !fewer; ++i) {
            // A thread the system will not start (no memory for its stack under a limit, too
            // many threads) means fewer workers, not an aborted run: this thread works too.
            try {
                pool.emplace_back(worker);
            } catch (const std::system_error& e) {
                qCDebug(lcEngine) << "started" << pool.size() << "of" << workers << "workers:" << e.what();
                fewer = true;
            }
        }
        if (fewer)
            worker();
        for (auto& t : pool)
            t.join();
    }

    for (int pos = 1; pos <= listed; ++pos) {
        if (!done[size_t(pos - 1)])
            continue;
        const FileResult& r = results[size_t(pos - 1)];
        switch (r.outcome) {
        case FileOutcome::Converted:
            ++summary.converted;
            if (!r.note.isEmpty()) {
                auto same = [&r](const QPair<QString, int>& n) { return n.first == r.note; };
                const auto it = std::find_if(summary.notes.begin(), summary.notes.end(), same);
                if (it == summary.notes.end())
                    summary.notes.append({ r.note, 1 });
                else
                    ++it->second;
            }
            break;
        case FileOutcome::RefusedByGuard:
            ++summary.refusedByGuard;
            break;
        default:
            summary.failed.append({ m_sources.at(pos), r.outcome, r.reason });
            break;
        }
    }
    // Entries that could not even be listed belong to the first share only, so the shares
    // together still name each once.
    if (m_shard == 1) {
        for (const UnlistedEntry& e : m_sources.unlisted()) {
            ++summary.total;
            summary.failed.append({ e.shownName, FileOutcome::Unreadable, BatchUnlistedReason(e) });
        }
    }
    // A cancel during the last file still counts: the folder is opened only after a run that
    // nobody stopped.
    summary.cancelled = m_cancel.load();
    if (!summary.cancelled && m_openFolder)
        m_openFolder(m_settings.output.exportFolder);
    return summary;
}

#include "engine/RunPlan.h"

#include "engine/BatchRun.h"
#include "engine/OutputName.h"
#include "engine/OutputWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace
{

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Anything at all under that name, a broken link or a hidden file included.
bool entryExists(const QString& path)
{
    return entryIdentity(path).valid;
}

// Decides in list order which source owns a name below the target, as a file or as a folder;
// whoever comes first keeps it, whatever order the workers later meet it in.
class NameBook
{
public:
    NameBook(const SourceFileList& sources, bool foldCase)
        : m_sources(sources)
        , m_foldCase(foldCase)
    {
    }

    QString key(const QString& path) const
    {
        const QString k = QDir::cleanPath(path);
        return m_foldCase ? k.toCaseFolded() : k;
    }

    // The folders the output of pos needs below the target, taken for pos; a clash's reason
    // (nothing taken) when one of them is an earlier output or a file already there.
    QString takeFolders(const QString& exportFolder, const QString& subfolder, int pos, QString& other)
    {
        if (subfolder.isEmpty())
            return {};
        QStringList fresh;
        QString folder = exportFolder;
        for (const QString& part : subfolder.split(u'/')) {
            folder = JoinFolderAndName(folder, part);
            const QString k = key(folder);
            if (m_folders.contains(k))
                continue;
            if (const auto it = m_files.constFind(k); it != m_files.constEnd()) {
                other = m_sources.at(*it);
                return QCoreApplication::translate(
                    "RunPlan", "出力先ﾌｫﾙﾀﾞを作れません: %1 (先の %2 の出力と同じ名前です)")
                    .arg(shown(folder), other);
            }
            const QFileInfo info(folder);
            if (info.exists() && !info.isDir())
                return QCoreApplication::translate(
                    "RunPlan", "出力先ﾌｫﾙﾀﾞを作れません: %1 (同じ名前のﾌｧｲﾙがあります)")
                    .arg(shown(folder));
            fresh.append(k);
        }
        for (const QString& k : fresh)
            m_folders.insert(k, pos);
        return {};
    }

    // Why path cannot be a file: an earlier output's folder, or a folder already there.
    QString folderInTheWay(const QString& path, QString& other) const
    {
        const QString k = key(path);
        if (const auto it = m_folders.constFind(k); it != m_folders.constEnd()) {
            other = m_sources.at(*it);
            return QCoreApplication::translate(
                "RunPlan", "同じ名前のﾌｫﾙﾀﾞがあるため書き出せません: %1 (先の %2 の出力先です)")
                .arg(shown(path), other);
        }
        if (!m_files.contains(k) && QFileInfo(path).isDir())
            return QCoreApplication::translate("RunPlan", "同じ名前のﾌｫﾙﾀﾞがあるため書き出せません: %1")
                .arg(shown(path));
        return {};
    }

    bool taken(const QString& path) const
    {
        const QString k = key(path);
        return m_files.contains(k) || m_folders.contains(k) || entryExists(path);
    }

    // Records pos as a writer of path; returns the group of every writer of that name so far.
    QList<int>& write(const QString& path, int pos)
    {
        const QString k = key(path);
        m_files.insert(k, pos); // keeps the first writer
        auto it = m_writers.find(k);
        if (it == m_writers.end()) {
            m_order.append(k);
            it = m_writers.insert(k, {});
        }
        it->append(pos);
        return *it;
    }

    QList<QList<int>> groups() const
    {
        QList<QList<int>> all;
        for (const QString& k : m_order)
            all.append(m_writers.value(k));
        return all;
    }

private:
    const SourceFileList& m_sources;
    bool m_foldCase;
    QHash<QString, int> m_files; // first writer of each output file
    QHash<QString, int> m_folders; // first source that needs each output folder
    QHash<QString, QList<int>> m_writers;
    QStringList m_order;
};

} // namespace

RunPlan RunPlan::make(const RunSettings& settings, const SourceFileList& sources, const ImageKit& kit)
{
    RunPlan plan;
    plan.settings = settings;
    RunSettings& rs = plan.settings;
    BatchRun::planOutputNames(rs, sources, kit);
    const OutputOptions& out = rs.output;
    const QString extension = out.format ? QString::fromLatin1(out.format->extension) : QString();
    NameBook book(sources, out.format && namesIgnoreCase(out.exportFolder));
    auto paths = std::make_shared<QHash<QString, QString>>();
    auto numbers = std::make_shared<QHash<QString, int>>();
    paths->reserve(sources.count());

    plan.files.reserve(sources.count());
    for (int pos = 1; pos <= sources.count(); ++pos) {
        PlannedFile f;
        f.sourceName = sources.at(pos);
        f.outputPath = BatchRun::outputPathOf(rs, f.sourceName);
        if (f.outputPath.isEmpty()) {
            f.action = PlannedAction::UnknownFormat;
            plan.files.append(f);
            continue;
        }
        QString clash = out.subfolders
            ? book.takeFolders(out.exportFolder, SourceSubfolder(f.sourceName), pos, f.other)
            : QString();
        if (clash.isEmpty() && out.addNumber) {
            // The names numbering takes in the run: the first that nothing holds, nor an
            // earlier source takes.
            const QString base = f.outputPath;
            for (int n = 2; book.taken(f.outputPath); ++n) {
                f.outputPath = NumberedPath(base, extension, n);
                numbers->insert(f.sourceName, n);
            }
        } else if (clash.isEmpty()) {
            clash = book.folderInTheWay(f.outputPath, f.other);
        }
        if (!clash.isEmpty()) {
            f.action = PlannedAction::Clash;
            f.reason
                = QCoreApplication::translate("ConvertFile", "書き込めません") + QStringLiteral(": ") + clash;
        } else {
            book.write(f.outputPath, pos);
        }
        paths->insert(f.sourceName, f.outputPath);
        plan.files.append(f);
    }
    rs.output.plannedPaths = paths;
    rs.output.plannedNumbers = numbers;

    // Only a replacing run can replace a source, and only over a name that is there now: the
    // sources are looked up only then (a tree of new outputs costs no extra file look-up).
    const bool mayReplace = !out.overWrite && !out.addNumber && out.format;
    const QList<QList<int>> groups = book.groups();
    QList<bool> exists;
    exists.reserve(groups.size());
    bool anyExists = false;
    for (const QList<int>& group : groups) {
        exists.append(!out.addNumber && entryExists(plan.files.at(group.first() - 1).outputPath));
        anyExists = anyExists || exists.last();
    }
    if (mayReplace && anyExists) {
        auto ids = std::make_shared<QSet<FileIdentity>>();
        for (int pos = 1; pos <= sources.count(); ++pos) {
            const QString path = JoinFolderAndName(rs.inportFolder, sources.at(pos));
            for (const FileIdentity& id : { entryIdentity(path), fileIdentity(path) })
                if (id.valid)
                    ids->insert(id);
        }
        rs.sourceFiles = ids;
    }

    for (qsizetype g = 0; g < groups.size(); ++g) {
        const QList<int>& group = groups.at(g);
        if (out.addNumber)
            continue; // every name of its own, free when planned
        const QString path = plan.files.at(group.first() - 1).outputPath;
        bool isSource = false;
        if (exists.at(g) && rs.sourceFiles) {
            const FileIdentity entry = entryIdentity(path), target = fileIdentity(path);
            isSource = rs.sourceFiles->contains(entry) || (target.valid && rs.sourceFiles->contains(target));
            if (isSource)
                plan.replacedSources.append(shown(path));
        }
        for (int pos : group) {
            PlannedFile& f = plan.files[pos - 1];
            if (out.overWrite) {
                if (!CanWriteOutput(f.outputPath, true)) {
                    f.action = PlannedAction::RefusedByGuard;
                } else if (pos != group.first()) {
                    f.action = PlannedAction::RefusedByGuard;
                    f.other = sources.at(group.first());
                }
                continue;
            }
            f.replacesExisting = exists.at(g) || pos != group.first();
            f.replacesSource = isSource;
            if (pos != group.last()) {
                f.action = PlannedAction::ReplacedByLater;
                f.other = sources.at(group.last());
            } else if (group.size() > 1) {
                f.other = sources.at(group.at(group.size() - 2));
            }
        }
    }
    return plan;
}

QString SourcesReplacedText(const RunPlan& plan)
{
    const QStringList& replaced = plan.replacedSources;
    if (replaced.isEmpty())
        return {};
    constexpr int kNamed = 3;
    QString names = replaced.mid(0, kNamed).join(QStringLiteral("、"));
    if (replaced.size() > kNamed)
        names += QStringLiteral("、…");
    return QCoreApplication::translate("RunPlan",
        "変換後のﾌｧｲﾙが変換元の写真を置き換えてしまうため、変換を始めません (%1 ﾌｧｲﾙ: %2)。\n"
        "保存先ﾌｫﾙﾀﾞを変換元と別にするか、「同一ファイル名の上書禁止」か「番号を付けて別名で書き出す」を"
        "選んで下さい。")
        .arg(QString::number(replaced.size()), names);
}

/*
 * Predicts what a run would do to each source without converting. First each source, by its
 * 1-based position, gets its output path, marked Write, or UnknownFormat when no path comes back.
 * Then the groups of sources that BatchRun::groupByOutput puts on one output are walked: with
 * overWrite set, only the group's first may write, and only where CanWriteOutput allows; without
 * it, each writes in turn and all but the last are replaced.
 */
#include "cli/DryRunPlan.h"

#include "common/FileExists.h"
#include "engine/BatchRun.h"
#include "engine/OutputWriter.h"

QList<PlannedFile> planDryRun(const RunSettings& rs, const SourceFileList& sources)
{
    QList<PlannedFile> plan;
    for (int pos = 1; pos <= sources.count(); ++pos) {
        PlannedFile f;
        f.sourceName = sources.at(pos);
        f.outputPath = BatchRun::outputPathOf(rs, f.sourceName);
        f.action = f.outputPath.isEmpty() ? PlannedAction::UnknownFormat : PlannedAction::Write;
        plan.append(f);
    }
    // The same groups the run uses, so the plan and the run agree on which names collide.
    for (const QList<int>& group : BatchRun::groupByOutput(rs, sources)) {
        // Numbered names are found only while writing; nothing is refused or replaced.
        if (plan[group.first() - 1].action == PlannedAction::UnknownFormat || rs.output.addNumber)
            continue;
        const QString first = sources.at(group.first());
        const QString last = sources.at(group.last());
        // Every member of a group shares one output path, so the first's is checked once for all.
        const bool exists = FileExists(plan[group.first() - 1].outputPath);
        for (int pos : group) {
            PlannedFile& f = plan[pos - 1];
            if (rs.output.overWrite) {
                if (!CanWriteOutput(f.outputPath, true)) {
                    f.action = PlannedAction::RefusedByGuard;
                } else if (pos != group.first()) {
                    f.action = PlannedAction::RefusedByGuard;
                    f.other = first;
                }
            } else {
                // Group {2,5,7}: sources 2 and 5 become ReplacedByLater naming 7; source 7 stays
                // Write, naming 5, with replacesExisting set.
                f.replacesExisting = exists || pos != group.first();
                if (pos != group.last()) {
                    f.action = PlannedAction::ReplacedByLater;
                    f.other = last;
                } else if (group.size() > 1) {
                    f.other = sources.at(group.at(group.size() - 2));
                }
            }
        }
    }
    return plan;
}

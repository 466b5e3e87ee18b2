#pragma once
// Everything mivora-cli prints about a run: a progress bar on a terminal or one line per file
// otherwise, the closing summary, and the dry-run list. --quiet keeps only the failures.
// The batch run calls fileStarted/fileFinished one at a time, from its workers.
#include "engine/BatchRun.h"
#include "engine/RunPlan.h"

#include <QList>
#include <QString>
#include <cstdio>

class CliReporter
{
public:
    CliReporter(std::FILE* out, bool terminal, bool quiet);

    void fileStarted(const BatchProgress& p);
    void fileFinished(const BatchFileReport& r);
    void noFiles();
    void summary(const BatchSummary& s, const QString& exportFolder);
    // kinds: the wildcards the source list was made of ("*.jpg", ...), listed first.
    // unlisted: entries whose names cannot be read, listed after the plan as the run fails them.
    void dryRun(const QList<PlannedFile>& plan, const QString& exportFolder, const QStringList& kinds = {},
        const QList<UnlistedEntry>& unlisted = {});

    // The reason of a failed file, also when the step gave none.
    static QString reasonText(FileOutcome outcome, const QString& reason);

private:
    void print(const QString& text);
    void drawBar();
    void clearBar();

    std::FILE* m_out;
    bool m_terminal;
    bool m_quiet;
    bool m_barShown = false;
    int m_done = 0;
    int m_total = 0;
    QString m_current;
};

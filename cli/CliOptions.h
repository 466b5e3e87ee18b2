#pragma once
// The command line of mivora-cli: what the user asked for, parsed without side effects.
#include <QString>
#include <QStringList>

// Exit statuses, documented in --help and the README.
enum CliExit {
    kExitOk = 0, // no file failed (an empty folder included)
    kExitFilesFailed = 1, // at least one file could not be converted
    kExitUsage = 2, // bad command line, or a preset that cannot be loaded
    kExitInterrupted = 130, // stopped with Ctrl+C after the files in progress
    kExitTerminated = 143, // stopped by SIGTERM (timeout, Slurm, systemd), as after Ctrl+C
};

struct CliOptions {
    QString presetPath;
    QString inputFolder; // empty: the preset's InportFolder
    QString outputFolder; // empty: the preset's ExportFolder
    int jobs = 0; // 0: one worker per core
    int shard = 1; // --shard K/N: this run converts share K of N
    int shards = 1;
    bool dryRun = false;
    bool quiet = false;
    bool help = false;
};

// args without the program name. On failure returns false with a message in error.
// --help wins over everything else that follows or precedes it, so "mivora-cli --help" always
// answers, even with other mistakes on the line.
bool parseCliOptions(const QStringList& args, CliOptions& options, QString& error);

// The --help text.
QString cliHelpText();

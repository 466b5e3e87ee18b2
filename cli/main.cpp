// mivora-cli: one batch conversion from a preset file, without windows.
#include "cli/CliOptions.h"
#include "cli/CliPreset.h"
#include "cli/CliReporter.h"
#include "cli/DryRunPlan.h"
#include "engine/BatchRun.h"
#include "platform/AllocatorTuning.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QGuiApplication>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace
{

std::atomic<BatchRun*> g_run { nullptr };

// Ctrl+C lets the files in progress finish (a half-written output is never left anyway); the
// handler resets itself, so a second Ctrl+C ends the program at once.
void onInterrupt(int)
{
    if (BatchRun* run = g_run.load())
        run->requestCancel();
    static const char msg[] = "\n中断しています... (処理中のﾌｧｲﾙを書き終えます)\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, msg, sizeof msg - 1);
}

void installInterruptHandler()
{
    struct sigaction sa = {};
    sa.sa_handler = onInterrupt;
    sa.sa_flags = SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
}

void printErr(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stderr);
}

QString absoluteFolder(const QString& folder)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(folder));
}

} // namespace

int main(int argc, char** argv)
{
    tuneAllocatorForLargeImages();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    CliOptions options;
    QString error;
    if (!parseCliOptions(args, options, error)) {
        printErr(QStringLiteral("mivora-cli: %1\n使い方は mivora-cli --help で表示します。\n").arg(error));
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(cliHelpText().toUtf8().constData(), stdout);
        return kExitOk;
    }

    // The date stamp draws text with QPainter, which needs a GUI application; the offscreen
    // platform gives one without a display. It also comes before programFolder(), which asks it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    Settings settings;
    if (!loadCliPreset(options.presetPath, programFolder(), settings, error)) {
        printErr(QStringLiteral("mivora-cli: %1\n").arg(error));
        return kExitUsage;
    }
    if (!options.inputFolder.isEmpty())
        settings.kihon.InportFolder = absoluteFolder(options.inputFolder);
    if (!options.outputFolder.isEmpty())
        settings.kihon.ExportFolder = absoluteFolder(options.outputFolder);

    ImageKit kit;
    BatchRun run(settings, programFolder(), kit);
    run.setJobs(options.jobs);
    CliReporter reporter(stdout, ::isatty(STDOUT_FILENO) == 1, options.quiet);

    if (run.prepare() == 0) {
        reporter.noFiles();
        return kExitOk;
    }
    if (options.dryRun) {
        const RunSettings rs = RunSettings::fromSettings(settings, programFolder());
        reporter.dryRun(planDryRun(rs, run.sources()), settings.kihon.ExportFolder,
            SourceFileList::patterns(rs.modernSources));
        return kExitOk;
    }

    BatchObserver observer;
    observer.fileStarted = [&](const BatchProgress& p) { reporter.fileStarted(p); };
    observer.fileFinished = [&](const BatchFileReport& r) { reporter.fileFinished(r); };
    run.setObserver(observer);

    g_run.store(&run);
    installInterruptHandler();
    const BatchSummary summary = run.run();
    std::signal(SIGINT, SIG_DFL);
    g_run.store(nullptr);

    reporter.summary(summary, settings.kihon.ExportFolder);
    if (summary.cancelled)
        return kExitInterrupted;
    return summary.failed.isEmpty() ? kExitOk : kExitFilesFailed;
}

// mivora-cli: one batch conversion from a preset file, without windows.
#include "cli/CliFolders.h"
#include "cli/CliLog.h"
#include "cli/CliOptions.h"
#include "cli/CliPreset.h"
#include "cli/CliReporter.h"
#include "engine/BatchRun.h"
#include "platform/AllocatorTuning.h"
#include "platform/AppLanguage.h"
#include "platform/CommandLine.h"
#include "platform/ProgramFolder.h"
#include "runsetup/RunSettingsFromRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace
{

std::atomic<BatchRun*> g_run { nullptr };
volatile std::sig_atomic_t g_stopSignal = 0; // the signal that stopped the run, 0 for none
QByteArray g_interruptMessage; // translated before the handler is installed: no allocation in it

// Ctrl+C, and SIGTERM (what timeout, Slurm and systemd send), let the files in progress finish
// (a half-written output is never left anyway) and the summary be printed; the handler resets
// itself, so a second signal ends the program at once.
void onInterrupt(int signal)
{
    if (g_stopSignal == 0)
        g_stopSignal = signal;
    if (BatchRun* run = g_run.load())
        run->requestCancel();
    [[maybe_unused]] const ssize_t n
        = ::write(STDERR_FILENO, g_interruptMessage.constData(), size_t(g_interruptMessage.size()));
}

void installInterruptHandler()
{
    g_interruptMessage
        = QCoreApplication::translate("mivora-cli", "\n中断しています... (処理中のﾌｧｲﾙを書き終えます)\n")
              .toUtf8();
#ifdef _WIN32
    // The C runtime of Windows resets the handler before calling it, as SA_RESETHAND does.
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
#else
    struct sigaction sa = {};
    sa.sa_handler = onInterrupt;
    sa.sa_flags = SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
#endif
}

QtMessageHandler g_qtHandler = nullptr;

// Qt warns while it sets up the GUI application that XDG_RUNTIME_DIR is not set (a cron job, a
// service, a container), though nothing here uses that folder. That one warning is dropped;
// every other message goes where it would have gone.
void dropRuntimeDirWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (g_qtHandler)
        g_qtHandler(type, context, message);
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
    useUtf8Console();
    const QStringList args = commandLineArguments(argc, argv);

    // The date stamp draws text with QPainter, which needs a GUI application; the offscreen
    // platform gives one without a display. It comes first: messages are translated through it,
    // and programFolder() asks it. Windows' own platform needs no display either, and there only
    // it finds the system's fonts.
#ifndef _WIN32
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    g_qtHandler = qInstallMessageHandler(dropRuntimeDirWarning);
    QGuiApplication app(argc, argv);
    installAppLanguage(app, systemAppLanguage(args));

    CliOptions options;
    QString error;
    if (!parseCliOptions(args, options, error)) {
        printErr(QCoreApplication::translate(
            "mivora-cli", "mivora-cli: %1\n使い方は mivora-cli --help で表示します。\n")
                     .arg(error));
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(cliHelpText().toUtf8().constData(), stdout);
        return kExitOk;
    }
    if (const QString problem = programFolderProblem(); !problem.isEmpty())
        printErr(QStringLiteral("mivora-cli: %1\n").arg(problem));

    Settings settings;
    if (!loadCliPreset(options.presetPath, programFolder(), settings, error)) {
        printErr(QStringLiteral("mivora-cli: %1\n").arg(error));
        return kExitUsage;
    }
    if (!options.inputFolder.isEmpty())
        settings.kihon.InportFolder = absoluteFolder(options.inputFolder);
    if (!options.outputFolder.isEmpty())
        settings.kihon.ExportFolder = absoluteFolder(options.outputFolder);
    qCDebug(lcCli) << "preset" << options.presetPath << "source" << settings.kihon.InportFolder << "target"
                   << settings.kihon.ExportFolder << "frame" << settings.frame.Frame << "jobs"
                   << options.jobs;
    if (!checkRunFolders(settings.kihon.InportFolder, settings.kihon.ExportFolder, error)) {
        printErr(QStringLiteral("mivora-cli: %1\n").arg(error));
        return kExitUsage;
    }

    ImageKit kit;
    BatchRun run(runSettingsFromRecord(settings, programFolder()), kit);
    run.setJobs(options.jobs);
    run.setShard(options.shard, options.shards);
    CliReporter reporter(stdout, ::isatty(STDOUT_FILENO) == 1, options.quiet);

    const int listed = run.prepare();
    for (const QString& folder : run.unreadableFolders())
        printErr(QCoreApplication::translate("mivora-cli", "mivora-cli: 読み込めないﾌｫﾙﾀﾞを飛ばします: %1\n")
                     .arg(QDir::toNativeSeparators(folder)));
    if (listed == 0) {
        reporter.noFiles();
        return kExitOk;
    }
    if (const QString problem = run.preflight(); !problem.isEmpty()) {
        printErr(QStringLiteral("mivora-cli: %1\n").arg(problem));
        return kExitUsage;
    }
    if (options.dryRun) {
        // The run's own plan, so the list shows exactly what the run would write.
        const RunPlan& plan = run.plan();
        QList<PlannedFile> mine;
        for (const PlannedFile& f : plan.files)
            if (BatchRun::shareOf(plan.settings, f.sourceName, options.shards) == options.shard - 1)
                mine.append(f);
        reporter.dryRun(mine, settings.kihon.ExportFolder,
            SourceFileList::patterns(plan.settings.modernSources),
            options.shard == 1 ? run.sources().unlisted() : QList<UnlistedEntry>());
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
    std::signal(SIGTERM, SIG_DFL);
    g_run.store(nullptr);

    reporter.summary(summary, settings.kihon.ExportFolder);
    if (summary.cancelled)
        return g_stopSignal == SIGTERM ? kExitTerminated : kExitInterrupted;
    return summary.failed.isEmpty() ? kExitOk : kExitFilesFailed;
}

// How long the preview takes to answer, with the preview's own job on one photo: a new photo
// (nothing decoded yet) and then one change of setting after another, each a fresh job as the
// window starts it. Prints a Markdown table of the median wall time and CPU time per step.
//
//   bench_preview FOLDER PROGRAM_FOLDER [REPS]
//   FOLDER holds the photo (the first one listed); PROGRAM_FOLDER holds 標準設定.pro and Frame/.
#include "platform/ProgramFolder.h"
#include "settings/basIO.h"
#include "ui/preview/PreviewJob.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace
{

double cpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_preview FOLDER PROGRAM_FOLDER [REPS]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString program = QString::fromLocal8Bit(argv[2]);
    const int reps = argc > 3 ? std::max(1, atoi(argv[3])) : 5;
    setProgramFolder(program);

    Settings base;
    int error = 0;
    PresetLoadContext ctx;
    ctx.programFolder = program;
    for (const QString& f : QDir(program + QStringLiteral("/Frame")).entryList({ QStringLiteral("*.bmp") }))
        ctx.frameTitles << QFileInfo(f).completeBaseName();
    if (!LoadPreset(base, program + QStringLiteral("/標準設定.pro"), error, ctx)) {
        std::fprintf(stderr, "the default preset does not load (%d)\n", error);
        return 2;
    }
    base.kihon.InportFolder = folder;
    base.kihon.NewWidth = 1600;
    base.kihon.NewHeight = 1200;

    const QString photo = QDir(folder).entryList(QDir::Files, QDir::Name).value(0);
    QTemporaryDir scratch;
    ImageKit kit;
    // Each change from the settings before it; the first row starts with nothing decoded.
    struct Step {
        const char* what;
        std::function<void(Settings&)> change;
    };
    const std::vector<Step> steps = {
        { "new photo (JPEG 1600 x 1200)", [](Settings&) {} },
        { "width 1600 -> 1200", [](Settings& s) { s.kihon.NewWidth = 1200; } },
        { "background white -> black", [](Settings& s) { s.backImage.BackColor = 1; } },
        { "date stamp on", [](Settings& s) { s.timeStamp.IsTimeStamp = 1; } },
        { "sharpen on", [](Settings& s) { s.other.IsSharp = 1; } },
        { "frame on",
            [&](Settings& s) {
                s.frame.IsFrame = 1;
                s.frame.Frame = ctx.frameTitles.value(0);
            } },
        { "JPEG quality 100 -> 60", [](Settings& s) { s.type.JpegQuality = 60; } },
        { "format PNG", [](Settings& s) { s.type.Type = 6; } },
        { "format WebP", [](Settings& s) { s.type.Type = 7; } },
        { "format AVIF", [](Settings& s) { s.type.Type = 8; } },
    };

    std::printf("| step | wall ms (median of %d) | CPU ms | decode reused | output |\n", reps);
    std::printf("|---|---:|---:|---|---|\n");
    Settings s = base;
    quint64 generation = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].change(s);
        std::vector<double> wall, cpu;
        PreviewOutcome last;
        for (int r = 0; r < reps; ++r) {
            PreviewSourceCache cache;
            if (i > 0) { // warm: the photo decoded as the window had it before this change
                PreviewRequest before;
                before.settings = base;
                before.programFolder = program;
                before.generation = ++generation;
                before.displaySize = QSize(800, 700);
                RunPreviewJob(before, kit, scratch.path(), cache);
            }
            PreviewRequest req;
            req.settings = s;
            req.programFolder = program;
            req.generation = ++generation;
            req.sourceName = photo;
            req.relist = i == 0;
            req.loadSource = i == 0;
            req.displaySize = QSize(800, 700);
            QElapsedTimer t;
            const double c0 = cpuMs();
            t.start();
            last = RunPreviewJob(req, kit, scratch.path(), cache);
            wall.push_back(t.nsecsElapsed() / 1e6);
            cpu.push_back(cpuMs() - c0);
        }
        std::printf("| %s | %.0f | %.0f | %s | %s |\n", steps[i].what, median(wall), median(cpu),
            last.decodeReused ? "yes" : "no",
            last.state == PreviewState::Converted ? qPrintable(QStringLiteral("%1 x %2 %3, %4 KB")
                                                                   .arg(last.outputSize.width())
                                                                   .arg(last.outputSize.height())
                                                                   .arg(last.outputSuffix)
                                                                   .arg(last.outputBytes / 1024))
                                                  : qPrintable(last.reason));
    }
    return 0;
}

/*
 * Sets up one shared conversion run for a fuzzer and then feeds each input through it.
 * initConvertFuzzer must run first: it starts the offscreen application, makes Inport, Export and
 * Frame folders under the scratch folder, draws a frame bitmap, and builds the g_settings and
 * g_kit that fuzzConvertOne reuses for every input. fuzzConvertOne writes the bytes as a source
 * file and calls ConvertFile. It aborts through FuzzSupport::fail when images stay alive, when a
 * converted output is not 64 x 48, or when a failed file leaves anything in the export folder.
 */
#include "FuzzConvert.h"

#include "FuzzSupport.h"
#include "engine/ConvertFile.h"
#include "engine/RunSettings.h"
#include "engine/kit/ImageKit.h"
#include "runsetup/RunSettingsFromRecord.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <memory>

namespace
{

// Created in initConvertFuzzer and dereferenced by fuzzConvertOne, so the init must come first.
std::unique_ptr<ImageKit> g_kit;
// Built once; per input, fuzzConvertOne changes only rawEmbeddedPreview.
RunSettings g_settings;

// A frame bitmap with a transparent (white) window, so the photo shows through the middle.
void writeFrame(const QString& path)
{
    // The 80 x 60 blue frame gets a white window from (8,8) to (71,51): 64 x 44 pixels inside an
    // 8-pixel border.
    QImage frame(80, 60, QImage::Format_RGB32);
    frame.fill(QColor(20, 40, 200));
    for (int y = 8; y < 52; ++y)
        for (int x = 8; x < 72; ++x)
            frame.setPixel(x, y, qRgb(255, 255, 255));
    // A failed save stops the run at setup.
    if (!frame.save(path, "BMP"))
        FuzzSupport::fail("cannot write the frame bitmap");
}

} // namespace

void initConvertFuzzer(int* argc, char*** argv, bool modernSources)
{
    FuzzSupport::initApplication(argc, argv);
    const QString root = FuzzSupport::scratchFolder();
    QDir(root).mkpath(QStringLiteral("Inport"));
    QDir(root).mkpath(QStringLiteral("Export"));
    QDir(root).mkpath(QStringLiteral("Frame"));
    // Named fuzz.bmp because the settings below select the frame "fuzz".
    writeFrame(root + QStringLiteral("/Frame/fuzz.bmp"));

    Settings s;
    s.kihon.InportFolder = root + QStringLiteral("/Inport");
    s.kihon.ExportFolder = root + QStringLiteral("/Export");
    // These two sizes are the 64 x 48 that fuzzConvertOne checks on every converted output.
    s.kihon.NewWidth = 64;
    s.kihon.NewHeight = 48;
    s.type.Type = 0;
    s.type.JpegQuality = 80;
    s.timeStamp.IsTimeStamp = 1;
    s.timeStamp.Format = QStringLiteral("gggee年m月d日(aaa) hh:nn");
    s.timeStamp.FontSize = 7;
    s.frame.IsFrame = 1;
    s.frame.FrameSize = 0;
    s.frame.Frame = QStringLiteral("fuzz");
    s.frame.Trans = 70;
    s.other.IsSharp = 1;
    s.other.Sharp = 40;
    s.mivora.ModernSources = modernSources ? 1 : 0;
    s.mivora.Metadata = 2; // every source's EXIF goes through the rewrite into the output
    g_settings = runSettingsFromRecord(s, root);
    g_kit = std::make_unique<ImageKit>();
    // Decoding is capped at four times kFuzzPixelLimit pixels.
    g_kit->setDecodeLimit(kFuzzPixelLimit * 4);
}

int fuzzConvertOne(const uint8_t* data, size_t size, const char* extension)
{
    // Every input of one target uses the same name, such as photo.dng, so writeBytes truncates the
    // previous input.
    const QString name = QStringLiteral("photo") + QLatin1String(extension);
    // When the source cannot be written, the input is skipped and still returns 0.
    if (!FuzzSupport::writeBytes(g_settings.inportFolder + QLatin1Char('/') + name, data, size))
        return 0;
    // Only a camera RAW looks at it: odd lengths take its embedded preview, even ones develop it.
    g_settings.rawEmbeddedPreview = (size & 1) != 0;
    const FileResult r = ConvertFile(g_settings, name, *g_kit);
    // Every image the kit handed out must be released by the time ConvertFile returns.
    if (g_kit->liveCount() != 0)
        FuzzSupport::fail("ConvertFile left images alive");
    if (r.outcome == FileOutcome::Converted) {
        // What was written must be a readable 64 x 48 picture.
        const QImage out(r.outputPath);
        if (out.size() != QSize(64, 48))
            FuzzSupport::fail("the output is not a 64 x 48 picture");
        // Removing the output keeps the export folder empty for the next failed input's check.
        QFile::remove(r.outputPath);
    } else if (!QDir(g_settings.output.exportFolder)
                    .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        FuzzSupport::fail("a failed file left something in the target folder");
    }
    return 0;
}

#include "engine/ConvertFile.h"

#include "engine/DateStamp.h"
#include "engine/EngineLog.h"
#include "engine/JpegRecompression.h"
#include "engine/OutputWriter.h"
#include "engine/ScopedImage.h"
#include "engine/basEffectIKSharp.h"
#include "engine/basPictureGousei1.h"
#include "engine/basPictureGousei2.h"
#include "engine/basPictureResize.h"
#include "engine/kit/FailureReason.h"
#include "platform/FileIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>

namespace
{

FileResult failed(FileOutcome outcome, const QString& reason, const QString& path = {})
{
    FileResult r;
    r.outcome = outcome;
    r.outputPath = path;
    r.reason = reason;
    return r;
}

// The step's headline followed by the cause its detector left, when it left one.
QString withCause(const QString& headline)
{
    const QString cause = failureReason();
    return cause.isEmpty() ? headline : headline + QStringLiteral(": ") + cause;
}

const char* outcomeName(FileOutcome o)
{
    switch (o) {
    case FileOutcome::Converted:
        return "converted";
    case FileOutcome::RefusedByGuard:
        return "refused by the overwrite guard";
    case FileOutcome::Unreadable:
        return "unreadable";
    case FileOutcome::NotComposed:
        return "not composed";
    case FileOutcome::NotWritten:
        return "not written";
    }
    return "?";
}

// The originals' last guard, whatever the plan said: the output path when writing there would
// replace a file of the source list (the run's, else this file's own), else empty. Only a
// replacing run can: the guard refuses every existing name and numbering passes over them.
QString sourceAtOutput(const RunSettings& s, const QString& sourceName, const QString& sourcePath)
{
    if (s.output.overWrite || s.output.addNumber || !s.output.format)
        return {};
    const QString path = PlannedOutputPath(s.output, sourceName);
    const FileIdentity entry = entryIdentity(path);
    if (!entry.valid)
        return {};
    const FileIdentity file = fileIdentity(path);
    bool hit = false;
    if (s.sourceFiles) {
        hit = s.sourceFiles->contains(entry) || (file.valid && s.sourceFiles->contains(file));
    } else {
        const FileIdentity own = fileIdentity(sourcePath);
        hit = entry == own || file == own;
    }
    return hit ? path : QString();
}

} // namespace

LoadHint DecodeHintFor(const RunSettings& s)
{
    // Nearest-neighbour scaling picks source pixels, so it must see the full decode.
    if (!s.resize.interpolate)
        return {};
    // The geometry ResizePicture will use for a sw x sh upright photo.
    auto geometry = [s](int sw, int sh) {
        ResizeSettings fit = s.resize;
        if (s.frame.enabled && s.frame.takeFrameSize)
            fit.sizeMode = SizeMode::Box; // the frame's size wins over a side mode
        fit = resizeSettingsForPhoto(fit, sw, sh);
        int W = fit.W, H = fit.H;
        if (s.frame.enabled && s.frame.takeFrameSize) {
            // The output takes the frame's size; its header tells it without decoding.
            const QSize frame = QImageReader(s.frame.path).size();
            if (!frame.isValid())
                return ResizeGeometry {};
            W = frame.width();
            H = frame.height();
        }
        return computeResizeGeometry(
            sw, sh, W, H, fit.safeZone, fit.percent, fit.keep, fit.trim, fit.noEnlarge);
    };
    LoadHint hint;
    hint.minSizeFor = [geometry](int sw, int sh) {
        // The photo is scaled once to scaledW x scaledH (trim crops after scaling), so a decode
        // of at least that size (the kit asks for twice that where it can) keeps what the
        // reduction needs.
        const ResizeGeometry g = geometry(sw, sh);
        return g.ok ? QSize(g.scaledW, g.scaledH) : QSize();
    };
    hint.keptFor = [geometry](int sw, int sh) {
        const ResizeGeometry g = geometry(sw, sh);
        if (!g.ok || !g.crop)
            return QRect();
        return QRect(QPoint(g.cropRect.left, g.cropRect.top), QPoint(g.cropRect.right, g.cropRect.bottom));
    };
    // That size is exactly what ResizePicture scales the photo to, with the same filter.
    hint.reduceToMinSize = true;
    return hint;
}

namespace
{

// The first step: fills source, or says why it could not (an Unreadable result); Converted means read.
FileResult loadOne(
    const RunSettings& s, const QString& sourceName, ImageKit& kit, const LoadHint& hint, ScopedImage& source)
{
    const QString sourcePath = JoinFolderAndName(s.inportFolder, sourceName);
    const QString ending = sourcePath.right(4).toLower();
    const bool isJpeg = ending == QLatin1String(".jpg") || ending == QLatin1String("jpeg");
    const bool isBmp = ending == QLatin1String(".bmp");

    // Each step reads only the reason its own failure left.
    clearFailureReason();
    if (s.modernSources) {
        // By content: a file whose name lies is read as what it is, or fails with the reason.
        LoadHint asked = hint;
        asked.rawEmbeddedPreview = s.rawEmbeddedPreview;
        source.reset(kit.loadPicture(sourcePath, asked, qRgb(s.resize.red, s.resize.green, s.resize.blue)));
    } else if (isJpeg)
        source.reset(kit.IKJpegFileLoad(sourcePath, hint));
    else if (isBmp)
        source.reset(kit.IKBmpFileLoad(sourcePath));
    else
        setFailureReason(QCoreApplication::translate("ConvertFile", "JPEG でも BMP でもありません"));
    if (!source)
        return failed(
            FileOutcome::Unreadable, withCause(QCoreApplication::translate("ConvertFile", "読み込めません")));
    return FileResult { FileOutcome::Converted, QString(), QString(), QString() };
}

// keepSource: the caller reuses the source (a preview), so it is not freed early.
FileResult convertLoaded(
    const RunSettings& s, const QString& sourceName, ImageKit& kit, ScopedImage& source, bool keepSource)
{
    const QString ending = sourceName.right(4).toLower();
    const bool isJpeg = ending == QLatin1String(".jpg") || ending == QLatin1String("jpeg");

    clearFailureReason();
    const FrameRunSettings& frame = s.frame;
    // A side mode gives each photo its own box, which the frame is then stretched to; the
    // frame-size mode keeps the frame's size.
    ResizeSettings fit = s.resize;
    if (frame.enabled && frame.takeFrameSize) {
        fit.sizeMode = SizeMode::Box;
    } else if (fit.sizeMode != SizeMode::Box) {
        ImageInfo info;
        if (kit.IKGetImageType(source.get(), info))
            fit = resizeSettingsForPhoto(fit, info.photo.width, info.photo.height);
    }
    ScopedImage result(kit);
    if (frame.enabled && frame.takeFrameSize)
        result.reset(ComposeOnFrameSize(kit, source.get(), frame.path, frame.opacity, true, frame.keyRed,
            frame.keyGreen, frame.keyBlue, fit));
    else if (frame.enabled)
        result.reset(ComposeWithFrame(kit, source.get(), frame.path, frame.opacity, true, frame.keyRed,
            frame.keyGreen, frame.keyBlue, fit));
    else
        result.reset(ResizePicture(kit, source.get(), fit));
    if (!result)
        return failed(FileOutcome::NotComposed,
            withCause(QCoreApplication::translate("ConvertFile", "画像を作成できません")));

    // The date comes from the EXIF kept with the decode; a BMP source has none.
    ExifInfo exif;
    const bool hasExif = (isJpeg || s.modernSources) && kit.IKImageExifInfo(source.get(), exif);
    // A stamp asked for and not drawn would go unnoticed among hundreds of photos.
    clearFailureReason();
    if (s.stamp.enabled && hasExif
        && DrawDateStamp(kit, result.get(), exif, s.stamp.look) == StampResult::Failed)
        return failed(FileOutcome::NotComposed,
            withCause(QCoreApplication::translate("ConvertFile", "日付を入れられません")));
    ImageInfo photo, output;
    const JpegRecompression keptJpeg
        = kit.IKGetImageType(source.get(), photo) && kit.IKGetImageType(result.get(), output)
        ? recompressJpegSource(s, JoinFolderAndName(s.inportFolder, sourceName),
            QSize(photo.photo.width, photo.photo.height), QSize(output.held.width, output.held.height),
            s.stamp.enabled && hasExif)
        : JpegRecompression {};
    // The source is no longer needed; freeing it now keeps a worker's peak memory down.
    if (!keepSource)
        source.reset();

    if (s.finish.sharpen) {
        clearFailureReason();
        const ImageHandle before = result.release();
        result.reset(SharpenPicture(kit, before, s.finish.sharpness));
        if (result.get() == before)
            return failed(FileOutcome::NotComposed,
                withCause(QCoreApplication::translate("ConvertFile", "ｼｬｰﾌﾟにできません")));
    }

    if (const QString original = sourceAtOutput(s, sourceName, JoinFolderAndName(s.inportFolder, sourceName));
        !original.isEmpty())
        return failed(FileOutcome::NotWritten,
            QCoreApplication::translate(
                "ConvertFile", "書き込めません: 変換元の写真を置き換えるため書き出しません: %1")
                .arg(QDir::toNativeSeparators(original)),
            original);

    clearFailureReason();
    const WriteResult written
        = WriteOutput(kit, result.get(), sourceName, s.output, exif.block, keptJpeg.jxl);
    switch (written.outcome) {
    case WriteOutcome::Written: {
        FileResult r;
        r.outcome = FileOutcome::Converted;
        r.outputPath = written.path;
        r.note = keptJpeg.note;
        return r;
    }
    case WriteOutcome::RefusedByGuard:
        return failed(FileOutcome::RefusedByGuard,
            QCoreApplication::translate("ConvertFile", "同名のファイルがあります"), written.path);
    case WriteOutcome::NotWritten:
        break;
    }
    return failed(FileOutcome::NotWritten,
        withCause(QCoreApplication::translate("ConvertFile", "書き込めません")), written.path);
}

} // namespace

FileResult ConvertFile(const RunSettings& s, const QString& sourceName, ImageKit& kit)
{
    QElapsedTimer timer;
    timer.start();
    ScopedImage source(kit);
    FileResult r = loadOne(s, sourceName, kit, DecodeHintFor(s), source);
    if (source)
        r = convertLoaded(s, sourceName, kit, source, false);
    qCDebug(lcEngine) << sourceName << outcomeName(r.outcome) << r.reason << r.outputPath << timer.elapsed()
                      << "ms";
    return r;
}

ImageHandle LoadSource(
    const RunSettings& s, const QString& sourceName, ImageKit& kit, const LoadHint& hint, FileResult* failure)
{
    ScopedImage source(kit);
    const FileResult r = loadOne(s, sourceName, kit, hint, source);
    if (!source && failure)
        *failure = r;
    return source.release();
}

FileResult ConvertLoaded(const RunSettings& s, const QString& sourceName, ImageKit& kit, ImageHandle source)
{
    QElapsedTimer timer;
    timer.start();
    ScopedImage borrowed(kit, source);
    const FileResult r = convertLoaded(s, sourceName, kit, borrowed, true);
    borrowed.release();
    qCDebug(lcEngine) << sourceName << outcomeName(r.outcome) << r.reason << r.outputPath << timer.elapsed()
                      << "ms from the loaded source";
    return r;
}

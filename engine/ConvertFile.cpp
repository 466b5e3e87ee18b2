#include "engine/ConvertFile.h"

#include "engine/DateStamp.h"
#include "engine/OutputWriter.h"
#include "engine/ScopedImage.h"
#include "engine/basEffectIKSharp.h"
#include "engine/basPictureGousei1.h"
#include "engine/basPictureGousei2.h"
#include "engine/basPictureResize.h"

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

} // namespace

JpegLoadHint DecodeHintFor(const RunSettings& s)
{
    if ((s.isFrame && s.frameSize) || !s.isHokan)
        return {};
    // The geometry's target rectangle does not depend on the photo's size; a decode that covers
    // it in both directions covers every mode's scaled size (trim scales by the larger factor,
    // fit and stretch by no more than it).
    const ResizeGeometry g
        = computeResizeGeometry(s.width, s.height, s.width, s.height, s.isSafeZone, s.safeZone, false, false);
    if (!g.ok)
        return {};
    return { g.targetW, g.targetH };
}

FileResult ConvertFile(const RunSettings& s, const QString& sourceName, ImageKit& kit)
{
    const QString sourcePath = JoinFolderAndName(s.inportFolder, sourceName);
    const QString ending = sourcePath.right(4).toLower();
    const bool isJpeg = ending == QLatin1String(".jpg") || ending == QLatin1String("jpeg");
    const bool isBmp = ending == QLatin1String(".bmp");

    ScopedImage source(kit);
    if (isJpeg)
        source.reset(kit.IKJpegFileLoad(sourcePath, DecodeHintFor(s)));
    else if (isBmp)
        source.reset(kit.IKBmpFileLoad(sourcePath));
    if (!source)
        return failed(FileOutcome::Unreadable, QStringLiteral("読み込めません"));

    const ResizeSettings fit = s.resize();
    ScopedImage result(kit);
    if (s.isFrame && s.frameSize)
        result.reset(ComposeOnFrameSize(
            kit, source.get(), s.framePath, s.opacity, true, s.keyRed, s.keyGreen, s.keyBlue, fit));
    else if (s.isFrame)
        result.reset(ComposeWithFrame(
            kit, source.get(), s.framePath, s.opacity, true, s.keyRed, s.keyGreen, s.keyBlue, fit));
    else
        result.reset(ResizePicture(kit, source.get(), fit));
    if (!result)
        return failed(FileOutcome::NotComposed, QStringLiteral("画像を作成できません"));

    // The date comes from the EXIF kept with the decode; a BMP source has none.
    if (s.isTimeStamp && isJpeg) {
        ExifInfo exif;
        if (kit.IKImageExifInfo(source.get(), exif))
            DrawDateStamp(kit, result.get(), exif, s.stamp);
    }
    // The source is no longer needed; freeing it now keeps a worker's peak memory down.
    source.reset();

    if (s.isSharp)
        result.reset(SharpenPicture(kit, result.release(), s.sharp));

    const WriteResult written = WriteOutput(kit, result.get(), sourceName, s.output());
    switch (written.outcome) {
    case WriteOutcome::Written: {
        FileResult r;
        r.outcome = FileOutcome::Converted;
        r.outputPath = written.path;
        return r;
    }
    case WriteOutcome::RefusedByGuard:
        return failed(FileOutcome::RefusedByGuard, QStringLiteral("同名のファイルがあります"), written.path);
    case WriteOutcome::NotWritten:
        break;
    }
    return failed(FileOutcome::NotWritten, QStringLiteral("書き込めません"), written.path);
}

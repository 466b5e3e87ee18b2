#include "engine/ConvertFile.h"

#include <QImageReader>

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
    // Nearest-neighbour scaling picks source pixels, so it must see the full decode.
    if (!s.isHokan)
        return {};
    JpegLoadHint hint;
    hint.minSizeFor = [s](int sw, int sh) {
        int W = s.width, H = s.height;
        if (s.isFrame && s.frameSize) {
            // The output takes the frame's size; its header tells it without decoding.
            const QSize frame = QImageReader(s.framePath).size();
            if (!frame.isValid())
                return QSize();
            W = frame.width();
            H = frame.height();
        }
        // The photo is scaled once to scaledW x scaledH (trim crops after scaling), so a decode
        // of at least that size loses nothing the averaging would have kept.
        const ResizeGeometry g = computeResizeGeometry(sw, sh, W, H, s.isSafeZone, s.safeZone, s.keep, s.trim);
        return g.ok ? QSize(g.scaledW, g.scaledH) : QSize();
    };
    // That size is exactly what ResizePicture scales the photo to, with the same averaging.
    hint.reduceToMinSize = true;
    return hint;
}

FileResult ConvertFile(const RunSettings& s, const QString& sourceName, ImageKit& kit)
{
    const QString sourcePath = JoinFolderAndName(s.inportFolder, sourceName);
    const QString ending = sourcePath.right(4).toLower();
    const bool isJpeg = ending == QLatin1String(".jpg") || ending == QLatin1String("jpeg");
    const bool isBmp = ending == QLatin1String(".bmp");

    ScopedImage source(kit);
    QString why;
    if (s.modernSources)
        // By content: a file whose name lies is read as what it is, or fails with the reason.
        source.reset(kit.IKPictureFileLoad(
            sourcePath, DecodeHintFor(s), qRgb(s.backRed, s.backGreen, s.backBlue), &why));
    else if (isJpeg)
        source.reset(kit.IKJpegFileLoad(sourcePath, DecodeHintFor(s)));
    else if (isBmp)
        source.reset(kit.IKBmpFileLoad(sourcePath));
    if (!source)
        return failed(FileOutcome::Unreadable,
            why.isEmpty() ? QStringLiteral("読み込めません")
                          : QStringLiteral("読み込めません (%1)").arg(why));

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
    if (s.isTimeStamp && (isJpeg || s.modernSources)) {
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

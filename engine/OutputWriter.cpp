#include "engine/OutputWriter.h"

#include "common/FileExists.h"
#include "common/FileTitle.h"
#include "engine/ScopedImage.h"
#include "engine/kit/FailureReason.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace
{

const OutputFormat kFormats[] = {
    { 0, "JPEG1", ".jpg" },
    { 1, "JPEG2", ".jpg" },
    { 2, "BMP", ".bmp" },
    { 3, "TIFF1", ".tif" },
    { 4, "TIFF2", ".tif" },
    { 5, "GIF", ".gif" },
    { 6, "PNG", ".png" },
};

} // namespace

const OutputFormat* outputFormatForType(int type)
{
    for (const OutputFormat& f : kFormats)
        if (f.type == type)
            return &f;
    return nullptr;
}

const OutputFormat* outputFormatForKey(const QString& key)
{
    for (const OutputFormat& f : kFormats)
        if (key == QLatin1String(f.key))
            return &f;
    return nullptr;
}

QString JoinFolderAndName(const QString& folder, const QString& name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString OutputPath(const QString& exportFolder, const QString& sourceName, const QString& extension)
{
    return JoinFolderAndName(exportFolder, GetFileTitle(sourceName) + extension);
}

bool CanWriteOutput(const QString& path, bool overWrite)
{
    if (overWrite)
        return !FileExists(path);
    return true;
}

WriteResult WriteOutput(
    ImageKit& kit, ImageHandle image, const QString& sourceName, const OutputOptions& options)
{
    WriteResult result;
    const OutputFormat* format = outputFormatForKey(options.formatKey);
    if (format == nullptr) {
        setFailureReason(QCoreApplication::translate("OutputWriter", "出力形式が不明です"));
        return result;
    }
    if (image == 0) {
        setFailureReason(QCoreApplication::translate("OutputWriter", "画像がありません"));
        return result;
    }
    result.path = OutputPath(options.exportFolder, sourceName, QLatin1String(format->extension));

    const QString key = QLatin1String(format->key);
    ScopedImage gif(kit);
    if (key == QLatin1String("GIF")) {
        gif.reset(kit.IKConvertColor(image));
        if (!gif)
            return result;
    }
    if (!CanWriteOutput(result.path, options.overWrite)) {
        result.outcome = WriteOutcome::RefusedByGuard;
        return result;
    }

    // Said here, where the folder's role is known; the writer would only call it a folder.
    if (!QFileInfo(options.exportFolder).isDir()) {
        setFailureReason(QCoreApplication::translate("OutputWriter", "出力先ﾌｫﾙﾀﾞがありません: %1")
                             .arg(QDir::toNativeSeparators(options.exportFolder)));
        return result;
    }
    bool saved = false;
    switch (format->type) {
    case 0:
    case 1:
        saved = kit.IKJpegFileSave(
            result.path, image, format->type == 1, options.jpegQuality, options.downSampCode);
        break;
    case 2:
        saved = kit.IKBmpFileSave(result.path, image);
        break;
    case 3:
    case 4:
        saved = kit.IKTiffFileSave(result.path, image, format->type == 4 ? 6 : 0);
        break;
    case 5:
        saved = kit.IKGifFileSave(result.path, gif.get());
        break;
    case 6:
        saved = kit.IKPngFileSave(result.path, image);
        break;
    }
    result.outcome = saved ? WriteOutcome::Written : WriteOutcome::NotWritten;
    return result;
}

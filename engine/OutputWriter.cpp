#include "engine/OutputWriter.h"

#include "common/FileTitle.h"
#include "engine/OutputName.h"
#include "engine/ScopedImage.h"
#include "engine/SourceFileList.h"
#include "engine/kit/FailureReason.h"
#include "platform/AtomicFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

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
    return !overWrite || !nameInUse(path);
}

QString OutputPathFor(
    const OutputOptions& options, const QString& sourceName, int counter, const QDateTime& shot)
{
    const QString extension = options.format ? QString::fromLatin1(options.format->extension) : QString();
    const QString folder = options.subfolders ? SourceSubfolder(sourceName) : QString();
    const QString title = GetFileTitle(sourceName);
    const QString name = isTitlePattern(options.namePattern)
        ? title
        : ExpandNamePattern(options.namePattern, { title, SourceSubfolder(sourceName), shot, counter });
    const QString base
        = folder.isEmpty() ? options.exportFolder : JoinFolderAndName(options.exportFolder, folder);
    return JoinFolderAndName(base, name + extension);
}

QString PlannedOutputPath(const OutputOptions& options, const QString& sourceName)
{
    if (!options.format)
        return QString();
    const QString planned = options.plannedPaths ? options.plannedPaths->value(sourceName) : QString();
    return planned.isEmpty() ? OutputPathFor(options, sourceName) : planned;
}

QString firstFreePath(const QString& path, const QString& extension)
{
    if (!nameInUse(path))
        return path;
    for (int n = 2;; ++n) {
        const QString candidate = NumberedPath(path, extension, n);
        if (!nameInUse(candidate))
            return candidate;
    }
}

OutputMetadata OutputMetadataFor(
    const OutputOptions& options, const QByteArray& sourceExif, int width, int height)
{
    OutputMetadata meta;
    if (options.metadata == MetadataPolicy::None)
        return meta;
    meta.srgb = true;
    meta.exif = rewriteExif(sourceExif, width, height, options.metadata);
    return meta;
}

WriteResult WriteOutput(ImageKit& kit, ImageHandle image, const QString& sourceName,
    const OutputOptions& options, const QByteArray& sourceExif, const QByteArray& encoded)
{
    WriteResult result;
    const OutputCodec* format = options.format;
    if (format == nullptr) {
        setFailureReason(QCoreApplication::translate("OutputWriter", "出力形式が不明です"));
        return result;
    }
    if (image == 0) {
        setFailureReason(QCoreApplication::translate("OutputWriter", "画像がありません"));
        return result;
    }
    const QString extension = QString::fromLatin1(format->extension);
    // The run's plan names every output (numbered already), so the run writes what it planned.
    result.path = PlannedOutputPath(options, sourceName);

    ScopedImage palette(kit);
    if (format->pixels == OutputCodec::Pixels::Palette) {
        palette.reset(kit.IKConvertColor(image));
        if (!palette)
            return result;
    }
    // Whether a name is free is decided where the file gets it, in one step with the write, so
    // another run writing into the same folder at the same moment can neither take the name
    // in between nor be replaced. The check here only spares the encoding of a refused file.
    WrittenFile written;
    FileTarget target(result.path, NameInUse::Replace);
    target.report = &written;
    if (options.addNumber) {
        // The first of path, name_2, name_3... that names nothing at all (a hidden file, a
        // folder or a link counts too: the promise is that nothing is replaced).
        target.inUse = NameInUse::Keep;
        // Numbers go on from the planned one (name_2 taken meanwhile by another run: name_3),
        // never onto it (name_2_2).
        const int planned = options.plannedNumbers ? options.plannedNumbers->value(sourceName, 1) : 1;
        const QString unnumbered = planned > 1
            ? result.path.chopped(extension.size() + 1 + QString::number(planned).size()) + extension
            : result.path;
        target.nextName = [unnumbered, extension, planned](
                              int taken) { return NumberedPath(unnumbered, extension, planned + taken); };
    } else if (options.overWrite) {
        if (!CanWriteOutput(result.path, options.overWrite)) {
            result.outcome = WriteOutcome::RefusedByGuard;
            return result;
        }
        target.inUse = NameInUse::Keep;
    }

    // Said here, where the folder's role is known; the writer would only call it a folder.
    if (!QFileInfo(options.exportFolder).isDir()) {
        setFailureReason(QCoreApplication::translate("OutputWriter", "出力先ﾌｫﾙﾀﾞがありません: %1")
                             .arg(QDir::toNativeSeparators(options.exportFolder)));
        return result;
    }
    const QString outputFolder = QFileInfo(result.path).path();
    if (options.subfolders && !QDir().mkpath(outputFolder)) {
        setFailureReason(QCoreApplication::translate("OutputWriter", "出力先ﾌｫﾙﾀﾞを作れません: %1")
                             .arg(QDir::toNativeSeparators(outputFolder)));
        return result;
    }
    OutputMetadata meta;
    ImageInfo info;
    if (options.metadata != MetadataPolicy::None && kit.IKGetImageType(image, info))
        meta = OutputMetadataFor(options, sourceExif, info.held.width, info.held.height);
    const bool saved = encoded.isEmpty()
        ? kit.save(target, palette ? palette.get() : image, *format, options, meta)
        : kit.IKEncodedFileSave(target, encoded, format->name);
    if (!written.path.isEmpty())
        result.path = written.path;
    if (saved)
        result.outcome = WriteOutcome::Written;
    else if (written.outcome == WrittenFile::NameTaken && options.overWrite && !options.addNumber)
        result.outcome = WriteOutcome::RefusedByGuard;
    return result;
}

int RemoveStaleTemporaries(const OutputOptions& options, const SourceFileList& sources)
{
    QSet<QString> folders { QDir::cleanPath(options.exportFolder) };
    if (options.subfolders || !isTitlePattern(options.namePattern)) {
        for (int pos = 1; pos <= sources.count(); ++pos)
            folders.insert(QFileInfo(PlannedOutputPath(options, sources.at(pos))).path());
    }
    int removed = 0;
    for (const QString& folder : std::as_const(folders))
        if (!folder.isEmpty())
            removed += removeStaleTemporaries(folder);
    return removed;
}

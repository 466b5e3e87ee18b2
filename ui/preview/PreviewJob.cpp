#include "ui/preview/PreviewJob.h"

#include "engine/BatchRun.h"
#include "engine/OutputName.h"
#include "engine/OutputWriter.h"
#include "engine/RunSettings.h"
#include "runsetup/RunSettingsFromRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace
{

// A 100 % view larger than this would cost more memory than it shows.
constexpr QSize kActualLimit(8192, 8192);

QImage fitted(const QImage& image, const QSize& box)
{
    if (image.isNull() || (image.width() <= box.width() && image.height() <= box.height()))
        return image;
    return image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The kit reads every kind a run reads or writes, Qt's plugins only some; both give a picture
// that is upright and reduced while decoding where the codec can.
QImage readThroughKit(ImageKit& kit, const QString& path, const QSize& box, QSize* fullSize)
{
    LoadHint hint;
    hint.minWidth = box.width();
    hint.minHeight = box.height();
    ImageHandle h = kit.loadPicture(path, hint);
    if (!h)
        return QImage();
    ImageInfo info;
    if (kit.IKGetImageType(h, info))
        *fullSize = QSize(info.photo.width, info.photo.height);
    QImage image = kit.toQImage(h);
    FreeImage(kit, h);
    return fitted(image, box);
}

// An output as written: no orientation to apply, so Qt's reader gives its stored size.
QImage readOutput(ImageKit& kit, const QString& path, const QSize& box, QSize* fullSize)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (size.isValid()) {
        *fullSize = size;
        if (size.width() > box.width() || size.height() > box.height())
            reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio));
        const QImage image = reader.read();
        if (!image.isNull())
            return image;
    }
    return readThroughKit(kit, path, box, fullSize);
}

// The output's name as the run would give it: the pattern filled with the photo's place in the
// list and its date, then numbering or the overwrite guard against the target folder as it is.
void nameInTarget(
    const RunSettings& rs, const QString& sourceName, int position, const ImageKit& kit, PreviewOutcome* out)
{
    if (!rs.output.format)
        return;
    const QString& pattern = rs.output.namePattern;
    const QDateTime shot = !isTitlePattern(pattern) && patternUsesDate(pattern)
        ? ShootingDate(kit, JoinFolderAndName(rs.inportFolder, sourceName))
        : QDateTime();
    QString path = OutputPathFor(rs.output, sourceName, qMax(1, position), shot);
    if (rs.output.addNumber) {
        const QString numbered = firstFreePath(path, QString::fromLatin1(rs.output.format->extension));
        out->nameFate = numbered == path ? OutputNameFate::Free : OutputNameFate::Numbered;
        path = numbered;
    } else if (!CanWriteOutput(path, rs.output.overWrite)) {
        out->nameFate = OutputNameFate::Refused;
    } else {
        out->nameFate = QFileInfo::exists(path) ? OutputNameFate::Replaces : OutputNameFate::Free;
    }
    const QString root = QDir::cleanPath(rs.output.exportFolder) + QLatin1Char('/');
    path = QDir::cleanPath(path);
    out->outputName = path.startsWith(root) ? path.mid(root.size()) : QFileInfo(path).fileName();
}

} // namespace

PreviewOutcome RunPreviewJob(const PreviewRequest& request, ImageKit& kit, const QString& scratchFolder,
    PreviewSourceCache& cache, const PreviewFileStep& step)
{
    PreviewOutcome out;
    out.generation = request.generation;
    out.changedAtMs = request.changedAtMs;
    out.relisted = request.relist;
    const Settings& s = request.settings;

    if (!QFileInfo(s.kihon.InportFolder).isDir()) {
        out.state = PreviewState::NoFolder;
        return out;
    }
    out.sourceName = request.sourceName;
    RunSettings rs = runSettingsFromRecord(s, request.programFolder);
    if (request.relist) {
        // Listed exactly as a run lists it.
        BatchRun listing(rs, kit);
        listing.prepare();
        for (int pos = 1; pos <= listing.sources().count(); ++pos)
            out.sources.append(listing.sources().at(pos));
        if (!out.sources.contains(out.sourceName))
            out.sourceName = out.sources.value(0);
    }
    if (out.sourceName.isEmpty()) {
        out.state = PreviewState::NoPhotos;
        return out;
    }

    nameInTarget(rs, out.sourceName,
        request.relist ? int(out.sources.indexOf(out.sourceName)) + 1 : request.listPosition, kit, &out);
    const QString sourcePath = JoinFolderAndName(rs.inportFolder, out.sourceName);
    FileResult unread;
    const PreviewSourceCache::PhotoPtr photo
        = cache.get(rs, out.sourceName, kit, request.displaySize, &unread, &out.decodeReused);
    if (request.loadSource) {
        out.sourceLoaded = true;
        out.sourceBytes = QFileInfo(sourcePath).size();
        if (photo) {
            out.source = request.actualSize ? kit.toQImage(photo->handle)
                                            : fitted(kit.toQImage(photo->handle), request.displaySize);
            out.sourceSize = photo->full;
        }
    }
    if (!photo) {
        out.state = PreviewState::Failed;
        out.reason = unread.reason;
        return out;
    }

    // Each job its own folder: jobs that overlap must not write over each other's file.
    const QString jobFolder = scratchFolder + QStringLiteral("/") + QString::number(request.generation);
    // Without its own folder the job writes nowhere: never beside some other file.
    if (scratchFolder.isEmpty() || !QDir(jobFolder).removeRecursively() || !QDir().mkpath(jobFolder)) {
        out.state = PreviewState::Failed;
        out.reason = QCoreApplication::translate("PreviewJob", "プレビュー用の一時フォルダを作れません");
        return out;
    }
    rs.output.exportFolder = jobFolder;
    const FileResult r = step(rs, out.sourceName, kit, photo->handle);
    if (r.outcome == FileOutcome::Converted) {
        out.state = PreviewState::Converted;
        out.outputBytes = QFileInfo(r.outputPath).size();
        out.outputSuffix = QFileInfo(r.outputPath).suffix().toLower();
        out.output = readOutput(
            kit, r.outputPath, request.actualSize ? kActualLimit : request.displaySize, &out.outputSize);
        // The photo beside it at the same scale, so both show the same place at 100 %.
        if (request.actualSize && !out.source.isNull() && out.outputSize.isValid())
            out.source = out.source.scaled(out.outputSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else {
        out.state = PreviewState::Failed;
        out.reason = r.reason;
    }
    QDir(jobFolder).removeRecursively();
    return out;
}

#include "ui/preview/PreviewJob.h"

#include "engine/BatchRun.h"
#include "engine/OutputWriter.h"
#include "engine/RunSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace
{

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
    JpegLoadHint hint;
    hint.minWidth = box.width();
    hint.minHeight = box.height();
    ImageHandle h = kit.IKPictureFileLoad(path, hint);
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
    if (request.relist) {
        // Listed exactly as a run lists it.
        BatchRun listing(s, request.programFolder, kit);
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

    RunSettings rs = RunSettings::fromSettings(s, request.programFolder);
    const QString sourcePath = JoinFolderAndName(rs.inportFolder, out.sourceName);
    FileResult unread;
    const PreviewSourceCache::PhotoPtr photo
        = cache.get(rs, out.sourceName, kit, request.displaySize, &unread, &out.decodeReused);
    if (request.loadSource) {
        out.sourceLoaded = true;
        out.sourceBytes = QFileInfo(sourcePath).size();
        if (photo) {
            out.source = fitted(kit.toQImage(photo->handle), request.displaySize);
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
        out.output = readOutput(kit, r.outputPath, request.displaySize, &out.outputSize);
    } else {
        out.state = PreviewState::Failed;
        out.reason = r.reason;
    }
    QDir(jobFolder).removeRecursively();
    return out;
}

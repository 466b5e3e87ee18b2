#include "engine/FrameFile.h"

#include "engine/CGetFileList.h"
#include "engine/OutputWriter.h"
#include "engine/kit/FailureReason.h"

#include <QCoreApplication>
#include <QDir>

QString FrameFilePath(const QString& programFolder, const QString& title)
{
    if (title.isEmpty())
        return QString();
    const QString folder = JoinFolderAndName(programFolder, QStringLiteral("Frame"));
    // The same listing as the window's frame list, so the file run is the file previewed:
    // the search matches ".bmp" in any case, and a title stops at the first dot.
    CGetFileList frames;
    frames.GetFiles(folder + QStringLiteral("/*.bmp"));
    const QString named = title + QStringLiteral(".bmp");
    QString firstListed;
    for (const clsFileList& entry : frames.Files()) {
        if (entry.FileName != title)
            continue;
        if (entry.FullPath == named)
            return JoinFolderAndName(folder, named);
        if (firstListed.isEmpty())
            firstListed = entry.FullPath;
    }
    return JoinFolderAndName(folder, firstListed.isEmpty() ? named : firstListed);
}

ImageHandle LoadFrameBitmap(ImageKit& kit, const QString& framePath)
{
    if (framePath.isEmpty()) {
        setFailureReason(QCoreApplication::translate("FrameFile", "ﾌﾚｰﾑ画像が選ばれていません"));
        return 0;
    }
    const ImageHandle frame = kit.IKBmpFileLoad(framePath);
    if (!frame)
        addFailureContext(
            QCoreApplication::translate("FrameFile", "ﾌﾚｰﾑ画像 %1").arg(QDir::toNativeSeparators(framePath)));
    return frame;
}

/*
 * Loads the preset named on the command line. A path that does not exist, is not a file or cannot
 * be opened is refused before the load. The .bmp frames of the Frame folder under the program
 * folder are listed, and the first is set as the frame before LoadPreset runs with that list. On
 * failure the message gives the error code and, where the load names one, the section and key at
 * fault and whether it was missing or held a bad value.
 */
#include "cli/CliPreset.h"

#include "engine/CGetFileList.h"
#include "settings/basIO.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

bool loadCliPreset(const QString& path, const QString& programFolder, Settings& settings, QString& error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        error = QCoreApplication::translate("CliPreset", "プリセットファイルが見つかりません: %1").arg(path);
        return false;
    }
    // Opened only to learn whether the file is readable, and closed again before LoadPreset reads
    // it.
    QFile probe(path);
    if (!info.isFile() || !probe.open(QIODevice::ReadOnly)) {
        error = QCoreApplication::translate("CliPreset", "プリセットファイルを読み込めません: %1").arg(path);
        return false;
    }
    probe.close();

    CGetFileList frames;
    frames.GetFiles(programFolder + QStringLiteral("/Frame/*.bmp"));
    PresetLoadContext ctx;
    ctx.programFolder = programFolder;
    // The file list is indexed from 1 up to Count inclusive.
    for (int i = 1; i <= frames.Files().Count(); ++i)
        ctx.frameTitles << frames.Files().Item(i)->FileName;
    // As the window at start: the first frame is chosen, and a preset that names none or one
    // not listed keeps it.
    if (!ctx.frameTitles.isEmpty())
        settings.frame.Frame = ctx.frameTitles.first();

    int errorCode = 0;
    PresetLoadFailure failure;
    if (!LoadPreset(settings, path, errorCode, ctx, &failure)) {
        error = QCoreApplication::translate(
            "CliPreset", "プリセットを読み込めませんでした (エラーコード %1): %2")
                    .arg(errorCode)
                    .arg(path);
        // field stays null when no single key is at fault; then only the code and path are shown.
        if (failure.field) {
            const QString key = QStringLiteral("[%1] %2").arg(
                QString::fromLatin1(failure.field->section), QString::fromLatin1(failure.field->key));
            error += failure.missing
                ? QCoreApplication::translate("CliPreset", " (%1 がありません)").arg(key)
                : QCoreApplication::translate("CliPreset", " (%1 の値「%2」)").arg(key, failure.value);
        }
        return false;
    }
    return true;
}

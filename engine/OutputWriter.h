#pragma once
// The last step of a file: the finished picture written into the target folder in the chosen
// format, under the source's title, unless the overwrite guard forbids it.
#include "engine/kit/ImageKit.h"

#include <QString>

// One row per Type 0..6: internal key, lower-case extension.
struct OutputFormat {
    int type;
    const char* key; // "JPEG1", "JPEG2", "BMP", "TIFF1", "TIFF2", "GIF", "PNG"
    const char* extension; // ".jpg", ".bmp", ".tif", ".gif", ".png"
};
// The row of a Type, or nullptr outside 0..6.
const OutputFormat* outputFormatForType(int type);
// The row of a key, or nullptr for an unknown key.
const OutputFormat* outputFormatForKey(const QString& key);

// folder + "/" + name, without doubling a separator the folder already ends with.
QString JoinFolderAndName(const QString& folder, const QString& name);

// ExportFolder + "/" + title of the source name + extension.
QString OutputPath(const QString& exportFolder, const QString& sourceName, const QString& extension);

// The overwrite guard. overWrite (OverWrite ticked): never replace an existing visible file.
bool CanWriteOutput(const QString& path, bool overWrite);

// What the writer needs from the run settings.
struct OutputOptions {
    QString exportFolder;
    QString formatKey; // see OutputFormat
    int jpegQuality = 100; // 0..100
    int downSampCode = 2; // 2 = 4:4:4, 1 = 4:2:2, 0 = 4:2:0
    bool overWrite = false;
};

enum class WriteOutcome { Written, RefusedByGuard, NotWritten };

struct WriteResult {
    WriteOutcome outcome = WriteOutcome::NotWritten;
    QString path; // the output path (empty for an unknown format key)
};

// Writes image (not released); when not written, the reason is left as the kit leaves its own
// (failureReason()), e.g. a missing target folder. For GIF the 256-colour copy is made before the guard, as a
// refused file still costs its colour reduction, and is released here on every path.
WriteResult WriteOutput(
    ImageKit& kit, ImageHandle image, const QString& sourceName, const OutputOptions& options);

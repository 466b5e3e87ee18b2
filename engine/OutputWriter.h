#pragma once
// The last step of a file: the finished picture written into the target folder in the chosen
// format, under the source's title, unless the overwrite guard forbids it.
#include "engine/kit/CodecTable.h"
#include "engine/kit/ExifRewrite.h"
#include "engine/kit/ImageKit.h"
#include "settings/OutputFormat.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <memory>

// folder + "/" + name, without doubling a separator the folder already ends with.
QString JoinFolderAndName(const QString& folder, const QString& name);

// ExportFolder + "/" + title of the source name + extension.
QString OutputPath(const QString& exportFolder, const QString& sourceName, const QString& extension);

// The overwrite guard. overWrite (OverWrite ticked): never replace anything that has the name
// (a file, hidden or not, a folder, a link, dangling or not).
bool CanWriteOutput(const QString& path, bool overWrite);

// "Add a number": the first of path, name_2, name_3... that names nothing at all (a hidden file
// or a folder counts too: the promise is that nothing is replaced).
QString firstFreePath(const QString& path, const QString& extension);

// What the writer needs from the run settings; the encoders' own settings (quality, chroma,
// each format's options) are the base, handed to the row's encoder as they are.
struct OutputOptions : EncodeSettings {
    QString exportFolder;
    // The output table's row (outputCodecForType); nullptr: the record's Type names no format.
    const OutputCodec* format = nullptr;
    bool overWrite = false;
    bool subfolders = false; // the source's subfolder is made under exportFolder
    QString namePattern; // empty or "{title}": the title (engine/OutputName.h)
    bool addNumber = false; // a taken name gets "_2", "_3"...: nothing is replaced, the guard is moot
    // The run's output path of each source name (engine/RunPlan: numbered already, clashes
    // decided); without it the pattern sees counter 1 and no date.
    std::shared_ptr<const QHash<QString, QString>> plannedPaths;
    // The number "add a number" gave a planned path (2 for "_2"); absent: the name as it came.
    std::shared_ptr<const QHash<QString, int>> plannedNumbers;
    MetadataPolicy metadata = MetadataPolicy::None; // what of the source's EXIF is kept
    bool jxlRecompressJpeg = false; // a JPEG source whose pixels stay as they are keeps its coefficients
};

// Where sourceName's output goes (before numbering): exportFolder, the source's subfolder when
// subfolders, and the pattern filled with counter and shot.
QString OutputPathFor(
    const OutputOptions& options, const QString& sourceName, int counter = 1, const QDateTime& shot = {});

// Where a run writes sourceName: the plan's name (numbered already) where the run has one, else
// the name from the options; empty without a known format.
QString PlannedOutputPath(const OutputOptions& options, const QString& sourceName);

enum class WriteOutcome { Written, RefusedByGuard, NotWritten };

struct WriteResult {
    WriteOutcome outcome = WriteOutcome::NotWritten;
    QString path; // the output path (empty for an unknown format key)
};

// Writes image (not released); when not written, the reason is left as the kit leaves its own
// (failureReason()), e.g. a missing target folder. For a palette row (GIF) the 256-colour copy
// is made before the guard, as a refused file still costs its colour reduction, and is released
// here on every path.
// sourceExif: the source's EXIF block (ExifInfo::block), kept as options.metadata says in the
// formats that hold EXIF (not BMP, not GIF); whatever cannot be kept is left out, never failing
// the file. With any metadata kept the output is also tagged sRGB.
// encoded: the file already made in the chosen format (a JPEG recompressed as JPEG XL), written
// instead of the picture.
WriteResult WriteOutput(ImageKit& kit, ImageHandle image, const QString& sourceName,
    const OutputOptions& options, const QByteArray& sourceExif = {}, const QByteArray& encoded = {});

class SourceFileList;
// Removes the temporary files that runs killed while writing left in the folders the sources'
// outputs go to (removeStaleTemporaries in platform/AtomicFileWriter.h: only this program's own,
// never one another run is writing now). Returns how many were removed.
int RemoveStaleTemporaries(const OutputOptions& options, const SourceFileList& sources);

// What WriteOutput writes besides the pixels of a width x height picture.
OutputMetadata OutputMetadataFor(
    const OutputOptions& options, const QByteArray& sourceExif, int width, int height);

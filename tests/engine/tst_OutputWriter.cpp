// The output writer: format table, output names, the overwrite guard (which sees every name:
// hidden ones, folders, links) and FileExists, links in the target that are never written
// through, the GIF copy before the guard, and failed writes that leave nothing behind.
#include "common/FileExists.h"
#include "engine/OutputWriter.h"
#include "testutil/FileBytes.h"
#include "testutil/ImageTestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

using testutil::readBytes;
using testutil::writeBytes;

// The format of an internal key ("JPEG1"); nullptr for a key no format has.
const OutputCodec* formatOfKey(const QString& key)
{
    // Walks every type index from 0 to kOutputFormatCount - 1 and returns the first codec whose
    // key equals the string; for example "PNG" matches at type 6 in the formatTable rows. A key no
    // codec has, such as "JPEG3" in unknownFormatKey, falls through to nullptr, and that null
    // format is passed straight on to WriteOutput.
    for (int type = 0; type < kOutputFormatCount; ++type)
        if (const OutputCodec* f = outputCodecForType(type); f && key == QLatin1String(f->key))
            return f;
    return nullptr;
}

// Quality 90 and downSampCode 2 are fixed, so each test varies only the folder, the format key and
// the guard. overWrite true turns the overwrite guard on: in guard_data, true with the file
// present is the only refused row.
OutputOptions optionsFor(const QString& folder, const QString& key, bool overWrite)
{
    OutputOptions o;
    o.exportFolder = folder;
    // May be nullptr when the key is unknown; the options are still built and handed to the
    // writer.
    o.format = formatOfKey(key);
    o.quality = 90;
    o.downSampCode = 2;
    o.overWrite = overWrite;
    return o;
}

} // namespace

// Each private slot is one Qt Test case; each slot ending in _data adds rows that the slot of the
// same name reads back with QFETCH, once per row.
class tst_OutputWriter : public QObject
{
    Q_OBJECT

private slots:
    void formatTable_data();
    void formatTable();
    void outputPath_data();
    void outputPath();
    void fileExists();
    void guard_data();
    void guard();
    void writesEveryFormat_data();
    void writesEveryFormat();
    void refusedLeavesExistingFileUntouched_data();
    void refusedLeavesExistingFileUntouched();
    void overWriteOffReplaces();
    void guardSeesEveryName_data();
    void guardSeesEveryName();
    void linkInTargetIsNeverWrittenThrough_data();
    void linkInTargetIsNeverWrittenThrough();
    void numberingGoesOnFromThePlannedNumber_data();
    void numberingGoesOnFromThePlannedNumber();
    void gifConversionComesBeforeGuard();
    void missingTargetFolderWritesNothing();
    void failedWriteKeepsExistingFile();
    void unknownFormatKey();
};

// clang-format off
void tst_OutputWriter::formatTable_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("extension");
    // The row index is the type number. Two JPEG variants share ".jpg" and two TIFF variants share
    // ".tif", so a key, not an extension, tells those formats apart.
    QTest::newRow("0") << 0 << "JPEG1" << ".jpg";
    QTest::newRow("1") << 1 << "JPEG2" << ".jpg";
    QTest::newRow("2") << 2 << "BMP" << ".bmp";
    QTest::newRow("3") << 3 << "TIFF1" << ".tif";
    QTest::newRow("4") << 4 << "TIFF2" << ".tif";
    QTest::newRow("5") << 5 << "GIF" << ".gif";
    QTest::newRow("6") << 6 << "PNG" << ".png";
    QTest::newRow("7") << 7 << "WEBP" << ".webp";
    QTest::newRow("8") << 8 << "AVIF" << ".avif";
    QTest::newRow("9") << 9 << "JXL" << ".jxl";
}
// clang-format on

void tst_OutputWriter::formatTable()
{
    QFETCH(int, type);
    QFETCH(QString, key);
    QFETCH(QString, extension);
    const OutputCodec* byType = outputCodecForType(type);
    QVERIFY(byType);
    // The codec's format value must equal its index, so the table is ordered by that enumeration
    // and a type can be used directly as an index.
    QCOMPARE(static_cast<int>(byType->format), type);
    QCOMPARE(QString::fromLatin1(byType->key), key);
    QCOMPARE(QString::fromLatin1(byType->extension), extension);
    // The ends of the range: -1 and 10, one past the last row, give nullptr. These checks run
    // again in every row.
    QVERIFY(!outputCodecForType(-1));
    QVERIFY(!outputCodecForType(10));
}

// clang-format off
void tst_OutputWriter::outputPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");
    // The extension replaces everything from the first dot of the source name, whatever its case:
    // "my.photo.bmp" gives the title "my", so the result is "/out/my.jpg". A folder ending in a
    // separator, or the root "/", gets no second separator.
    QTest::newRow("upper-case source") << "/out" << "IMG_0012.JPG" << ".jpg" << "/out/IMG_0012.jpg";
    QTest::newRow("title cut at first dot") << "/out" << "my.photo.bmp" << ".jpg" << "/out/my.jpg";
    QTest::newRow("jpeg to tif") << "/o u t" << "a.jpeg" << ".tif" << "/o u t/a.tif";
    QTest::newRow("folder ends with separator") << "/out/" << "a.bmp" << ".png" << "/out/a.png";
    QTest::newRow("root folder") << "/" << "a.bmp" << ".gif" << "/a.gif";
    QTest::newRow("japanese name") << "/写真" << "運動会.JPG" << ".bmp" << "/写真/運動会.bmp";
}
// clang-format on

void tst_OutputWriter::outputPath()
{
    QFETCH(QString, folder);
    QFETCH(QString, source);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    // Only strings are compared; none of these folders has to exist.
    QCOMPARE(OutputPath(folder, source, extension), expected);
}

void tst_OutputWriter::fileExists()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeBytes(dir.filePath("a.jpg"), "x"));
    QVERIFY(writeBytes(dir.filePath(".hidden.jpg"), "x"));
    QVERIFY(writeBytes(dir.filePath("empty.jpg"), ""));
    // A folder with an image's name, so that only the kind of entry differs from a.jpg.
    QVERIFY(QDir(dir.path()).mkdir("folder.jpg"));

    // FileExists is true for a visible regular file even when it is empty, and false for a hidden
    // name, a folder, a missing name, a wildcard, a trailing separator, the folder itself, an
    // empty string and a path under a missing folder. The guard differs from this on hidden names
    // and folders, which guardSeesEveryName covers.
    QVERIFY(FileExists(dir.filePath("a.jpg")));
    QVERIFY(FileExists(dir.filePath("empty.jpg")));
    QVERIFY(!FileExists(dir.filePath(".hidden.jpg")));
    QVERIFY(!FileExists(dir.filePath("folder.jpg")));
    QVERIFY(!FileExists(dir.filePath("missing.jpg")));
    // a.jpg is present, so this shows the "*" is not expanded as a wildcard.
    QVERIFY(!FileExists(dir.filePath("*.jpg")));
    QVERIFY(!FileExists(dir.filePath("a.jpg") + "/"));
    QVERIFY(!FileExists(dir.path()));
    QVERIFY(!FileExists(QString()));
    QVERIFY(!FileExists(dir.filePath("nofolder/a.jpg")));
}

// clang-format off
void tst_OutputWriter::guard_data()
{
    QTest::addColumn<QString>("existing");  // file present in the folder before the check
    QTest::addColumn<bool>("overWrite");
    QTest::addColumn<bool>("allowed");
    // Only the guard turned on with a.jpg present refuses; with the guard off, an existing file is
    // allowed to be replaced.
    QTest::newRow("guard on, present") << "a.jpg" << true << false;
    QTest::newRow("guard on, absent") << "" << true << true;
    QTest::newRow("guard off, present") << "a.jpg" << false << true;
    QTest::newRow("guard off, absent") << "" << false << true;
}
// clang-format on

void tst_OutputWriter::guard()
{
    QFETCH(QString, existing);
    QFETCH(bool, overWrite);
    QFETCH(bool, allowed);
    QTemporaryDir dir;
    // An empty name means the folder stays empty before the check.
    if (!existing.isEmpty())
        QVERIFY(writeBytes(dir.filePath(existing), "x"));
    // The checked name is always a.jpg, so "present" means exactly the output's own name.
    QCOMPARE(CanWriteOutput(dir.filePath("a.jpg"), overWrite), allowed);
}

// clang-format off
void tst_OutputWriter::writesEveryFormat_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("fileName");
    // Every row writes from the source "IMG_1.Photo.JPEG", which is cut at its first dot to
    // "IMG_1" before the extension is added, so the JPEG variants land on the same name and so do
    // the TIFF variants.
    QTest::newRow("JPEG1") << "JPEG1" << "IMG_1.jpg";
    QTest::newRow("JPEG2") << "JPEG2" << "IMG_1.jpg";
    QTest::newRow("BMP") << "BMP" << "IMG_1.bmp";
    QTest::newRow("TIFF1") << "TIFF1" << "IMG_1.tif";
    QTest::newRow("TIFF2") << "TIFF2" << "IMG_1.tif";
    QTest::newRow("GIF") << "GIF" << "IMG_1.gif";
    QTest::newRow("PNG") << "PNG" << "IMG_1.png";
    QTest::newRow("WEBP") << "WEBP" << "IMG_1.webp";
    QTest::newRow("AVIF") << "AVIF" << "IMG_1.avif";
}
// clang-format on

void tst_OutputWriter::writesEveryFormat()
{
    QFETCH(QString, key);
    QFETCH(QString, fileName);
    QTemporaryDir dir;
    ImageKit kit;
    // Adopting the image makes it the kit's one live handle, which is the count checked after the
    // write.
    const ImageHandle image = kit.adopt(testutil::quadrantImage(32, 24));
    // The guard is on but the folder is empty, so every row is expected to be written.
    const WriteResult r
        = WriteOutput(kit, image, QStringLiteral("IMG_1.Photo.JPEG"), optionsFor(dir.path(), key, true));
    QCOMPARE(int(r.outcome), int(WriteOutcome::Written));
    QCOMPARE(r.path, dir.filePath(fileName));
    // Exactly one entry, hidden ones included, so the writer leaves no temporary or side file next
    // to the output.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { fileName });
    QVERIFY(QFileInfo(r.path).size() > 0);
    QCOMPARE(kit.liveCount(), 1); // the GIF copy is gone
    // Formats Qt reads back prove the picture, not just a file, was written (tst_WebOutputs
    // reads WebP and AVIF with their own tools).
    if (!QStringList { "TIFF1", "TIFF2", "WEBP", "AVIF" }.contains(key)) {
        const QImage back(r.path);
        QCOMPARE(back.size(), QSize(32, 24));
        // Points in opposite corners of the 32 x 24 picture are compared with the first and last
        // quadrant colours, within 24 per channel to allow for lossy formats.
        QVERIFY(testutil::pixelNear(back, 4, 4, testutil::kQuadrant[0], 24));
        QVERIFY(testutil::pixelNear(back, 28, 20, testutil::kQuadrant[3], 24));
    }
}

// clang-format off
void tst_OutputWriter::refusedLeavesExistingFileUntouched_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("fileName");
    // The source "a.bmp" gives "a" plus each format's extension, and the file made beforehand has
    // exactly that name, so the guard refuses in every row.
    QTest::newRow("PNG") << "PNG" << "a.png";
    QTest::newRow("GIF") << "GIF" << "a.gif";
    QTest::newRow("JPEG2") << "JPEG2" << "a.jpg";
    QTest::newRow("WEBP") << "WEBP" << "a.webp";
    QTest::newRow("AVIF") << "AVIF" << "a.avif";
}
// clang-format on

void tst_OutputWriter::refusedLeavesExistingFileUntouched()
{
    QFETCH(QString, key);
    QFETCH(QString, fileName);
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.filePath(fileName), "old contents"));
    ImageKit kit;
    const ImageHandle image = kit.adopt(testutil::quadrantImage(8, 8));
    const WriteResult r = WriteOutput(kit, image, "a.bmp", optionsFor(dir.path(), key, true));
    // Even when refused, the result carries the path that would have been written.
    QCOMPARE(int(r.outcome), int(WriteOutcome::RefusedByGuard));
    QCOMPARE(r.path, dir.filePath(fileName));
    QCOMPARE(readBytes(r.path), QByteArray("old contents"));
    // The refusal adds nothing: the only file is still the old one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // Still one live handle for every row, GIF included, so nothing made while trying to write is
    // left behind.
    QCOMPARE(kit.liveCount(), 1);
}

// With the guard off the existing a.png is replaced; reading back an 8 x 8 picture shows the new
// content replaced the old text bytes.
void tst_OutputWriter::overWriteOffReplaces()
{
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.filePath("a.png"), "old contents"));
    ImageKit kit;
    const ImageHandle image = kit.adopt(testutil::quadrantImage(8, 8));
    const WriteResult r = WriteOutput(kit, image, "a.jpg", optionsFor(dir.path(), "PNG", false));
    QCOMPARE(int(r.outcome), int(WriteOutcome::Written));
    QCOMPARE(QImage(r.path).size(), QSize(8, 8));
}

// clang-format off
void tst_OutputWriter::guardSeesEveryName_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("existing"); // what has the output's name before the write
    QTest::addColumn<QString>("kind"); // "file", "folder", "dangling link"
    // The title of ".x.jpg" is empty, so its output is the hidden name ".png".
    QTest::newRow("hidden title") << ".x.jpg" << "" << ".png" << "file";
    // The pattern puts a dot before the title "a", so the output name ".a.png" is hidden.
    QTest::newRow("hidden by the pattern") << "a.jpg" << ".{title}" << ".a.png" << "file";
    QTest::newRow("folder") << "a.jpg" << "" << "a.png" << "folder";
    // The link points at nowhere.png, which is never created, so the link is dangling.
    QTest::newRow("dangling link") << "a.jpg" << "" << "a.png" << "dangling link";
    QTest::newRow("hidden dangling link") << "a.jpg" << ".{title}" << ".a.png" << "dangling link";
}
// clang-format on

void tst_OutputWriter::guardSeesEveryName()
{
    QFETCH(QString, source);
    QFETCH(QString, pattern);
    QFETCH(QString, existing);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    // The exact path the writer is expected to choose for this row.
    const QString taken = dir.filePath(existing);
    if (kind == QLatin1String("file"))
        QVERIFY(writeBytes(taken, "old contents"));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(taken));
    else
        QVERIFY(QFile::link(dir.filePath("nowhere.png"), taken));
    // Called directly, the guard refuses each kind of entry when it is on and allows it when off,
    // even for hidden names and folders, which FileExists does not report.
    QVERIFY(!CanWriteOutput(taken, true));
    QVERIFY(CanWriteOutput(taken, false));
    ImageKit kit;
    const ImageHandle image = kit.adopt(testutil::quadrantImage(8, 8));
    OutputOptions options = optionsFor(dir.path(), "PNG", true);
    options.namePattern = pattern;
    const WriteResult r = WriteOutput(kit, image, source, options);
    // The writer's chosen path equals taken, which shows the title or pattern really leads to the
    // name that is occupied.
    QCOMPARE(r.path, taken);
    QCOMPARE(int(r.outcome), int(WriteOutcome::RefusedByGuard));
    if (kind == QLatin1String("file"))
        QCOMPARE(readBytes(taken), QByteArray("old contents"));
    // Hidden and System entries are listed as well, so the folder must hold only the entry made
    // above: nothing was written, not even the dangling link's target.
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList { existing });
}

// clang-format off
void tst_OutputWriter::linkInTargetIsNeverWrittenThrough_data()
{
    QTest::addColumn<bool>("overWrite");
    QTest::addColumn<bool>("addNumber");
    QTest::addColumn<QString>("written"); // the name the output gets; empty when refused
    // With the guard on, the link's name counts as taken and the write is refused. With numbering
    // and the guard off, the output takes the next name, e1_2.png, beside the link. Without
    // numbering and the guard off, a regular file replaces the link itself.
    QTest::newRow("guard refuses the link") << true << false << "";
    QTest::newRow("numbering passes over the link") << false << true << "e1_2.png";
    QTest::newRow("replacing run replaces the link itself") << false << false << "e1.png";
}
// clang-format on

void tst_OutputWriter::linkInTargetIsNeverWrittenThrough()
{
    QFETCH(bool, overWrite);
    QFETCH(bool, addNumber);
    QFETCH(QString, written);
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath("elsewhere");
    const QString out = dir.filePath("out");
    QVERIFY(QDir().mkpath(elsewhere) && QDir().mkpath(out));
    // The link target lives outside the output folder, and out/e1.png is a link to it.
    const QString victim = elsewhere + "/victim.png";
    QVERIFY(writeBytes(victim, "a photo that is not the run's"));
    QVERIFY(QFile::link(victim, out + "/e1.png"));
    ImageKit kit;
    const ImageHandle image = kit.adopt(testutil::quadrantImage(8, 8));
    OutputOptions options = optionsFor(out, "PNG", overWrite);
    options.addNumber = addNumber;
    // The source e1.jpg gives the title "e1", so the planned output name is e1.png, the link's own
    // name.
    const WriteResult r = WriteOutput(kit, image, "e1.jpg", options);
    // In every row the target's bytes are unchanged and nothing new appears beside it, so the
    // write never went through the link.
    QCOMPARE(readBytes(victim), QByteArray("a photo that is not the run's"));
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { "victim.png" });
    if (written.isEmpty()) {
        QCOMPARE(int(r.outcome), int(WriteOutcome::RefusedByGuard));
        // A refusal leaves the link where it was.
        QVERIFY(QFileInfo(out + "/e1.png").isSymLink());
        return;
    }
    QCOMPARE(int(r.outcome), int(WriteOutcome::Written));
    QCOMPARE(r.path, out + u'/' + written);
    // Whatever was written is a regular file, not a link.
    QVERIFY(!QFileInfo(r.path).isSymLink());
    QCOMPARE(QImage(r.path).size(), QSize(8, 8));
    // Numbering keeps the link beside the new file.
    QCOMPARE(QFileInfo(out + "/e1.png").isSymLink(), addNumber);
}

// clang-format off
void tst_OutputWriter::numberingGoesOnFromThePlannedNumber_data()
{
    QTest::addColumn<QString>("planned"); // the plan's name, taken meanwhile by another run
    QTest::addColumn<int>("number"); // the number the plan gave it; 1: none
    QTest::addColumn<QString>("written");
    // Number 1 means the planned name carried no number, so numbering starts at _2. Otherwise it
    // goes on from the planned number: e1_2 with 2 becomes e1_3. "day_2.png" with 1 becomes
    // day_2_2, so a trailing number the plan did not give is kept as part of the name.
    QTest::newRow("title") << "e1.png" << 1 << "e1_2.png";
    QTest::newRow("numbered title") << "e1_2.png" << 2 << "e1_3.png";
    QTest::newRow("numbered pattern") << "trip_007_4.png" << 4 << "trip_007_5.png";
    QTest::newRow("pattern ending in a number") << "day_2.png" << 1 << "day_2_2.png";
}
// clang-format on

void tst_OutputWriter::numberingGoesOnFromThePlannedNumber()
{
    QFETCH(QString, planned);
    QFETCH(int, number);
    QFETCH(QString, written);
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.filePath(planned), "another run's output"));
    ImageKit kit;
    const ImageHandle image = kit.adopt(testutil::quadrantImage(8, 8));
    OutputOptions options = optionsFor(dir.path(), "PNG", false);
    options.addNumber = true;
    // The pattern alone would name the output from the title "e1", yet the "numbered pattern" row
    // expects trip_007_5.png, so the writer starts from the planned path rather than building the
    // name again.
    options.namePattern = "{title}_{counter:3}";
    // Maps the source name to the full path the plan gave it; plannedNumbers is filled only when
    // that plan numbered the name.
    options.plannedPaths = std::make_shared<QHash<QString, QString>>(
        QHash<QString, QString> { { "e1.jpg", dir.filePath(planned) } });
    if (number > 1)
        options.plannedNumbers
            = std::make_shared<QHash<QString, int>>(QHash<QString, int> { { "e1.jpg", number } });
    const WriteResult r = WriteOutput(kit, image, "e1.jpg", options);
    QCOMPARE(int(r.outcome), int(WriteOutcome::Written));
    QCOMPARE(r.path, dir.filePath(written));
    // The file from the other run keeps its bytes.
    QCOMPARE(readBytes(dir.filePath(planned)), QByteArray("another run's output"));
}

void tst_OutputWriter::gifConversionComesBeforeGuard()
{
    // A handle the kit does not know fails the colour reduction; that failure shows before the
    // guard would refuse, while other formats meet the guard first.
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.filePath("a.gif"), "old"));
    QVERIFY(writeBytes(dir.filePath("a.png"), "old"));
    ImageKit kit;
    // A handle that was never adopted.
    const ImageHandle unknown = 4242;
    // For GIF, a.gif exists and the guard is on, yet the outcome is NotWritten rather than
    // RefusedByGuard, so the conversion ran, and failed, before the guard was checked.
    QCOMPARE(int(WriteOutput(kit, unknown, "a.jpg", optionsFor(dir.path(), "GIF", true)).outcome),
        int(WriteOutcome::NotWritten));
    // For PNG the same handle is refused, so the guard is reached before any encoding.
    QCOMPARE(int(WriteOutput(kit, unknown, "a.jpg", optionsFor(dir.path(), "PNG", true)).outcome),
        int(WriteOutcome::RefusedByGuard));
    QCOMPARE(readBytes(dir.filePath("a.gif")), QByteArray("old"));
    // Zero live handles: nothing was adopted here, and the failed GIF conversion left none behind.
    QCOMPARE(kit.liveCount(), 0);
}

void tst_OutputWriter::missingTargetFolderWritesNothing()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("not-made");
    ImageKit kit;
    const ImageHandle image = kit.adopt(testutil::quadrantImage(8, 8));
    // The guard is off, so only the missing folder can stop these writes; the target folder is
    // never created on demand.
    for (const char* key : { "JPEG1", "BMP", "TIFF2", "GIF", "PNG" }) {
        const WriteResult r = WriteOutput(kit, image, "a.jpg", optionsFor(target, key, false));
        QCOMPARE(int(r.outcome), int(WriteOutcome::NotWritten));
    }
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    // The adopted image survives all five attempts as the only live handle.
    QCOMPARE(kit.liveCount(), 1);
}

void tst_OutputWriter::failedWriteKeepsExistingFile()
{
    // The encoder fails (no such image); the file that was there survives byte for byte.
    QTemporaryDir dir;
    // With the guard off, the writer gets past the guard to the encoder while a.jpg is present.
    QVERIFY(writeBytes(dir.filePath("a.jpg"), "precious"));
    ImageKit kit;
    for (const char* key : { "JPEG1", "JPEG2" }) {
        // "a.bmp" becomes a.jpg for both JPEG variants; the encoder fails on the unknown handle.
        const WriteResult r = WriteOutput(kit, 4242, "a.bmp", optionsFor(dir.path(), key, false));
        QCOMPARE(int(r.outcome), int(WriteOutcome::NotWritten));
    }
    QCOMPARE(readBytes(dir.filePath("a.jpg")), QByteArray("precious"));
    // No partial or temporary file is left beside the original.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "a.jpg" });
}

void tst_OutputWriter::unknownFormatKey()
{
    QTemporaryDir dir;
    ImageKit kit;
    const ImageHandle image = kit.adopt(testutil::quadrantImage(8, 8));
    // "JPEG3" has no codec, so the options carry a null format; the result is NotWritten and the
    // folder stays empty.
    const WriteResult r = WriteOutput(kit, image, "a.jpg", optionsFor(dir.path(), "JPEG3", false));
    QCOMPARE(int(r.outcome), int(WriteOutcome::NotWritten));
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// QTEST_MAIN builds the application object and runs each private slot in the order declared, with
// the data rows for each.
QTEST_MAIN(tst_OutputWriter)
#include "tst_OutputWriter.moc"

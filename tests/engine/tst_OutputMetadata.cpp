// The metadata choice, read back with exiftool: what each output format keeps of a located,
// rotated camera photo (date and camera yes, location only when everything is kept, never a
// stale orientation, size or thumbnail), and EXIF taken from every kind of source that has it.
#include "engine/ConvertFile.h"
#include "engine/RunSettings.h"
#include "runsetup/RunSettingsFromRecord.h"
#include "settings/OutputFormat.h"
#include "settings/Settings.h"
#include "testutil/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// The fixtures are read in place from the source tree and copied into each row's own source folder
// before converting, so no row ever writes into the fixtures.
const QString kPhotos = QStringLiteral(MIVORA_SOURCE_DIR "/tests/fixtures/photos");

// Every tag exiftool finds, keyed "Group1:Tag", numbers as numbers.
QJsonObject tagsOf(const QString& path)
{
    // -j asks for JSON, -a keeps duplicate tags, -G1 prefixes each tag with its group (giving keys
    // like "IFD0:Model"), -n reports raw numbers (Orientation is 1, not a phrase) and -struct
    // keeps structured tags whole.
    const testutil::Ran r
        = testutil::runProgram(QStringLiteral("exiftool"), { "-j", "-a", "-G1", "-n", "-struct", path });
    // exiftool prints an array with one object per file; if it fails or prints nothing, the parse
    // and the out-of-range at(0) yield an empty object, which the callers check with isEmpty.
    return QJsonDocument::fromJson(r.out.toUtf8()).array().at(0).toObject();
}

// A case-insensitive substring match on the whole "Group:Tag" key, so asserting an empty result
// for "GPS" rules out the GPS group and any GPS-named tag in other groups alike.
QStringList keysMatching(const QJsonObject& tags, const QString& part)
{
    QStringList found;
    for (const QString& key : tags.keys())
        if (key.contains(part, Qt::CaseInsensitive))
            found << key;
    return found;
}

} // namespace

class tst_OutputMetadata : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void keptAsThePolicySays_data();
    void keptAsThePolicySays();
    void nothingWhenNotAsked_data();
    void nothingWhenNotAsked();
    void readFromEverySourceKind_data();
    void readFromEverySourceKind();
    void damagedExifNeverFailsTheFile_data();
    void damagedExifNeverFailsTheFile();
    void sameBytesEveryRun_data();
    void sameBytesEveryRun();
    void largeExifKeepsWhatFits();

private:
    // Sets the format and metadata policy on record_ and converts one file from the current source
    // folder with a fresh ImageKit; other record_ fields stay as the test last left them.
    FileResult convert(const QString& name, int type, int policy);

    // Lives for the whole test case; each row gets its own pair of folders inside it.
    QTemporaryDir sandbox_;
    QString sourceDir_;
    QString targetDir_;
    // Rebuilt in init, so a size changed by one test never leaks into the next row.
    Settings record_;
};

void tst_OutputMetadata::initTestCase()
{
    QVERIFY(sandbox_.isValid());
    // Every check reads the output back through exiftool, so without it the whole class is skipped
    // rather than failed.
    if (QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty())
        QSKIP("exiftool is not installed (scripts/setup.sh installs it)");
}

void tst_OutputMetadata::init()
{
    // The counter gives each row fresh, empty folders: QFile::copy will not overwrite, so a second
    // copy of gps_rotated.jpg into a used folder would fail the row.
    static int n = 0;
    ++n;
    sourceDir_ = sandbox_.filePath(QStringLiteral("src%1").arg(n));
    targetDir_ = sandbox_.filePath(QStringLiteral("out%1").arg(n));
    QVERIFY(QDir().mkpath(sourceDir_));
    QVERIFY(QDir().mkpath(targetDir_));
    record_ = Settings();
    record_.kihon.InportFolder = sourceDir_;
    record_.kihon.ExportFolder = targetDir_;
    // The 64 x 48 canvas is what the later "64 48" and ExifImageWidth/Height checks expect.
    record_.kihon.NewWidth = 64;
    record_.kihon.NewHeight = 48;
    record_.mivora.ModernSources = 1;
}

FileResult tst_OutputMetadata::convert(const QString& name, int type, int policy)
{
    record_.type.Type = type;
    record_.mivora.Metadata = policy;
    ImageKit kit;
    return ConvertFile(runSettingsFromRecord(record_, sandbox_.path()), name, kit);
}

// clang-format off
void tst_OutputMetadata::keptAsThePolicySays_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("policy"); // 1 without location, 2 all
    const struct { const char* name; OutputFormat f; } formats[] = {
        { "jpeg", OutputFormat::Jpeg }, { "progressive jpeg", OutputFormat::ProgressiveJpeg },
        { "tiff", OutputFormat::Tiff }, { "tiff lzw", OutputFormat::TiffLzw }, { "png", OutputFormat::Png },
        { "webp", OutputFormat::Webp }, { "avif", OutputFormat::Avif },
    };
    // Two rows per format, one for each policy that keeps metadata.
    for (const auto& f : formats) {
        QTest::addRow("%s, without location", f.name) << int(f.f) << 1;
        QTest::addRow("%s, all", f.name) << int(f.f) << 2;
    }
}
// clang-format on

void tst_OutputMetadata::keptAsThePolicySays()
{
    QFETCH(int, type);
    QFETCH(int, policy);
    QVERIFY(QFile::copy(kPhotos + "/gps_rotated.jpg", sourceDir_ + "/gps_rotated.jpg"));
    const FileResult r = convert("gps_rotated.jpg", type, policy);
    QCOMPARE(int(r.outcome), int(FileOutcome::Converted));
    const QJsonObject tags = tagsOf(r.outputPath);
    QVERIFY2(!tags.isEmpty(), qPrintable(r.outputPath));

    QCOMPARE(tags.value("ExifIFD:DateTimeOriginal").toString(), QStringLiteral("2008:05:30 15:56:01"));
    QCOMPARE(tags.value("IFD0:Model").toString(), QStringLiteral("Canon EOS 40D"));
    // The 100 x 68 photo stood on its side; the pixels are upright now, on a 64 x 48 canvas.
    QCOMPARE(tags.value("IFD0:Orientation").toInt(), 1);
    // Composite:ImageSize comes from the real image dimensions, while the ExifIFD sizes come from
    // the rewritten EXIF, so together they show that the pixels and the tags agree.
    QCOMPARE(tags.value("Composite:ImageSize").toString(), QStringLiteral("64 48"));
    QCOMPARE(tags.value("ExifIFD:ExifImageWidth").toInt(), 64);
    QCOMPARE(tags.value("ExifIFD:ExifImageHeight").toInt(), 48);
    QCOMPARE(keysMatching(tags, "IFD1:"), QStringList()); // the thumbnail showed the old picture
    QCOMPARE(keysMatching(tags, "XMP"), QStringList()); // XMP (with its City) is never carried
    // Policy 1 must drop every GPS key; policy 2 must carry the latitude through.
    if (policy == 1) {
        QCOMPARE(keysMatching(tags, "GPS"), QStringList());
    } else {
        QCOMPARE(tags.value("GPS:GPSLatitudeRef").toString(), QStringLiteral("N"));
        // With -n the latitude is decimal degrees, so a 1e-3 tolerance absorbs the
        // rational-to-decimal rounding.
        QVERIFY(qAbs(tags.value("GPS:GPSLatitude").toDouble() - 35.6586) < 1e-3);
    }
    // The pixels are sRGB and say so.
    if (type == int(OutputFormat::Avif)) {
        // AVIF carries its colour description as numeric codes rather than an ICC profile, so the
        // codes themselves are compared.
        QCOMPARE(tags.value("QuickTime:ColorPrimaries").toInt(), 1);
        QCOMPARE(tags.value("QuickTime:TransferCharacteristics").toInt(), 13);
    } else {
        QVERIFY2(tags.value("ICC_Profile:ProfileDescription").toString().contains("sRGB"),
            qPrintable(tags.value("ICC_Profile:ProfileDescription").toString()));
        // A fixed date, not the clock's: the same photo gives the same bytes on every run.
        QCOMPARE(tags.value("ICC-header:ProfileDateTime").toString(), QStringLiteral("2024:01:01 00:00:00"));
    }
    // A missing key reads as an empty string, so this passes only when exiftool reported no
    // warning at all.
    QCOMPARE(tags.value("ExifTool:Warning").toString(), QString());
}

void tst_OutputMetadata::nothingWhenNotAsked_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("policy");
    // Policy 0 rows: every format that can hold EXIF must come out with none.
    QTest::newRow("jpeg, none") << int(OutputFormat::Jpeg) << 0;
    QTest::newRow("png, none") << int(OutputFormat::Png) << 0;
    QTest::newRow("tiff, none") << int(OutputFormat::Tiff) << 0;
    QTest::newRow("webp, none") << int(OutputFormat::Webp) << 0;
    QTest::newRow("avif, none") << int(OutputFormat::Avif) << 0;
    // These two cannot hold EXIF at all.
    QTest::newRow("bmp, all") << int(OutputFormat::Bmp) << 2;
    QTest::newRow("gif, all") << int(OutputFormat::Gif) << 2;
}

void tst_OutputMetadata::nothingWhenNotAsked()
{
    QFETCH(int, type);
    QFETCH(int, policy);
    QVERIFY(QFile::copy(kPhotos + "/gps_rotated.jpg", sourceDir_ + "/gps_rotated.jpg"));
    const FileResult r = convert("gps_rotated.jpg", type, policy);
    QCOMPARE(int(r.outcome), int(FileOutcome::Converted));
    const QJsonObject tags = tagsOf(r.outputPath);
    QVERIFY(!tags.isEmpty());
    // These substrings cover the camera, every date tag, the GPS group and any embedded profile.
    QCOMPARE(keysMatching(tags, "Model"), QStringList());
    QCOMPARE(keysMatching(tags, "DateTime"), QStringList());
    QCOMPARE(keysMatching(tags, "GPS"), QStringList());
    QCOMPARE(keysMatching(tags, "ICC_Profile"), QStringList());
}

void tst_OutputMetadata::readFromEverySourceKind_data()
{
    QTest::addColumn<int>("sourceType");
    QTest::addColumn<QString>("sourceName");
    QTest::newRow("jpeg") << int(OutputFormat::Jpeg) << "gps_rotated.jpg";
    QTest::newRow("png eXIf") << int(OutputFormat::Png) << "gps_rotated.png";
    QTest::newRow("tiff exif ifd") << int(OutputFormat::Tiff) << "gps_rotated.tif";
    QTest::newRow("webp EXIF chunk") << int(OutputFormat::Webp) << "gps_rotated.webp";
    QTest::newRow("avif Exif item") << int(OutputFormat::Avif) << "gps_rotated.avif";
}

void tst_OutputMetadata::readFromEverySourceKind()
{
    // A source of each kind is made from the camera photo with everything kept, then converted
    // again without location.
    QFETCH(int, sourceType);
    QFETCH(QString, sourceName);
    QVERIFY(QFile::copy(kPhotos + "/gps_rotated.jpg", sourceDir_ + "/gps_rotated.jpg"));
    // The intermediate is made at a different size, so the height of 48 checked at the end can
    // only come from the second conversion rewriting it.
    record_.kihon.NewWidth = 200;
    record_.kihon.NewHeight = 200;
    const FileResult source = convert("gps_rotated.jpg", sourceType, 2);
    QCOMPARE(int(source.outcome), int(FileOutcome::Converted));
    // The original has to go first: for the "jpeg" row the renamed source takes the same name, and
    // QFile::rename will not overwrite an existing file.
    QVERIFY(QFile::remove(sourceDir_ + "/gps_rotated.jpg"));
    QVERIFY(QFile::rename(source.outputPath, sourceDir_ + "/" + sourceName));
    // Confirms the intermediate still holds GPS, so its absence at the end is the policy 1 choice
    // and not a loss in the first pass.
    QVERIFY(!tagsOf(sourceDir_ + "/" + sourceName).value("GPS:GPSLatitude").isUndefined());

    record_.kihon.NewWidth = 64;
    record_.kihon.NewHeight = 48;
    // Every source kind is converted to JPEG, so what differs between rows is only where the EXIF
    // is read from.
    const FileResult r = convert(sourceName, int(OutputFormat::Jpeg), 1);
    QCOMPARE(int(r.outcome), int(FileOutcome::Converted));
    const QJsonObject tags = tagsOf(r.outputPath);
    QCOMPARE(tags.value("ExifIFD:DateTimeOriginal").toString(), QStringLiteral("2008:05:30 15:56:01"));
    QCOMPARE(tags.value("IFD0:Model").toString(), QStringLiteral("Canon EOS 40D"));
    QCOMPARE(tags.value("IFD0:Orientation").toInt(1), 1); // a TIFF's IFD0 keeps its own
    QCOMPARE(tags.value("ExifIFD:ExifImageHeight").toInt(), 48);
    QCOMPARE(keysMatching(tags, "GPS"), QStringList());
}

// clang-format off
void tst_OutputMetadata::damagedExifNeverFailsTheFile_data()
{
    QTest::addColumn<QString>("photo");
    QTest::addColumn<int>("type");
    const struct { const char* photo; const char* what; } photos[] = {
        { "invalid-exif.jpg", "invalid exif" }, { "image01137.jpg", "broken exif" },
        { "corrupted.jpg", "corrupted" }, { "empty_gps_ifd.jpg", "empty gps ifd" },
        { "Fujifilm_FinePix_E500.jpg", "big-endian maker note" },
    };
    const struct { const char* name; OutputFormat f; } formats[] = {
        { "jpeg", OutputFormat::Jpeg }, { "tiff", OutputFormat::Tiff }, { "png", OutputFormat::Png },
        { "webp", OutputFormat::Webp }, { "avif", OutputFormat::Avif },
    };
    for (const auto& p : photos)
        for (const auto& f : formats)
            QTest::addRow("%s, %s", p.what, f.name) << QString::fromLatin1(p.photo) << int(f.f);
}
// clang-format on

void tst_OutputMetadata::damagedExifNeverFailsTheFile()
{
    // Whatever the camera's block holds, the file is written, and what it keeps reads as true.
    QFETCH(QString, photo);
    QFETCH(int, type);
    QVERIFY(QFile::copy(kPhotos + "/" + photo, sourceDir_ + "/" + photo));
    const FileResult r = convert(photo, type, 2);
    // Of the damaged photos, only this one is expected to fail; the others must convert.
    if (photo == QLatin1String("corrupted.jpg")) {
        // Its scan data is damaged too: that fails the file, with the decoder's words, whatever
        // the EXIF; nothing is written.
        QCOMPARE(int(r.outcome), int(FileOutcome::Unreadable));
        QVERIFY2(r.reason.contains(QStringLiteral("壊れています")), qPrintable(r.reason));
        // A failed file must leave no partial output behind in the target folder.
        QVERIFY(QDir(targetDir_).isEmpty());
        return;
    }
    QCOMPARE(int(r.outcome), int(FileOutcome::Converted));
    const QJsonObject tags = tagsOf(r.outputPath);
    QCOMPARE(tags.value("Composite:ImageSize").toString(), QStringLiteral("64 48"));
    // toInt(1) lets a missing Orientation pass, since damaged EXIF may keep no IFD0 at all.
    QCOMPARE(tags.value("IFD0:Orientation").toInt(1), 1);
    QCOMPARE(keysMatching(tags, "IFD1:"), QStringList());
    // Damaged EXIF may have no ExifIFD; the width is only checked when the output has one.
    if (tags.contains("ExifIFD:ExifImageWidth"))
        QCOMPARE(tags.value("ExifIFD:ExifImageWidth").toInt(), 64);
    QCOMPARE(tags.value("ExifTool:Warning").toString(), QString());
}

void tst_OutputMetadata::sameBytesEveryRun_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("policy");
    // Every format index from 0 to kOutputFormatCount - 1, times policies 0, 1 and 2.
    for (int type = 0; type < kOutputFormatCount; ++type)
        for (int policy = 0; policy <= 2; ++policy)
            QTest::addRow("type %d, metadata %d", type, policy) << type << policy;
}

void tst_OutputMetadata::sameBytesEveryRun()
{
    QFETCH(int, type);
    QFETCH(int, policy);
    QVERIFY(QFile::copy(kPhotos + "/gps_rotated.jpg", sourceDir_ + "/gps_rotated.jpg"));
    QByteArray runs[2];
    for (QByteArray& bytes : runs) {
        const FileResult r = convert("gps_rotated.jpg", type, policy);
        QCOMPARE(int(r.outcome), int(FileOutcome::Converted));
        QFile f(r.outputPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
        f.close();
        // Removing the output means the second run writes into an empty target folder, just as the
        // first run did.
        QVERIFY(QFile::remove(r.outputPath));
    }
    QVERIFY(!runs[0].isEmpty());
    // Byte-for-byte equality; anything that varies between runs, such as a clock-stamped profile
    // date, would break it.
    QVERIFY(runs[0] == runs[1]);
}

void tst_OutputMetadata::largeExifKeepsWhatFits()
{
    // A PNG whose EXIF holds a 100 KB user comment, with the GPS IFD stored after it (beyond
    // the first 64 KB of the block): the JPEG output cannot take the comment, but keeps GPS.
    const QString png = sourceDir_ + "/big.png";
    QImage img(80, 60, QImage::Format_RGB32);
    img.fill(qRgb(90, 150, 30));
    // QImage picks PNG from the file extension.
    QVERIFY(img.save(png));
    const QString comment = sandbox_.filePath("comment.txt");
    QFile c(comment);
    QVERIFY(c.open(QIODevice::WriteOnly));
    // 100000 bytes is more than a JPEG marker segment can hold, since its length field is 16-bit,
    // so the comment cannot fit in the output's EXIF segment.
    c.write(QByteArray(100000, 'c'));
    c.close();
    // Copies the fixture's EXIF and GPS tags into the PNG and sets UserComment from the file's
    // contents (the "<=" form); -overwrite_original keeps exiftool from leaving a backup copy in
    // the source folder.
    const testutil::Ran w = testutil::runProgram(QStringLiteral("exiftool"),
        { "-q", "-overwrite_original", "-tagsFromFile", kPhotos + "/gps_rotated.jpg", "-exif:all", "-gps:all",
            "-UserComment<=" + comment, png });
    QCOMPARE(w.code, 0);
    const QJsonObject source = tagsOf(png);
    // Checks that the GPS IFD really reached the source before the conversion is judged.
    QCOMPARE(source.value("GPS:GPSLatitudeRef").toString(), QStringLiteral("N"));

    const FileResult r = convert("big.png", int(OutputFormat::Jpeg), 2);
    QCOMPARE(int(r.outcome), int(FileOutcome::Converted));
    const QJsonObject tags = tagsOf(r.outputPath);
    // GPS survives even though, in the source block, it was stored after the oversized comment.
    QCOMPARE(tags.value("GPS:GPSLatitudeRef").toString(), QStringLiteral("N"));
    QVERIFY(qAbs(tags.value("GPS:GPSLatitude").toDouble() - 35.6586) < 1e-3);
    QCOMPARE(tags.value("IFD0:Model").toString(), QStringLiteral("Canon EOS 40D"));
    QCOMPARE(tags.value("ExifIFD:DateTimeOriginal").toString(), QStringLiteral("2008:05:30 15:56:01"));
    QVERIFY(!tags.contains("ExifIFD:UserComment")); // the one value too large went
}

QTEST_MAIN(tst_OutputMetadata)
#include "tst_OutputMetadata.moc"

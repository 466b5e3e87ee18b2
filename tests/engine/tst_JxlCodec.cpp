// JPEG XL in and out: files that cjxl writes here (lossy, lossless, alpha, Display P3, a JPEG it
// recompressed with its EXIF, a turned one) read through the kit; our own files read back by
// djxl; a JPEG recompressed by a run given back byte for byte; the run saying when it cannot.
#include "engine/ConvertFile.h"
#include "engine/JpegRecompression.h"
#include "engine/OutputWriter.h"
#include "engine/RunSettings.h"
#include "engine/kit/ImageKit.h"
#include "engine/kit/JxlCodec.h"
#include "runsetup/RunSettingsFromRecord.h"
#include "settings/Settings.h"
#include "testutil/FileBytes.h"
#include "testutil/RunProgram.h"

#include <QColorSpace>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// The fixture photos under the source tree, read-only; the tests copy or write elsewhere.
const QString kPhotos = QStringLiteral(MIVORA_SOURCE_DIR "/tests/fixtures/photos");

double meanDifference(const QImage& a, const QImage& b)
{
    // Different sizes give 999, far above any tolerance used, so the check fails instead of
    // reading out of range.
    if (a.size() != b.size())
        return 999;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    // The mean absolute difference per channel, in levels 0..255.
    return double(sum) / (3.0 * a.width() * a.height());
}

// Smooth gradients with some detail: what a photo gives a lossy codec.
QImage gradient(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x * y / 7 + (x ^ y)) % 256));
    return image;
}

bool run(const QString& program, const QStringList& args)
{
    const testutil::Ran r = testutil::runProgram(program, args);
    // A non-zero exit logs the program, its arguments and its stderr before returning false.
    if (r.code != 0)
        qWarning() << program << args << r.err;
    return r.code == 0;
}

QImage loadThroughKit(ImageKit& kit, const QString& path, ExifInfo* exif = nullptr, LoadHint hint = {},
    QString* error = nullptr)
{
    // White is the background that transparent pixels are laid over, which the alpha row expects.
    const ImageHandle h = kit.loadPicture(path, hint, qRgb(255, 255, 255));
    if (!h) {
        if (error)
            *error = kit.IKLastError();
        return {};
    }
    // With no EXIF the struct is reset, so the caller sees an empty date.
    if (exif && !kit.IKImageExifInfo(h, *exif))
        *exif = ExifInfo();
    const QImage image = kit.toQImage(h);
    // The picture was copied out with toQImage before the handle is freed, so the kit keeps
    // nothing.
    kit.IKFreeMemory(h);
    return image;
}

} // namespace

class tst_JxlCodec : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sniffing_data();
    void sniffing();
    void decodesWhatCjxlWrites_data();
    void decodesWhatCjxlWrites();
    void shrinkOnLoadFromTheDcPass();
    void refusedAboveTheLimit();
    void damagedFilesFail_data();
    void damagedFilesFail();
    void qualityToDistance_data();
    void qualityToDistance();
    void readBackByDjxl_data();
    void readBackByDjxl();
    void exifKeptInItsBox();
    void jpegRecompressedBitExact_data();
    void jpegRecompressedBitExact();
    void recompressionNotApplicableIsSaid_data();
    void recompressionNotApplicableIsSaid();

private:
    QString path(const QString& name) const { return dir_.filePath(name); }
    Settings recompressionSettings(const QString& photo, const QSize& box);

    // One temporary folder lives for the whole test case, and each test names its files inside it.
    QTemporaryDir dir_;
};

void tst_JxlCodec::initTestCase()
{
    QVERIFY(dir_.isValid());
    // QSKIP in initTestCase skips every slot of the class when either tool is missing.
    for (const char* tool : { "cjxl", "djxl" })
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QSKIP(qPrintable(
                QStringLiteral("%1 is not installed (scripts/setup.sh installs libjxl-tools)").arg(tool)));
}

void tst_JxlCodec::sniffing_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("jxl");
    QTest::newRow("codestream") << QByteArray("\xFF\x0A\xFA\x1F", 4) << true;
    QTest::newRow("container") << QByteArray("\0\0\0\x0CJXL \x0D\x0A\x87\x0A\0\0\0\x14"
                                             "ftypjxl ",
        24) << true;
    QTest::newRow("container cut short") << QByteArray("\0\0\0\x0CJXL \x0D\x0A", 10) << false;
    QTest::newRow("jpeg") << QByteArray("\xFF\xD8\xFF\xE0", 4) << false;
    QTest::newRow("other box") << QByteArray("\0\0\0\x0CJXL!\x0D\x0A\x87\x0A", 12) << false;
    QTest::newRow("one byte") << QByteArray("\xFF", 1) << false;
}

void tst_JxlCodec::sniffing()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, jxl);
    QCOMPARE(looksLikeJxl(head), jxl);
}

void tst_JxlCodec::decodesWhatCjxlWrites_data()
{
    QTest::addColumn<QString>("kind"); // what cjxl is given
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<double>("tolerance"); // mean difference against the expected pixels
    QTest::addColumn<QString>("date"); // the EXIF date the kit must see; empty: no EXIF
    // The tolerance is the mean per-channel difference allowed against the expected pixels.
    QTest::newRow("lossy codestream") << "gradient" << QStringList { "-d", "1" } << 1.0 << "";
    QTest::newRow("lossless") << "gradient" << QStringList { "-d", "0" } << 0.0 << "";
    QTest::newRow("lossless container")
        << "gradient" << QStringList { "-d", "0", "--container=1" } << 0.0 << "";
    QTest::newRow("alpha over white") << "alpha" << QStringList { "-d", "0" } << 0.5 << "";
    QTest::newRow("Display P3 to sRGB") << "p3" << QStringList { "-d", "0" } << 1.5 << "";
    // With no arguments cjxl recompresses a JPEG losslessly and keeps its EXIF, so the kit must
    // find the date.
    QTest::newRow("recompressed JPEG with EXIF")
        << "Canon_40D.jpg" << QStringList {} << 2.0 << "2008:05:30 15:56:01";
    QTest::newRow("lossy from a JPEG, turned")
        << "landscape_6.jpg" << QStringList { "--lossless_jpeg=0", "-d", "1" } << 3.0 << "";
    QTest::newRow("recompressed JPEG, turned") << "landscape_6.jpg" << QStringList {} << 2.0 << "";
}

void tst_JxlCodec::decodesWhatCjxlWrites()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, args);
    QFETCH(double, tolerance);
    QFETCH(QString, date);
    ImageKit kit;
    QString input;
    QImage expected;
    // For JPEG inputs the expected pixels are the kit's own upright JPEG decode.
    if (kind.endsWith(".jpg")) {
        input = kPhotos + '/' + kind;
        // The kit's own JPEG decode, upright.
        expected = loadThroughKit(kit, input);
    } else if (kind == "alpha") {
        QImage image(96, 64, QImage::Format_ARGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 96; ++x)
                image.setPixel(x, y, qRgba(200, x * 2, y * 3, x < 32 ? 0 : x < 64 ? 128 : 255));
        input = path(QTest::currentDataTag() + QStringLiteral(".png"));
        QVERIFY(image.save(input));
        expected = QImage(96, 64, QImage::Format_RGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 96; ++x) {
                const QRgb p = image.pixel(x, y);
                const int a = qAlpha(p);
                // Laid over white: for a = 128 and c = 200, (25600 + 32385 + 127) / 255 = 227.
                auto over = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
                expected.setPixel(x, y, qRgb(over(qRed(p)), over(qGreen(p)), over(qBlue(p))));
            }
    } else {
        QImage image = gradient(120, 80);
        if (kind == "p3") {
            // setColorSpace only tags the pixels. The expected image is their conversion to sRGB,
            // which the decoded picture must match.
            image.setColorSpace(QColorSpace::DisplayP3);
            expected = image.convertedToColorSpace(QColorSpace::SRgb).convertToFormat(QImage::Format_RGB32);
        } else {
            expected = image;
        }
        input = path(QTest::currentDataTag() + QStringLiteral(".png"));
        QVERIFY(image.save(input));
    }
    const QString jxl = path(QTest::currentDataTag() + QStringLiteral(".jxl"));
    QVERIFY(run("cjxl", QStringList { input, jxl } + args));
    // Only rows with "-d 1" are lossy, so only they take djxl's decode as the reference. The "-d"
    // value is read from the element after it, which every such row has.
    if (args.contains("-d") && args.at(args.indexOf("-d") + 1) == "1") {
        // Lossy: libjxl's own decoder is the reference, in the colour its PNG says (djxl writes
        // linear sRGB for a picture that came with a profile).
        QVERIFY(run("djxl", { jxl, jxl + ".png" }));
        QImage reference(jxl + ".png");
        if (reference.colorSpace().isValid())
            reference.convertToColorSpace(QColorSpace::SRgb);
        expected = reference.convertToFormat(QImage::Format_RGB32);
    }
    ExifInfo exif;
    QString error;
    const QImage decoded = loadThroughKit(kit, jxl, &exif, {}, &error);
    QVERIFY2(!decoded.isNull(), qPrintable(error));
    QCOMPARE(decoded.size(), expected.size());
    const double diff = meanDifference(decoded, expected);
    QVERIFY2(diff <= tolerance, qPrintable(QString::number(diff)));
    // An empty date means no EXIF was seen, because loadThroughKit resets the struct.
    QCOMPARE(exif.dateTime, date);
}

void tst_JxlCodec::shrinkOnLoadFromTheDcPass()
{
    // Asked for 1/8 or less, the picture comes from the DC pass, reduced to the size asked;
    // it looks like the full decode reduced.
    const QString png = path("big.png"), jxl = path("big.jxl");
    QVERIFY(gradient(1024, 768).save(png));
    QVERIFY(run("cjxl", { png, jxl, "-d", "1" }));
    DecodeRequest full;
    const DecodedPicture whole = decodeJxlFile(jxl, full);
    QVERIFY2(whole.error.isEmpty(), qPrintable(whole.error));
    // 1024×768 divided by 8 is 128×96, and 100×75 is smaller. 300×225 is more than an eighth, so
    // the sizes fall on both sides of the DC-pass rule described above.
    for (const QSize size : { QSize(128, 96), QSize(100, 75), QSize(300, 225) }) {
        DecodeRequest small;
        small.hint.minWidth = size.width();
        small.hint.minHeight = size.height();
        small.hint.reduceToMinSize = true;
        const DecodedPicture reduced = decodeJxlFile(jxl, small);
        QVERIFY2(reduced.error.isEmpty(), qPrintable(reduced.error));
        QCOMPARE(reduced.pixels.size(), size);
        // fullWidth and fullHeight report the stored size even when the pixels come back reduced.
        QCOMPARE(QSize(reduced.fullWidth, reduced.fullHeight), QSize(1024, 768));
        const QImage reference = whole.pixels.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double diff = meanDifference(reduced.pixels, reference);
        // The reduced picture must stay within a mean of 4 of Qt's smooth reduction of the full
        // decode.
        QVERIFY2(diff < 4, qPrintable(QStringLiteral("%1: %2").arg(size.width()).arg(diff)));
    }
}

void tst_JxlCodec::refusedAboveTheLimit()
{
    const QString png = path("limit.png"), jxl = path("limit.jxl");
    QVERIFY(gradient(300, 200).save(png));
    QVERIFY(run("cjxl", { png, jxl, "-d", "0" }));
    DecodeRequest request;
    // 300 × 200 pixels at 4 bytes is 240 000 bytes. One byte under is refused, and exactly 240 000
    // passes below, so the limit is inclusive.
    request.maxBytes = 300 * 200 * 4 - 1;
    const DecodedPicture refused = decodeJxlFile(jxl, request);
    QVERIFY(refused.pixels.isNull());
    // The refusal names the picture's size.
    QVERIFY2(refused.error.contains("300×200"), qPrintable(refused.error));
    request.maxBytes = 300 * 200 * 4;
    QVERIFY(!decodeJxlFile(jxl, request).pixels.isNull());
}

void tst_JxlCodec::damagedFilesFail_data()
{
    QTest::addColumn<int>("keep"); // bytes of the file kept; negative: from the end flipped
    QTest::newRow("signature only") << 2;
    QTest::newRow("half") << -2;
    QTest::newRow("all but the last byte") << -1;
}

void tst_JxlCodec::damagedFilesFail()
{
    QFETCH(int, keep);
    const QString png = path("damaged.png"), jxl = path("damaged.jxl");
    QVERIFY(gradient(64, 64).save(png));
    QVERIFY(run("cjxl", { png, jxl, "-d", "0" }));
    QByteArray bytes = testutil::readBytes(jxl);
    // A keep of 2 leaves the first two bytes, −2 leaves the first half, and −1 drops only the last
    // byte.
    bytes = keep > 0 ? bytes.left(keep) : keep == -2 ? bytes.left(bytes.size() / 2) : bytes.chopped(1);
    // The file is named after keep, so each row reads only its own cut.
    const QString cut = path(QStringLiteral("cut%1.jxl").arg(keep));
    QVERIFY(testutil::writeBytes(cut, bytes));
    // A damaged file must give a null picture and a non-empty reason, not a partial image.
    const DecodedPicture p = decodeJxlFile(cut, DecodeRequest());
    QVERIFY(p.pixels.isNull());
    QVERIFY(!p.error.isEmpty());
}

void tst_JxlCodec::qualityToDistance_data()
{
    QTest::addColumn<int>("quality");
    QTest::addColumn<double>("distance");
    // From 30 to 100 the rows fit distance = 0.1 + 0.09 × (100 − quality); for example 75 gives
    // 0.1 + 2.25 = 2.35. Below 30 another rule takes over, reaching 25 at 0.
    QTest::newRow("100") << 100 << 0.1;
    QTest::newRow("90, cjxl's default") << 90 << 1.0;
    QTest::newRow("75") << 75 << 2.35;
    QTest::newRow("30") << 30 << 6.4;
    QTest::newRow("29") << 29 << 6.5077;
    QTest::newRow("0, the largest") << 0 << 25.0;
    // Quality under 0 is held at the largest distance, 25.
    QTest::newRow("below 0") << -5 << 25.0;
}

void tst_JxlCodec::qualityToDistance()
{
    QFETCH(int, quality);
    QFETCH(double, distance);
    QVERIFY2(qAbs(jxlDistanceForQuality(quality) - distance) < 0.001,
        qPrintable(QString::number(jxlDistanceForQuality(quality))));
}

void tst_JxlCodec::readBackByDjxl_data()
{
    QTest::addColumn<int>("quality");
    QTest::addColumn<int>("effort");
    QTest::addColumn<bool>("lossless");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("q90 effort 7") << 90 << 7 << false << 3.5;
    QTest::newRow("q30 effort 3") << 30 << 3 << false << 8.0;
    QTest::newRow("lossless effort 1") << 90 << 1 << true << 0.0;
    // Lossless output is exact whatever the quality, so even 10 must give back every value.
    QTest::newRow("lossless effort 7") << 10 << 7 << true << 0.0;
}

void tst_JxlCodec::readBackByDjxl()
{
    QFETCH(int, quality);
    QFETCH(int, effort);
    QFETCH(bool, lossless);
    QFETCH(double, tolerance);
    // An odd size and a real photo.
    const QImage source
        = QImage(kPhotos + "/hopper.jpg").convertToFormat(QImage::Format_RGB32).copy(0, 0, 127, 93);
    OutputOptions o;
    o.exportFolder = path(QTest::currentDataTag());
    QVERIFY(QDir().mkpath(o.exportFolder));
    o.format = outputCodecForType(int(OutputFormat::Jxl));
    o.quality = quality;
    o.jxlEffort = effort;
    o.jxlLossless = lossless;
    ImageKit kit;
    // The source name ends in .jpg, but the output must take the .jxl extension.
    const WriteResult w = WriteOutput(kit, kit.adopt(source), "photo.jpg", o);
    QCOMPARE(int(w.outcome), int(WriteOutcome::Written));
    QVERIFY(w.path.endsWith(".jxl"));
    QVERIFY(run("djxl", { w.path, w.path + ".png" }));
    const QImage back = QImage(w.path + ".png").convertToFormat(QImage::Format_RGB32);
    const double diff = meanDifference(back, source);
    QVERIFY2(diff <= tolerance, qPrintable(QString::number(diff)));
    // Tagged sRGB: djxl's PNG says so (sRGB chunk or an sRGB profile).
    QVERIFY(back.colorSpace().isValid());
    // The PNG's primaries must be sRGB, which shows the file was tagged sRGB.
    QCOMPARE(back.colorSpace().primaries(), QColorSpace::Primaries::SRgb);
}

void tst_JxlCodec::exifKeptInItsBox()
{
    // Kept as for WebP: the source's date and camera, Orientation 1, the output's size.
    Settings s;
    s.kihon.InportFolder = kPhotos;
    s.kihon.ExportFolder = path("exif");
    QVERIFY(QDir().mkpath(s.kihon.ExportFolder));
    s.kihon.NewWidth = 50;
    s.kihon.NewHeight = 34;
    s.type.Type = int(OutputFormat::Jxl);
    s.type.JpegQuality = 80;
    // With Metadata at 2 the output carries EXIF; with 0, set further down, it carries none.
    s.mivora.Metadata = 2;
    ImageKit kit;
    const FileResult r = ConvertFile(runSettingsFromRecord(s, dir_.path()), "Canon_40D.jpg", kit);
    QCOMPARE(int(r.outcome), int(FileOutcome::Converted));
    const testutil::Ran tags = testutil::runProgram("exiftool",
        { "-s3", "-n", "-DateTimeOriginal", "-Model", "-Orientation", "-ExifImageWidth", r.outputPath });
    QCOMPARE(tags.code, 0);
    QCOMPARE(tags.out.split('\n', Qt::SkipEmptyParts),
        (QStringList { "2008:05:30 15:56:01", "Canon EOS 40D", "1", "50" }));
    const DecodedPicture back = decodeJxlFile(r.outputPath, DecodeRequest());
    QVERIFY(back.hasExif);
    QCOMPARE(back.exif.dateTime, QStringLiteral("2008:05:30 15:56:01"));
    // Without the choice there is no Exif box.
    s.mivora.Metadata = 0;
    s.kihon.ExportFolder = path("noexif");
    QVERIFY(QDir().mkpath(s.kihon.ExportFolder));
    const FileResult bare = ConvertFile(runSettingsFromRecord(s, dir_.path()), "Canon_40D.jpg", kit);
    QVERIFY(!decodeJxlFile(bare.outputPath, DecodeRequest()).hasExif);
}

Settings tst_JxlCodec::recompressionSettings(const QString& photo, const QSize& box)
{
    Settings s;
    s.kihon.InportFolder = path("jpegs");
    QDir().mkpath(s.kihon.InportFolder);
    // Each photo is copied into its own input folder. QFile::copy does not overwrite, so a later
    // row with the same photo reuses the first copy.
    QFile::copy(kPhotos + '/' + photo, s.kihon.InportFolder + '/' + photo);
    // Each data row writes into its own export folder, so outputs do not collide.
    s.kihon.ExportFolder = path("recompressed-" + QString::fromLatin1(QTest::currentDataTag()));
    QDir().mkpath(s.kihon.ExportFolder);
    s.kihon.NewWidth = box.width();
    s.kihon.NewHeight = box.height();
    s.type.Type = int(OutputFormat::Jxl);
    s.type.JpegQuality = 90;
    s.mivora.ModernSources = 1;
    s.mivora.JxlRecompressJpeg = 1;
    s.backImage.IsSafeZone = 0; // on by default: it would shrink the photo inside the same size
    return s;
}

void tst_JxlCodec::jpegRecompressedBitExact_data()
{
    QTest::addColumn<QString>("photo");
    QTest::addColumn<QSize>("box"); // the output size: the source's, upright
    QTest::newRow("camera EXIF") << "Canon_40D.jpg" << QSize(100, 68);
    QTest::newRow("turned by EXIF") << "landscape_6.jpg" << QSize(600, 450);
    QTest::newRow("GPS, turned") << "gps_rotated.jpg" << QSize(68, 100);
    QTest::newRow("grey") << "hopper_gray.jpg" << QSize(128, 128);
    QTest::newRow("no EXIF") << "hopper.jpg" << QSize(128, 128);
    QTest::newRow("640x480 camera") << "kodak-dc210.jpg" << QSize(640, 480);
}

void tst_JxlCodec::jpegRecompressedBitExact()
{
    QFETCH(QString, photo);
    QFETCH(QSize, box);
    const Settings s = recompressionSettings(photo, box);
    ImageKit kit;
    const FileResult r = ConvertFile(runSettingsFromRecord(s, dir_.path()), photo, kit);
    QCOMPARE(int(r.outcome), int(FileOutcome::Converted));
    // An empty note means the JPEG was carried over without re-encoding.
    QVERIFY2(r.note.isEmpty(), qPrintable(r.note));
    const QString back = r.outputPath + ".jpg";
    // Given a .jpg name, djxl rebuilds the stored JPEG, which must equal the source file byte for
    // byte.
    QVERIFY(run("djxl", { r.outputPath, back }));
    const QByteArray original = testutil::readBytes(kPhotos + '/' + photo);
    QVERIFY(testutil::readBytes(back) == original);
    // And the picture itself reads upright, as the JPEG does.
    const QImage jxl = loadThroughKit(kit, r.outputPath);
    // The box is the source's upright size, so the decode must come out turned as the JPEG shows.
    QCOMPARE(jxl.size(), box);
    QVERIFY(meanDifference(jxl, loadThroughKit(kit, kPhotos + '/' + photo)) < 2.0);
}

void tst_JxlCodec::recompressionNotApplicableIsSaid_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("why"); // empty: libjxl's own reason, whatever it is
    QTest::newRow("smaller") << "size"
                             << "大きさが変わるため";
    QTest::newRow("stamp") << "stamp"
                           << "日付を入れるため";
    QTest::newRow("sharpen") << "sharpen"
                             << "輪郭強調をするため";
    QTest::newRow("CMYK, which libjxl cannot keep") << "cmyk"
                                                    << "";
    QTest::newRow("safe zone, the same size") << "safe zone"
                                              << "セーフゾーンに収めるため";
}

void tst_JxlCodec::recompressionNotApplicableIsSaid()
{
    QFETCH(QString, what);
    QFETCH(QString, why);
    const QString photo
        = what == "cmyk" ? QStringLiteral("pil_sample_cmyk.jpg") : QStringLiteral("Canon_40D.jpg");
    const QSize size = what == "cmyk" ? QSize(100, 100) : QSize(100, 68);
    // Only the "size" row halves the box, which forces a resize.
    Settings s = recompressionSettings(photo, what == "size" ? size / 2 : size);
    // Each option is on only in its own row. The font size and sharpen level below matter only
    // where their option is on.
    s.timeStamp.IsTimeStamp = what == "stamp";
    s.timeStamp.FontSize = 9;
    s.other.IsSharp = what == "sharpen";
    s.other.Sharp = 30;
    s.backImage.IsSafeZone = what == "safe zone";
    ImageKit kit;
    const FileResult r = ConvertFile(runSettingsFromRecord(s, dir_.path()), photo, kit);
    QCOMPARE(int(r.outcome), int(FileOutcome::Converted));
    const QString prefix = QStringLiteral("JPEGの無劣化変換は使えません: ");
    // For CMYK the reason is libjxl's own text, so only the fixed prefix and some text after it
    // are checked.
    if (why.isEmpty())
        QVERIFY2(r.note.startsWith(prefix) && r.note.size() > prefix.size(), qPrintable(r.note));
    else
        QCOMPARE(r.note, prefix + why);
    // Written from the pixels all the same: no JPEG to give back.
    QVERIFY(!loadThroughKit(kit, r.outputPath).isNull());
    // Either djxl cannot rebuild a JPEG at all, or what it writes differs from the source.
    QVERIFY(!run("djxl", { r.outputPath, r.outputPath + ".jpg" })
        || testutil::readBytes(r.outputPath + ".jpg") != testutil::readBytes(kPhotos + '/' + photo));
}

QTEST_MAIN(tst_JxlCodec)
#include "tst_JxlCodec.moc"

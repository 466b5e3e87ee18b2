// WebP and AVIF outputs read back by their own reference decoders (dwebp, heif-convert):
// size and pixels, file size following the quality, lossless WebP exact, AVIF chroma
// following the JPEG chroma choice, and the date stamp drawn into both.
#include "engine/ConvertFile.h"
#include "engine/OutputWriter.h"
#include "engine/RunSettings.h"
#include "engine/kit/ImageKit.h"
#include "runsetup/RunSettingsFromRecord.h"
#include "settings/Settings.h"
#include "testutil/FileBytes.h"
#include "testutil/RunProgram.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// Fixed at compile time from the source tree, so the tests find the photos wherever they run.
const QString kPhotos = QStringLiteral(MIVORA_SOURCE_DIR "/tests/fixtures/photos");

// The pixels as the format's reference decoder sees them.
QImage decodeWithReader(const QString& path)
{
    // The decoded copy goes beside the output: dwebp writes .ppm for .webp files; any other path
    // goes through heif-convert into .png.
    const QString out = path + (path.endsWith(".webp") ? ".ppm" : ".png");
    const testutil::Ran r = path.endsWith(".webp")
        ? testutil::runProgram("dwebp", { path, "-ppm", "-o", out })
        : testutil::runProgram("heif-convert", { path, out });
    // A tool failure gives a null image, so the size compare that follows fails instead of
    // comparing pixels.
    if (r.code != 0)
        return {};
    // Converted to RGB32 so pixel() reads match the RGB32 sources.
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

double meanDifference(const QImage& a, const QImage& b, const QRect& area)
{
    qint64 sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    // Sum of absolute channel differences over the inclusive area divided by three samples per
    // pixel; e.g. red off by 30 in one pixel of a 10×10 area gives 30 / 300 = 0.1.
    return double(sum) / (3.0 * area.width() * area.height());
}

// A red and blue checkerboard of single pixels: colour detail that 4:2:0 cannot keep.
QImage colourCheckerboard(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(220, 30, 30) : qRgb(30, 30, 220));
    return image;
}

} // namespace

class tst_WebOutputs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readBack_data();
    void readBack();
    void fileSizeFollowsQuality_data();
    void fileSizeFollowsQuality();
    void avifChromaFollowsJpegChoice();
    void dateStampIsDrawn_data();
    void dateStampIsDrawn();
    void refusalsNameTheirLimit_data();
    void refusalsNameTheirLimit();

private:
    QString write(const QImage& image, OutputFormat format, int quality, bool lossless = false,
        int downSampCode = 0, const QString& name = QStringLiteral("photo.jpg"));

    QTemporaryDir dir_;
    QImage photo_;
};

void tst_WebOutputs::initTestCase()
{
    QVERIFY(dir_.isValid());
    // Skipping here skips every slot, because each one reads back through these tools.
    for (const char* tool : { "dwebp", "heif-convert" })
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/setup.sh installs it)").arg(tool)));
    photo_ = QImage(kPhotos + "/hopper.jpg").convertToFormat(QImage::Format_RGB32);
    QVERIFY(!photo_.isNull());
}

QString tst_WebOutputs::write(const QImage& image, OutputFormat format, int quality, bool lossless,
    int downSampCode, const QString& name)
{
    // The counter gives every call its own numbered folder, so outputs sharing a name never meet.
    static int n = 0;
    const QString folder = dir_.filePath(QString::number(++n));
    QDir().mkpath(folder);
    OutputOptions o;
    o.exportFolder = folder;
    o.format = outputCodecForType(int(format));
    o.quality = quality;
    o.downSampCode = downSampCode;
    o.webpLossless = lossless;
    ImageKit kit;
    // The writer picks the extension from the codec, so the .jpg name still yields .webp or .avif
    // files.
    const WriteResult r = WriteOutput(kit, kit.adopt(image), name, o);
    // Any outcome other than Written gives an empty path, which the callers' checks catch.
    return r.outcome == WriteOutcome::Written ? r.path : QString();
}

// clang-format off
void tst_WebOutputs::readBack_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("quality");
    QTest::addColumn<bool>("lossless");
    // Mean absolute difference per sample, 0 to 255; lossless needs 0 and exact equality too.
    QTest::addColumn<double>("tolerance"); // mean difference per sample
    QTest::newRow("webp q90")      << int(OutputFormat::Webp) << 90 << false << 4.0;
    QTest::newRow("webp q10")      << int(OutputFormat::Webp) << 10 << false << 12.0;
    QTest::newRow("webp lossless") << int(OutputFormat::Webp) << 10 << true  << 0.0;
    QTest::newRow("avif q90")      << int(OutputFormat::Avif) << 90 << false << 4.0;
    QTest::newRow("avif q10")      << int(OutputFormat::Avif) << 10 << false << 16.0;
}
// clang-format on

void tst_WebOutputs::readBack()
{
    QFETCH(int, format);
    QFETCH(int, quality);
    QFETCH(bool, lossless);
    QFETCH(double, tolerance);
    // An odd size: chroma subsampling and the codecs' blocks must not change it.
    const QImage source = photo_.copy(0, 0, 127, 93);
    const QString path = write(source, OutputFormat(format), quality, lossless);
    QVERIFY(!path.isEmpty());
    QVERIFY(path.endsWith(format == int(OutputFormat::Webp) ? ".webp" : ".avif"));
    const QImage back = decodeWithReader(path);
    QCOMPARE(back.size(), source.size());
    const double diff = meanDifference(back, source, source.rect());
    QVERIFY2(diff <= tolerance, qPrintable(QString::number(diff)));
    if (lossless)
        QVERIFY(back == source); // every pixel exactly
}

void tst_WebOutputs::fileSizeFollowsQuality_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("webp") << int(OutputFormat::Webp);
    QTest::newRow("avif") << int(OutputFormat::Avif);
}

void tst_WebOutputs::fileSizeFollowsQuality()
{
    QFETCH(int, format);
    // Starts at 0, so the first quality only needs a non-empty file; each later one must be
    // strictly larger: q10 < q50 < q95.
    qint64 previous = 0;
    for (int quality : { 10, 50, 95 }) {
        // A failed write gives an empty path, whose size reads as 0 and fails the check.
        const qint64 size = QFileInfo(write(photo_, OutputFormat(format), quality)).size();
        QVERIFY2(size > previous, qPrintable(QStringLiteral("q%1: %2 bytes").arg(quality).arg(size)));
        previous = size;
    }
    // Lossless keeps everything, so it costs more than the best lossy setting.
    if (format == int(OutputFormat::Webp))
        QVERIFY(QFileInfo(write(photo_, OutputFormat::Webp, 95, true)).size() > previous);
}

void tst_WebOutputs::avifChromaFollowsJpegChoice()
{
    const QImage board = colourCheckerboard(64, 48);
    const auto diffFor = [&](int downSampCode) {
        const QImage back = decodeWithReader(write(board, OutputFormat::Avif, 95, false, downSampCode));
        // A failed decode or wrong size gives 999 in place of a difference.
        return back.size() == board.size() ? meanDifference(back, board, board.rect()) : 999.0;
    };
    // Code 2 keeps full chroma, code 0 halves it; e.g. full 2.0 needs half above 6.0.
    const double full = diffFor(2), half = diffFor(0);
    QVERIFY2(
        full < 10 && half > 3 * full, qPrintable(QStringLiteral("4:4:4 %1, 4:2:0 %2").arg(full).arg(half)));
    // 4:2:2 is written as 4:2:0, byte for byte.
    QCOMPARE(testutil::readBytes(write(board, OutputFormat::Avif, 95, false, 1)),
        testutil::readBytes(write(board, OutputFormat::Avif, 95, false, 0)));
}

void tst_WebOutputs::dateStampIsDrawn_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("lossless");
    QTest::newRow("webp lossless") << int(OutputFormat::Webp) << true;
    QTest::newRow("avif") << int(OutputFormat::Avif) << false;
}

void tst_WebOutputs::dateStampIsDrawn()
{
    // The same photo with and without the stamp: the stamp shows in the bottom-right corner.
    QFETCH(int, format);
    QFETCH(bool, lossless);
    const QString source = dir_.filePath("stamp-src");
    QDir().mkpath(source);
    QFile::copy(kPhotos + "/Canon_40D.jpg", source + "/Canon_40D.jpg");
    Settings s;
    s.kihon.InportFolder = source;
    s.kihon.NewWidth = 320;
    s.kihon.NewHeight = 240;
    s.type.Type = format;
    s.type.JpegQuality = 90;
    s.mivora.WebpLossless = lossless ? 1 : 0;
    s.timeStamp.FontSize = 14;
    // With FontColor 0x0000FF the comment names red.
    s.timeStamp.FontColor = 0x0000FF; // red
    s.timeStamp.MarginH = 10;
    s.timeStamp.MarginV = 10;
    QImage pictures[2];
    // Two runs differing only in IsTimeStamp, each into its own folder named by format and stamp.
    for (int stamp : { 0, 1 }) {
        s.kihon.ExportFolder = dir_.filePath(QStringLiteral("stamp%1-%2").arg(format).arg(stamp));
        QDir().mkpath(s.kihon.ExportFolder);
        s.timeStamp.IsTimeStamp = stamp;
        ImageKit kit;
        // dir_ is passed as the program folder, so nothing outside the temporary folder is read
        // for frames.
        const FileResult r = ConvertFile(runSettingsFromRecord(s, dir_.path()), "Canon_40D.jpg", kit);
        QCOMPARE(int(r.outcome), int(FileOutcome::Converted));
        pictures[stamp] = decodeWithReader(r.outputPath);
        QCOMPARE(pictures[stamp].size(), QSize(320, 240));
    }
    // The stamp area: x 160–309, y 160–229 of the 320×240 output; rest is the top 140 rows, away
    // from the stamp.
    const QRect corner(160, 160, 150, 70);
    const QRect rest(0, 0, 320, 140);
    const double inCorner = meanDifference(pictures[0], pictures[1], corner);
    const double elsewhere = meanDifference(pictures[0], pictures[1], rest);
    QVERIFY2(inCorner > 2.0 && elsewhere < 0.5,
        qPrintable(QStringLiteral("corner %1, elsewhere %2").arg(inCorner).arg(elsewhere)));
    if (lossless)
        QCOMPARE(elsewhere, 0.0);
}

// The slots defined below are declared in the class, so defining them after the macro changes
// nothing.
QTEST_MAIN(tst_WebOutputs)
// Every row's encoder says why it refused, in its library's words where it has them, and the
// writer shows it after its own headline.
void tst_WebOutputs::refusalsNameTheirLimit_data()
{
    // Sizes just past each format's limit, in width or height, kept two pixels thin so memory
    // stays small; reason is a prefix: the writer's headline, then the encoder's words.
    QTest::addColumn<int>("type");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("reason");
    QTest::newRow("WebP 16384 wide") << int(OutputFormat::Webp) << QSize(16384, 2)
                                     << "WebP に変換できません (16384×2 ﾋﾟｸｾﾙは WebP の上限";
    QTest::newRow("WebP 16384 high") << int(OutputFormat::Webp) << QSize(2, 16384)
                                     << "WebP に変換できません (2×16384 ﾋﾟｸｾﾙは WebP の上限";
    QTest::newRow("GIF 65536 wide") << int(OutputFormat::Gif) << QSize(65536, 2)
                                    << "GIF に変換できません (65536×2 ﾋﾟｸｾﾙは GIF の上限";
    QTest::newRow("JPEG 65536 wide") << int(OutputFormat::Jpeg) << QSize(65536, 2)
                                     << "JPEG に変換できません (Maximum supported image dimension is 65500";
    QTest::newRow("progressive JPEG 65536 high")
        << int(OutputFormat::ProgressiveJpeg) << QSize(2, 65536)
        << "JPEG に変換できません (Maximum supported image dimension is 65500";
}

void tst_WebOutputs::refusalsNameTheirLimit()
{
    QFETCH(int, type);
    QFETCH(QSize, size);
    QFETCH(QString, reason);
    // outputCodecForType gives null for unknown types, so the row is checked before use.
    const OutputCodec* row = outputCodecForType(type);
    QVERIFY(row);
    QTemporaryDir dir;
    ImageKit kit;
    // Palette codecs get an Indexed8 picture with a two-entry table filled with index 1; the
    // others a flat RGB32 colour.
    const bool palette = row->pixels == OutputCodec::Pixels::Palette;
    QImage img(size, palette ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (palette) {
        img.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
        img.fill(1);
    } else {
        img.fill(qRgb(10, 20, 30));
    }
    const ImageHandle h = kit.adopt(img);
    const QString path = dir.filePath(QStringLiteral("out") + QLatin1String(row->extension));
    OutputOptions settings;
    settings.quality = 80;
    // The save must fail, say why, and leave no file at the path.
    QVERIFY(!kit.save(path, h, *row, settings));
    QVERIFY2(kit.IKLastError().startsWith(reason), qPrintable(kit.IKLastError()));
    QVERIFY(!QFile::exists(path));
    // The adopted handle is released by hand, since no writer call took it over.
    kit.IKFreeMemory(h);
}

#include "tst_WebOutputs.moc"

// Camera RAWs through the kit (loadPicture), on DNGs written here: developed with the
// camera's white balance, turned upright, developed at half size for small outputs, read from the
// embedded preview when asked and large enough, the date and camera kept, refused above the
// limit, failed with LibRaw's cause when damaged; a TIFF stays a TIFF whatever its name.
#include "engine/ConvertFile.h"
#include "engine/OutputName.h"
#include "engine/RunSettings.h"
#include "engine/kit/ExifReader.h"
#include "engine/kit/ImageKit.h"
#include "engine/kit/JpegCodec.h"
#include "engine/kit/SourceSniffer.h"
#include "runsetup/RunSettingsFromRecord.h"
#include "settings/Settings.h"
#include "testutil/DngWriter.h"
#include "testutil/FileBytes.h"

#include <QBuffer>
#include <QtTest>
#include <cmath>
#include <tiffio.h>

namespace
{

// Six patches in two rows of three (linear sRGB): white, red, green / blue, 18 % grey, black.
const double kPatches[6][3]
    = { { 1, 1, 1 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 0.18, 0.18, 0.18 }, { 0, 0, 0 } };

// What LibRaw makes of them: sRGB primaries through its default curve (BT.709's, as dcraw_emu).
QRgb developed(const double rgb[3])
{
    // The BT.709-style curve: values below 0.018 are scaled by 4.5, others map to 1.099 v^0.45 -
    // 0.099, then clamped and scaled to 0..255. For 18 % grey, 0.18^0.45 is about 0.462, giving
    // 0.409, and 0.409 x 255 rounds to 104; white gives 255 and black 0.
    const auto curve = [](double v) {
        const double g = v < 0.018 ? 4.5 * v : 1.099 * std::pow(v, 0.45) - 0.099;
        return int(std::lround(std::clamp(g, 0.0, 1.0) * 255));
    };
    return qRgb(curve(rgb[0]), curve(rgb[1]), curve(rgb[2]));
}

testutil::DngPicture patches(int w, int h)
{
    testutil::DngPicture p;
    p.width = w;
    p.height = h;
    p.scene = [w, h](int x, int y, double rgb[3]) {
        // The row is y * 2 / h (0 or 1) and the column x * 3 / w (0 to 2). For 96 x 64, pixel (50,
        // 40) gives row 1 and column 1, index 4, the grey patch.
        const double* c = kPatches[(y * 2 / h) * 3 + x * 3 / w];
        std::copy(c, c + 3, rgb);
    };
    return p;
}

// The mean colour of a box around (cx, cy), cx and cy as fractions of the picture.
QRgb meanAround(const QImage& image, double cx, double cy, int radius)
{
    // The box spans (2 x radius + 1) squared pixels around a centre truncated to a whole pixel;
    // radius 4 averages 81 pixels.
    const int x0 = int(cx * image.width()), y0 = int(cy * image.height());
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = y0 - radius; y <= y0 + radius; ++y)
        for (int x = x0 - radius; x <= x0 + radius; ++x) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p), g += qGreen(p), b += qBlue(p), ++n;
        }
    // Integer division truncates each channel's mean.
    return qRgb(int(r / n), int(g / n), int(b / n));
}

int channelDistance(QRgb a, QRgb b)
{
    // The largest difference in any single channel, so one tolerance bounds all three channels.
    return std::max(
        { std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
}

QString rgbText(QRgb p)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p));
}

// Encodes a single-colour picture as JPEG at quality 95 in memory. As a DNG preview in (200, 0,
// 200), it can be told from the development, since no patch has that colour.
QByteArray solidJpeg(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return buffer.data();
}

bool writeRgbTiff(const QString& path, int w, int h, int bits, int samples)
{
    // Writes a TIFF in a single strip whose samples are all 0x80, as RGB for three samples and as
    // grey otherwise.
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!t)
        return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
    TIFFSetField(t, TIFFTAG_MAKE, "Canon"); // as an editor's export of a camera photo keeps it
    TIFFSetField(t, TIFFTAG_MODEL, "Canon EOS 5D Mark II");
    // One row of w x samples x bytes-per-sample bytes. In 16-bit files each sample is 0x8080,
    // which still reads back as 0x80 in 8 bits.
    std::vector<uint8_t> row(size_t(w) * samples * (bits / 8), 0x80);
    bool ok = true;
    for (int y = 0; y < h && ok; ++y)
        ok = TIFFWriteScanline(t, row.data(), uint32_t(y)) == 1;
    TIFFClose(t);
    return ok;
}

} // namespace

// Every slot shares one temporary folder and one ImageKit; each test writes under its own file
// names, and the kit's live count carries across slots.
class tst_RawSource : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void developsWithTheCameraWhiteBalance_data();
    void developsWithTheCameraWhiteBalance();
    void turnedUpright_data();
    void turnedUpright();
    void halfSizeForSmallOutputs_data();
    void halfSizeForSmallOutputs();
    void dateAndCameraKept();
    void embeddedPreviewWhenLargeEnough_data();
    void embeddedPreviewWhenLargeEnough();
    void cutPreviewStillDevelops();
    void tiffStaysTiff_data();
    void tiffStaysTiff();
    void damagedFailsWithCause_data();
    void damagedFailsWithCause();
    void refusedAboveTheLimit();
    void convertedWithItsDate();

private:
    // Returns the written path, or an empty string when the bytes could not be written.
    QString write(const QString& name, const QByteArray& bytes);
    QImage load(const QString& path, LoadHint hint, QString* error = nullptr, ImageInfo* info = nullptr);
    QTemporaryDir m_dir;
    ImageKit m_kit;
};

void tst_RawSource::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString tst_RawSource::write(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    return testutil::writeBytes(path, bytes) ? path : QString();
}

QImage tst_RawSource::load(const QString& path, LoadHint hint, QString* error, ImageInfo* info)
{
    QString why;
    const ImageHandle h = m_kit.loadPicture(path, std::move(hint), qRgb(255, 255, 255));
    // The error text is read whether or not a handle came back, so the caller gets a failure's
    // cause.
    why = m_kit.IKLastError();
    if (error)
        *error = why;
    // A failed load gives a null image, which the tests check with QVERIFY2 alongside the error.
    if (!h)
        return {};
    if (info)
        m_kit.IKGetImageType(h, *info);
    const QImage image = m_kit.toQImage(h);
    // Freed after conversion, so load leaves the kit's live count as it found it;
    // convertedWithItsDate relies on that when it expects zero.
    m_kit.IKFreeMemory(h);
    return image;
}

void tst_RawSource::developsWithTheCameraWhiteBalance_data()
{
    QTest::addColumn<QString>("name");
    // The same DNG bytes under .dng, .tif and .jpg names: the sniffer decides by content, not by
    // extension.
    QTest::newRow("dng") << "patches.dng";
    QTest::newRow("dng named .tif") << "patches.tif";
    QTest::newRow("dng named .jpg") << "patches.jpg";
}

void tst_RawSource::developsWithTheCameraWhiteBalance()
{
    QFETCH(QString, name);
    const QString path = write(name, testutil::makeDng(patches(96, 64)));
    QCOMPARE(sniffSourceFile(path), SourceKind::Raw);
    QString error;
    ImageInfo info;
    const QImage image = load(path, {}, &error, &info);
    QVERIFY2(!image.isNull(), qPrintable(error));
    // info.photo reports the size of the source picture, not of what the kit holds.
    QCOMPARE(QSize(info.photo.width, info.photo.height), QSize(96, 64));
    for (int i = 0; i < 6; ++i) {
        // Patch centres sit at column (i % 3 + 0.5) / 3 and row (i / 3 + 0.5) / 2; i = 4 gives
        // (0.5, 0.75), the grey patch, which should develop to about 104 per channel.
        const QRgb got = meanAround(image, (i % 3 + 0.5) / 3, (i / 3 + 0.5) / 2, 4);
        const QRgb want = developed(kPatches[i]);
        QVERIFY2(channelDistance(got, want) <= 12,
            qPrintable(QStringLiteral("patch %1: %2, want %3").arg(i).arg(rgbText(got), rgbText(want))));
    }
}

void tst_RawSource::turnedUpright_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("minWidth"); // 0: full size; else half-size development
    QTest::addColumn<double>("redX"); // where the stored picture's top-left corner lands
    QTest::addColumn<double>("redY");
    // Where the stored top-left corner lands: orientation 3 turns it to the bottom right, 6 to the
    // top right, 8 to the bottom left.
    QTest::newRow("1") << 1 << 0 << 0.1 << 0.1;
    QTest::newRow("3") << 3 << 0 << 0.9 << 0.9;
    QTest::newRow("6") << 6 << 0 << 0.9 << 0.1;
    QTest::newRow("8") << 8 << 0 << 0.1 << 0.9;
    QTest::newRow("6 half size") << 6 << 24 << 0.9 << 0.1;
    QTest::newRow("8 half size") << 8 << 24 << 0.1 << 0.9;
}

void tst_RawSource::turnedUpright()
{
    QFETCH(int, orientation);
    QFETCH(int, minWidth);
    QFETCH(double, redX);
    QFETCH(double, redY);
    testutil::DngPicture p;
    p.width = 96;
    p.height = 64;
    p.orientation = orientation;
    p.scene = [](int x, int y, double rgb[3]) {
        // The stored top-left quarter, 48 x 32, is red and everything else is mid grey.
        const bool corner = x < 48 && y < 32;
        rgb[0] = corner ? 1 : 0.5, rgb[1] = corner ? 0 : 0.5, rgb[2] = corner ? 0 : 0.5;
    };
    const QString path = write(QStringLiteral("turned%1.dng").arg(orientation), testutil::makeDng(p));
    LoadHint hint;
    // The hint is in upright terms: for 6 and 8 the upright picture is 64 x 96, and 24 x 36 fits
    // within its half, 32 x 48, so half-size development is chosen.
    hint.minWidth = minWidth;
    hint.minHeight = minWidth * 3 / 2;
    QString error;
    ImageInfo info;
    const QImage image = load(path, hint, &error, &info);
    QVERIFY2(!image.isNull(), qPrintable(error));
    // Orientations 5 to 8 swap width and height.
    const bool swap = orientation >= 5;
    QCOMPARE(QSize(info.photo.width, info.photo.height), swap ? QSize(64, 96) : QSize(96, 64));
    // Half-size development gives exactly half the upright size.
    QCOMPARE(image.size(),
        minWidth ? QSize(info.photo.width / 2, info.photo.height / 2)
                 : QSize(info.photo.width, info.photo.height));
    const QRgb corner = meanAround(image, redX, redY, 1);
    QVERIFY2(qRed(corner) > 200 && qGreen(corner) < 60, qPrintable(rgbText(corner)));
    const QRgb opposite = meanAround(image, 1 - redX, 1 - redY, 1);
    // The opposite corner must be grey: every channel within 12 of its red channel.
    QVERIFY2(channelDistance(opposite, qRgb(qRed(opposite), qRed(opposite), qRed(opposite))) < 12,
        qPrintable(rgbText(opposite)));
}

void tst_RawSource::halfSizeForSmallOutputs_data()
{
    QTest::addColumn<QSize>("need"); // the hint, upright
    QTest::addColumn<bool>("reduce");
    QTest::addColumn<QSize>("held"); // the pixels the kit keeps
    // The picture is 192 x 128, so its half is 96 x 64. A need of 97 x 65 is just over half and
    // keeps the full size; exactly half develops at half size. With reduce set, the held size
    // equals the need exactly, both below half and above it.
    QTest::newRow("full") << QSize(0, 0) << false << QSize(192, 128);
    QTest::newRow("just over half") << QSize(97, 65) << false << QSize(192, 128);
    QTest::newRow("half") << QSize(96, 64) << false << QSize(96, 64);
    QTest::newRow("a third, averaged down") << QSize(64, 43) << true << QSize(64, 43);
    QTest::newRow("over half, averaged down") << QSize(120, 80) << true << QSize(120, 80);
}

void tst_RawSource::halfSizeForSmallOutputs()
{
    QFETCH(QSize, need);
    QFETCH(bool, reduce);
    QFETCH(QSize, held);
    const QString path = write(QStringLiteral("half.dng"), testutil::makeDng(patches(192, 128)));
    LoadHint hint;
    hint.minWidth = need.width();
    hint.minHeight = need.height();
    hint.reduceToMinSize = reduce;
    QString error;
    ImageInfo info;
    const QImage image = load(path, hint, &error, &info);
    QVERIFY2(!image.isNull(), qPrintable(error));
    // However the picture is developed, info reports the full source size.
    QCOMPARE(QSize(info.photo.width, info.photo.height), QSize(192, 128));
    QCOMPARE(image.size(), held);
    // The same look as the full development.
    for (int i = 0; i < 6; ++i) {
        const QRgb got = meanAround(image, (i % 3 + 0.5) / 3, (i / 3 + 0.5) / 2, 3);
        const QRgb want = developed(kPatches[i]);
        QVERIFY2(channelDistance(got, want) <= 12,
            qPrintable(QStringLiteral("patch %1: %2, want %3").arg(i).arg(rgbText(got), rgbText(want))));
    }
}

void tst_RawSource::dateAndCameraKept()
{
    testutil::DngPicture p = patches(64, 48);
    p.dateTimeOriginal = QStringLiteral("2024:05:06 07:08:09");
    p.model = QStringLiteral("Model Seven");
    const QString path = write(QStringLiteral("dated.dng"), testutil::makeDng(p));
    QString error;
    // Loaded directly rather than through load, which frees the handle before the EXIF could be
    // read.
    const ImageHandle h = m_kit.loadPicture(path, {}, qRgb(255, 255, 255));
    error = m_kit.IKLastError();
    QVERIFY2(h, qPrintable(error));
    ExifInfo exif;
    QVERIFY(m_kit.IKImageExifInfo(h, exif));
    m_kit.IKFreeMemory(h);
    QCOMPARE(exif.dateTime, QStringLiteral("2024:05:06 07:08:09"));
    QCOMPARE(exif.orientation, 1);
    // The block a kept-metadata output writes: readable, with the date, camera and lens.
    ExifInfo again;
    // Parsing the block again shows it reads as a whole EXIF block on its own, as an output that
    // keeps metadata would write it.
    QVERIFY(parseExifBlock(
        reinterpret_cast<const unsigned char*>(exif.block.constData()), size_t(exif.block.size()), again));
    QCOMPARE(again.dateTime, exif.dateTime);
    // The block must carry the make, model and lens text that the DNG was written with.
    QVERIFY(exif.block.contains("Mivora"));
    QVERIFY(exif.block.contains("Model Seven"));
    QVERIFY(exif.block.contains("Test Lens 50mm"));
}

void tst_RawSource::embeddedPreviewWhenLargeEnough_data()
{
    QTest::addColumn<bool>("option");
    QTest::addColumn<QSize>("preview");
    QTest::addColumn<QSize>("need");
    QTest::addColumn<bool>("fromPreview");
    // A preview is used only when the option is on, it has the picture's shape, and it is at least
    // as large as the need; with no need (full size), only a full-size preview qualifies. 160 x
    // 106 counts as the picture's shape, while 192 x 108 does not.
    QTest::newRow("off") << false << QSize(192, 128) << QSize(96, 64) << false;
    QTest::newRow("full-size preview") << true << QSize(192, 128) << QSize(0, 0) << true;
    QTest::newRow("preview larger than the output") << true << QSize(160, 106) << QSize(120, 80) << true;
    QTest::newRow("preview as large as the output") << true << QSize(120, 80) << QSize(120, 80) << true;
    QTest::newRow("preview smaller than the output") << true << QSize(96, 64) << QSize(120, 80) << false;
    QTest::newRow("preview below the full size") << true << QSize(160, 106) << QSize(0, 0) << false;
    QTest::newRow("preview of another shape") << true << QSize(192, 108) << QSize(96, 64) << false;
}

void tst_RawSource::embeddedPreviewWhenLargeEnough()
{
    QFETCH(bool, option);
    QFETCH(QSize, preview);
    QFETCH(QSize, need);
    QFETCH(bool, fromPreview);
    testutil::DngPicture p = patches(192, 128);
    p.orientation = 6;
    // Stored as the sensor is, turned by the RAW's orientation as the development is.
    p.previewJpeg = solidJpeg(preview.width(), preview.height(), qRgb(200, 0, 200));
    p.previewWidth = preview.width();
    p.previewHeight = preview.height();
    const QString path = write(QStringLiteral("preview.dng"), testutil::makeDng(p));
    LoadHint hint;
    hint.rawEmbeddedPreview = option;
    // The sensor's 192 x 128 turned by orientation 6 is 128 x 192 upright, so the table's sizes,
    // given as stored, are swapped into the hint.
    hint.minWidth = need.height(); // upright
    hint.minHeight = need.width();
    // An empty size asks for the full size, so reduction is asked for only when a need is given.
    hint.reduceToMinSize = !need.isEmpty();
    QString error;
    ImageInfo info;
    const QImage image = load(path, hint, &error, &info);
    QVERIFY2(!image.isNull(), qPrintable(error));
    QCOMPARE(QSize(info.photo.width, info.photo.height), QSize(128, 192));
    if (!need.isEmpty())
        QCOMPARE(image.size(), need.transposed());
    const QRgb centre = meanAround(image, 0.5, 0.5, 2);
    // Only the preview gives a centre near (200, 0, 200); a radius of 2 averages 25 pixels.
    QCOMPARE(channelDistance(centre, qRgb(200, 0, 200)) <= 12, fromPreview);
}

// The preview is stored last: a file cut inside it keeps the whole Bayer plane, which is
// developed when LibRaw cannot read the preview.
void tst_RawSource::cutPreviewStillDevelops()
{
    testutil::DngPicture p = patches(96, 64);
    p.previewJpeg = solidJpeg(96, 64, qRgb(200, 0, 200));
    p.previewWidth = 96;
    p.previewHeight = 64;
    const QByteArray dng = testutil::makeDng(p);
    // Half of the preview's bytes are cut from the end, so the preview is incomplete while the
    // Bayer data stored before it stays whole.
    const QString path
        = write(QStringLiteral("cutpreview.dng"), dng.left(dng.size() - p.previewJpeg.size() / 2));
    LoadHint hint;
    hint.rawEmbeddedPreview = true;
    QString error;
    const QImage image = load(path, hint, &error);
    QVERIFY2(!image.isNull(), qPrintable(error));
    // (1/6, 0.25) is the centre of the first patch, white; being near white rather than the
    // preview's colour shows the picture was developed.
    const QRgb white = meanAround(image, 1.0 / 6, 0.25, 3);
    QVERIFY2(channelDistance(white, qRgb(255, 255, 255)) <= 12, qPrintable(rgbText(white)));
}

void tst_RawSource::tiffStaysTiff_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("samples");
    // Real TIFFs, 8 and 16 bit, RGB and grey, tagged with a camera make and named as RAW types,
    // must still be sniffed and read as TIFF.
    QTest::newRow("8-bit RGB .tif") << "plain.tif" << 8 << 3;
    QTest::newRow("8-bit RGB named .dng") << "plain8.dng" << 8 << 3;
    QTest::newRow("16-bit RGB named .nef") << "plain16.nef" << 16 << 3;
    QTest::newRow("16-bit grey named .cr2") << "grey16.cr2" << 16 << 1;
    QTest::newRow("8-bit grey named .arw") << "grey8.arw" << 8 << 1;
}

void tst_RawSource::tiffStaysTiff()
{
    QFETCH(QString, name);
    QFETCH(int, bits);
    QFETCH(int, samples);
    const QString path = m_dir.filePath(name);
    QVERIFY(writeRgbTiff(path, 40, 30, bits, samples));
    QCOMPARE(sniffSourceFile(path), SourceKind::Tiff);
    QString error;
    const QImage image = load(path, {}, &error);
    QVERIFY2(!image.isNull(), qPrintable(error));
    QCOMPARE(image.size(), QSize(40, 30));
    // The 0x80 (or 0x8080) samples read back as grey 0x80.
    QCOMPARE(image.pixel(20, 15), qRgb(0x80, 0x80, 0x80));
}

void tst_RawSource::damagedFailsWithCause_data()
{
    QTest::addColumn<int>("keep"); // bytes of the DNG kept
    QTest::addColumn<QString>("cause");
    // LibRaw's own words (libraw_strerror).
    QTest::newRow("cut in the pixels") << 6000 << "Input/output error";
    QTest::newRow("cut in the header") << 300 << "Input/output error";
    // No directory to tell a RAW by: the TIFF decoder says why.
    QTest::newRow("cut after the magic") << 12 << "TIFF";
}

void tst_RawSource::damagedFailsWithCause()
{
    QFETCH(int, keep);
    QFETCH(QString, cause);
    const QByteArray whole = testutil::makeDng(patches(96, 64));
    // The cut must be shorter than the whole file, or the row would load an intact DNG.
    QVERIFY(keep < whole.size());
    const QString path = write(QStringLiteral("cut.dng"), whole.left(keep));
    QString error;
    const QImage image = load(path, {}, &error);
    QVERIFY(image.isNull());
    QVERIFY2(error.contains(cause), qPrintable(error));
}

void tst_RawSource::refusedAboveTheLimit()
{
    // 640 x 480: the full development holds about 4 MB at once, the half-size one 1.5 MB.
    const QString path = write(QStringLiteral("large.dng"), testutil::makeDng(patches(640, 480)));
    ImageKit small;
    // 3 << 20 is 3 MiB, between the half-size development's 1.5 MB and the full one's 4 MB.
    small.setDecodeLimit(3 << 20);
    QString error;
    ImageHandle h = small.loadPicture(path, {}, qRgb(255, 255, 255));
    error = small.IKLastError();
    QVERIFY(!h);
    // The refusal names both the limit and the picture's width.
    QVERIFY2(
        error.contains(QStringLiteral("3 MiB")) && error.contains(QStringLiteral("640")), qPrintable(error));
    LoadHint half;
    // Exactly half of 640 x 480, so the half-size development is chosen and fits under the limit.
    half.minWidth = 320;
    half.minHeight = 240;
    h = small.loadPicture(path, half, qRgb(255, 255, 255));
    error = small.IKLastError();
    QVERIFY2(h, qPrintable(error));
    // Freed so that this kit holds no live handle when the test ends.
    small.IKFreeMemory(h);
}

// Through a run's steps: the name's date and the kept EXIF come from the RAW, a damaged RAW is
// not converted and says why.
void tst_RawSource::convertedWithItsDate()
{
    const QString in = m_dir.filePath(QStringLiteral("in")), out = m_dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(in) && QDir().mkpath(out));
    testutil::DngPicture p = patches(96, 64);
    p.dateTimeOriginal = QStringLiteral("2024:05:06 07:08:09");
    const QByteArray dng = testutil::makeDng(p);
    QVERIFY(testutil::writeBytes(in + QStringLiteral("/dated.nef"), dng)); // named as another camera's
    // Half the DNG's bytes, so the file is damaged.
    QVERIFY(testutil::writeBytes(in + QStringLiteral("/cut.dng"), dng.left(dng.size() / 2)));
    // ShootingDate keeps the minute and drops the seconds.
    QCOMPARE(ShootingDate(m_kit, in + QStringLiteral("/dated.nef")),
        QDateTime(QDate(2024, 5, 6), QTime(7, 8), Qt::UTC)); // to the minute, as names use it

    Settings s;
    s.kihon.InportFolder = in;
    s.kihon.ExportFolder = out;
    // A 48 x 32 output from the 96 x 64 source; the check below reads EXIF from a JPEG output, so
    // these settings produce a JPEG that keeps the source's EXIF.
    s.kihon.NewWidth = 48;
    s.kihon.NewHeight = 32;
    s.mivora.ModernSources = 1;
    s.mivora.Metadata = 2;
    s.timeStamp.IsTimeStamp = 1;
    const RunSettings rs = runSettingsFromRecord(s, m_dir.path());
    // The file is named relative to InportFolder; the .nef name still goes through RAW
    // development, since the content is a DNG.
    const FileResult done = ConvertFile(rs, QStringLiteral("dated.nef"), m_kit);
    QVERIFY2(done.outcome == FileOutcome::Converted, qPrintable(done.reason));
    ExifInfo kept;
    QVERIFY(readJpegFileExif(done.outputPath, kept));
    QCOMPARE(kept.dateTime, QStringLiteral("2024:05:06 07:08:09"));
    // The damaged file is not converted, and the reason passes LibRaw's own words through.
    const FileResult cut = ConvertFile(rs, QStringLiteral("cut.dng"), m_kit);
    QVERIFY(cut.outcome != FileOutcome::Converted);
    QVERIFY2(cut.reason.contains(QStringLiteral("Input/output error")), qPrintable(cut.reason));
    // No handle is left from either conversion, whether it succeeded or failed.
    QCOMPARE(m_kit.liveCount(), 0);
}

QTEST_MAIN(tst_RawSource) // the stamp draws text, which needs a QGuiApplication
#include "tst_RawSource.moc"

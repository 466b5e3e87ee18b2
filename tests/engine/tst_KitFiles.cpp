// BMP decoding (the BMP suite) and the five savers: round trips and safe replacement.
#include "engine/kit/ImageKit.h"
#include "testutil/ReadTiff.h"

#include <QtTest>
#include <tiffio.h>

namespace
{

QString bmp(const QString& rel)
{
    return QStringLiteral(MIVORA_FIXTURES "/bmpsuite/") + rel;
}

// Builds a deterministic RGB32 test pattern in which each channel follows its own formula masked
// to 0..255; for example, pixel (10, 3) gets red (70+3)&255 = 73, green 15 and blue (10^3)*3 = 27.
QImage texture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x * 7 + y) & 255, (y * 5) & 255, ((x ^ y) * 3) & 255);
    }
    return img;
}

// Converts both images to RGB32 so that palette, 24-bit and 32-bit inputs can be compared
// directly. It then compares only the low 24 bits of each pixel, so any difference in the alpha
// byte is ignored.
bool samePixels(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    // Images of different sizes count as different, so a decoder that returns the wrong dimensions
    // fails here before any pixel is read.
    if (x.size() != y.size())
        return false;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c)
            if ((reinterpret_cast<const QRgb*>(x.constScanLine(r))[c] & 0xFFFFFF)
                != (reinterpret_cast<const QRgb*>(y.constScanLine(r))[c] & 0xFFFFFF))
                return false;
    return true;
}

// Reads both images as QRgb rows and sums squared differences over red, green and blue, then
// converts the mean to decibels. If every channel is off by 1, the MSE is 1 and the result is
// 10*log10(65025), about 48.1 dB.
double psnr(const QImage& a, const QImage& b)
{
    double se = 0;
    for (int r = 0; r < a.height(); ++r)
        for (int c = 0; c < a.width(); ++c) {
            const QRgb p = reinterpret_cast<const QRgb*>(a.constScanLine(r))[c];
            const QRgb q = reinterpret_cast<const QRgb*>(b.constScanLine(r))[c];
            for (int d : { qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q) })
                se += d * d;
        }
    const double mse = se / (3.0 * a.width() * a.height());
    // Identical images would give log of infinity, so a zero error returns a fixed 99 dB instead.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

using testutil::readTiff;

// Returns an empty array when the file cannot be opened, so a missing output makes the later byte
// comparisons fail rather than stop the test.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A 24-bit BMP header that claims w x h with no pixel data behind it.
QByteArray forgedBmpHeader(int w, int h)
{
    // 54 zero bytes hold a 14-byte file header plus a 40-byte info header. The compression field
    // therefore stays 0.
    QByteArray b(54, '\0');
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
    b[0] = 'B';
    b[1] = 'M';
    // File size and pixel-data offset are both 54, so the declared pixel data starts exactly at
    // end of file and nothing follows it.
    put32(2, 54);
    put32(10, 54);
    // 40 is the info-header size, which marks the layout whose width and height fields sit at
    // offsets 18 and 22.
    put32(14, 40);
    put32(18, quint32(w));
    put32(22, quint32(h));
    // One plane and 24 bits per pixel make the header describe a plain uncompressed truecolour
    // image.
    qToLittleEndian<quint16>(1, b.data() + 26);
    qToLittleEndian<quint16>(24, b.data() + 28);
    return b;
}

} // namespace

class tst_KitFiles : public QObject
{
    Q_OBJECT

private slots:
    void goodBmpsDecode_data();
    void goodBmpsDecode();
    void bmpPixelsMatchReference_data();
    void bmpPixelsMatchReference();
    void otherBmpsNeverCrash_data();
    void otherBmpsNeverCrash();
    void badBmpsAreRefused_data();
    void badBmpsAreRefused();
    void losslessRoundTrips_data();
    void losslessRoundTrips();
    void gifRoundTrip();
    void gifNeedsPaletteImage();
    void jpegRoundTrip_data();
    void jpegRoundTrip();
    void jpegQualityIsClamped();
    void saveIntoMissingFolderCreatesNothing();
    void saveOverFolderFails();
    void failedSaveKeepsExistingFile();
    void saveReplacesExistingFile();
};

// Makes one row per .bmp file in the "g" folder. The expected size defaults to 127x64, and only
// the four listed files have other dimensions.
void tst_KitFiles::goodBmpsDecode_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    const QHash<QString, QSize> unusual { { QStringLiteral("pal8nonsquare.bmp"), QSize(127, 32) },
        { QStringLiteral("pal8w124.bmp"), QSize(124, 61) },
        { QStringLiteral("pal8w125.bmp"), QSize(125, 62) },
        { QStringLiteral("pal8w126.bmp"), QSize(126, 63) } };
    const QStringList files
        = QDir(bmp(QStringLiteral("g"))).entryList({ QStringLiteral("*.bmp") }, QDir::Files);
    // Stops the run if the fixture folder is missing or nearly empty; otherwise it would produce
    // few or no rows and pass vacuously.
    QVERIFY(files.size() >= 27);
    for (const QString& f : files)
        QTest::newRow(qPrintable(f)) << f << unusual.value(f, QSize(127, 64));
}

// Each good file must load, report its expected size and report 24 bits per pixel even when its
// source is 1-, 4- or 8-bit paletted. Freeing the handle must bring liveCount back to 0, which
// shows the loader leaked no handle.
void tst_KitFiles::goodBmpsDecode()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    ImageKit kit;
    ImageHandle h = kit.IKBmpFileLoad(bmp(QStringLiteral("g/") + file));
    QVERIFY(h);
    ImageInfo info;
    QVERIFY(kit.IKGetImageType(h, info));
    QCOMPARE(QSize(info.photo.width, info.photo.height), size);
    QCOMPARE(info.bitsPerPixel, 24);
    ExifInfo exif;
    QVERIFY(!kit.IKImageExifInfo(h, exif)); // a bitmap carries no EXIF date
    FreeImage(kit, h);
    QCOMPARE(kit.liveCount(), 0);
}

// Several encodings share one reference PNG, so the top-down, RLE and OS/2 variants must decode to
// exactly the same pixels as the plain file.
void tst_KitFiles::bmpPixelsMatchReference_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reference");
    QTest::newRow("rgb24") << "g/rgb24.bmp"
                           << "reference/rgb24.png";
    QTest::newRow("rgb32 bitfields") << "g/rgb32bf.bmp"
                                     << "reference/rgb24.png";
    QTest::newRow("pal8") << "g/pal8.bmp"
                          << "reference/pal8.png";
    QTest::newRow("pal8 top-down") << "g/pal8topdown.bmp"
                                   << "reference/pal8.png";
    QTest::newRow("pal8 rle") << "g/pal8rle.bmp"
                              << "reference/pal8.png";
    QTest::newRow("pal8 os2") << "g/pal8os2.bmp"
                              << "reference/pal8.png";
    QTest::newRow("pal4 rle") << "g/pal4rle.bmp"
                              << "reference/pal4.png";
    QTest::newRow("pal1 white first") << "g/pal1wb.bmp"
                                      << "reference/pal1.png";
    QTest::newRow("pal8 width 125") << "g/pal8w125.bmp"
                                    << "reference/pal8w125.png";
}

void tst_KitFiles::bmpPixelsMatchReference()
{
    QFETCH(QString, file);
    QFETCH(QString, reference);
    ImageKit kit;
    ImageHandle h = kit.IKBmpFileLoad(bmp(file));
    QVERIFY(h);
    const QImage ref(bmp(reference));
    QVERIFY(!ref.isNull());
    QVERIFY(samePixels(kit.toQImage(h), ref));
    FreeImage(kit, h);
}

// Collects every .bmp from the q, b and x folders; each row is named and keyed by its
// folder-relative path.
void tst_KitFiles::otherBmpsNeverCrash_data()
{
    QTest::addColumn<QString>("file");
    for (const char* folder : { "q", "b", "x" }) {
        const QString dir = QString::fromLatin1(folder);
        for (const QString& f : QDir(bmp(dir)).entryList({ QStringLiteral("*.bmp") }, QDir::Files))
            QTest::newRow(qPrintable(dir + QLatin1Char('/') + f)) << dir + QLatin1Char('/') + f;
    }
}

void tst_KitFiles::otherBmpsNeverCrash()
{
    // Questionable and bad files may decode or be refused; either way the kit stays sound.
    QFETCH(QString, file);
    ImageKit kit;
    ImageHandle h = kit.IKBmpFileLoad(bmp(file));
    // A file that does load must report sane dimensions between 1 and 1000, and its QImage
    // conversion must agree with the reported size.
    if (h) {
        ImageInfo info;
        QVERIFY(kit.IKGetImageType(h, info));
        QVERIFY(info.photo.width > 0 && info.photo.height > 0 && info.photo.width <= 1000
            && info.photo.height <= 1000);
        QCOMPARE(kit.toQImage(h).size(), QSize(info.photo.width, info.photo.height));
    }
    // FreeImage is reached whether or not loading succeeded, so the liveCount check covers both
    // the accepted and the refused paths.
    FreeImage(kit, h);
    QCOMPARE(kit.liveCount(), 0);
}

void tst_KitFiles::badBmpsAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("zero bytes") << QByteArray();
    QTest::newRow("not a picture") << QByteArray("just some words, not a bitmap");
    QTest::newRow("header cut short") << forgedBmpHeader(127, 64).left(20);
    // Claims a huge image while supplying no pixel bytes; the loader is expected to refuse it
    // rather than return a handle.
    QTest::newRow("claims 60000 x 60000") << forgedBmpHeader(60000, 60000);
    QTest::newRow("a JPEG named .bmp") << readAll(QStringLiteral(MIVORA_FIXTURES "/photos/hopper.jpg"));
}

// Writes each row's bytes to a temporary bad.bmp and expects handle 0. The reallybig fixture and a
// path that does not exist are rechecked on every row.
void tst_KitFiles::badBmpsAreRefused()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.bmp"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    ImageKit kit;
    QCOMPARE(kit.IKBmpFileLoad(path), ImageHandle(0));
    QCOMPARE(kit.IKBmpFileLoad(bmp(QStringLiteral("b/reallybig.bmp"))), ImageHandle(0));
    QCOMPARE(kit.IKBmpFileLoad(dir.filePath(QStringLiteral("absent.bmp"))), ImageHandle(0));
    // None of the refused loads may leave a live handle behind.
    QCOMPARE(kit.liveCount(), 0);
}

// The three-letter prefix becomes the file extension. For TIFF, the trailing digit is the
// compression argument passed to IKTiffFileSave.
void tst_KitFiles::losslessRoundTrips_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("bmp") << "bmp";
    QTest::newRow("tiff none") << "tif0";
    QTest::newRow("tiff lzw") << "tif6";
    QTest::newRow("png") << "png";
}

void tst_KitFiles::losslessRoundTrips()
{
    QFETCH(QString, format);
    QTemporaryDir dir;
    ImageKit kit;
    // The 127-pixel width makes each 24-bit BMP row 381 bytes, which is not a multiple of 4, so
    // row padding gets exercised.
    const QImage src = texture(127, 61); // odd width: BMP row padding
    ImageHandle h = kit.adopt(src);
    const QString path = dir.filePath(QStringLiteral("out.") + format.left(3));
    bool ok = false;
    if (format == QLatin1String("bmp"))
        ok = kit.IKBmpFileSave(path, h);
    else if (format == QLatin1String("tif0"))
        ok = kit.IKTiffFileSave(path, h, 0);
    else if (format == QLatin1String("tif6"))
        ok = kit.IKTiffFileSave(path, h, 6);
    else
        ok = kit.IKPngFileSave(path, h);
    QVERIFY(ok);
    QImage back;
    if (format.startsWith(QLatin1String("tif"))) {
        back = readTiff(path);
    } else if (format == QLatin1String("bmp")) {
        ImageHandle b = kit.IKBmpFileLoad(path);
        back = kit.toQImage(b);
        FreeImage(kit, b);
        // Expected size traced: 127*3 = 381 bytes per row, padded to 384; 384*61 = 23424, plus the
        // 54-byte header gives 23478.
        QCOMPARE(QFileInfo(path).size(), qint64(54 + 384 * 61)); // 24-bit, rows padded to 4
    } else {
        back = QImage(path);
    }
    QVERIFY(samePixels(back, src));
    // Only the output file may remain in the folder, so any intermediate file the saver used must
    // have been removed or renamed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temp left
    // Compression value 7 is refused by the TIFF saver.
    QVERIFY(!kit.IKTiffFileSave(dir.filePath(QStringLiteral("x.tif")), h, 7)); // JPEG-in-TIFF: no
    FreeImage(kit, h);
    QCOMPARE(kit.liveCount(), 0);
}

// IKConvertColor yields a separate palette handle p from the RGB texture. The decoded GIF is
// compared with p's own pixels rather than the source, and both handles must be freed.
void tst_KitFiles::gifRoundTrip()
{
    QTemporaryDir dir;
    ImageKit kit;
    ImageHandle h = kit.adopt(texture(120, 90));
    ImageHandle p = kit.IKConvertColor(h);
    QVERIFY(p);
    const QString path = dir.filePath(QStringLiteral("out.gif"));
    QVERIFY(kit.IKGifFileSave(path, p));
    QCOMPARE(readAll(path).left(3), QByteArray("GIF"));
    const QImage back(path);
    QVERIFY(!back.isNull());
    QVERIFY(samePixels(back, kit.toQImage(p)));
    FreeImage(kit, h);
    FreeImage(kit, p);
    QCOMPARE(kit.liveCount(), 0);
}

// A GIF save given the unconverted RGB handle must fail without creating the output file.
void tst_KitFiles::gifNeedsPaletteImage()
{
    QTemporaryDir dir;
    ImageKit kit;
    ImageHandle h = kit.adopt(texture(20, 20));
    QVERIFY(!kit.IKGifFileSave(dir.filePath(QStringLiteral("out.gif")), h));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out.gif"))));
    FreeImage(kit, h);
}

// Six rows in all: baseline and progressive, each with sampling values 0, 1 and 2, passed to the
// saver unchanged.
void tst_KitFiles::jpegRoundTrip_data()
{
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<int>("sampling");
    for (bool prog : { false, true })
        for (int s : { 0, 1, 2 })
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(prog ? "progressive" : "baseline").arg(s)))
                << prog << s;
}

void tst_KitFiles::jpegRoundTrip()
{
    QFETCH(bool, progressive);
    QFETCH(int, sampling);
    QTemporaryDir dir;
    ImageKit kit;
    // Smooth content: JPEG's home ground, so the bound is tight.
    QImage src(160, 120, QImage::Format_RGB32);
    // Red runs 40..199, green 0..238 and blue 200..41, all within 0..255, so qRgb sees no
    // out-of-range values.
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            src.setPixel(x, y, qRgb(x + 40, y * 2, 200 - x));
    ImageHandle h = kit.adopt(src);
    const QString path = dir.filePath(QStringLiteral("out.jpg"));
    QVERIFY(kit.IKJpegFileSave(path, h, progressive, 95, sampling));
    ImageHandle b = kit.IKJpegFileLoad(path);
    QVERIFY(b);
    const double db = psnr(kit.toQImage(b), src);
    // At quality 95 each row must exceed 38 dB; on failure the measured value is printed.
    QVERIFY2(db > 38.0, qPrintable(QString::number(db)));
    FreeImage(kit, h);
    FreeImage(kit, b);
    QCOMPARE(kit.liveCount(), 0);
}

// Quality values outside 0..100 must behave like the nearest bound. This is checked by
// byte-identical files, so it also relies on the encoder producing the same output for the same
// input.
void tst_KitFiles::jpegQualityIsClamped()
{
    QTemporaryDir dir;
    ImageKit kit;
    ImageHandle h = kit.adopt(texture(64, 64));
    const QString a = dir.filePath(QStringLiteral("a.jpg")), b = dir.filePath(QStringLiteral("b.jpg"));
    QVERIFY(kit.IKJpegFileSave(a, h, false, 100, 0));
    QVERIFY(kit.IKJpegFileSave(b, h, false, 150, 0));
    QCOMPARE(readAll(a), readAll(b));
    QVERIFY(kit.IKJpegFileSave(a, h, false, 0, 0));
    QVERIFY(kit.IKJpegFileSave(b, h, false, -20, 0));
    QCOMPARE(readAll(a), readAll(b));
    FreeImage(kit, h);
}

// All five savers are aimed at a nested folder that does not exist. Afterwards the temporary
// folder must be completely empty, with no created subfolders and no leftover partial files.
void tst_KitFiles::saveIntoMissingFolderCreatesNothing()
{
    QTemporaryDir dir;
    ImageKit kit;
    ImageHandle h = kit.adopt(texture(16, 16));
    // GIF needs the palette version, so the GIF save fails because of the path and not because of
    // the pixel format.
    ImageHandle p = kit.IKConvertColor(h);
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/out"));
    QVERIFY(!kit.IKJpegFileSave(missing + QStringLiteral(".jpg"), h, false, 90, 0));
    QVERIFY(!kit.IKBmpFileSave(missing + QStringLiteral(".bmp"), h));
    QVERIFY(!kit.IKTiffFileSave(missing + QStringLiteral(".tif"), h, 6));
    QVERIFY(!kit.IKGifFileSave(missing + QStringLiteral(".gif"), p));
    QVERIFY(!kit.IKPngFileSave(missing + QStringLiteral(".png"), h));
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    FreeImage(kit, h);
    FreeImage(kit, p);
}

// A directory already occupies the target name; PNG and JPEG saves onto it must fail and leave it
// as the only entry, still a directory.
void tst_KitFiles::saveOverFolderFails()
{
    QTemporaryDir dir;
    ImageKit kit;
    ImageHandle h = kit.adopt(texture(16, 16));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.png")));
    QVERIFY(!kit.IKPngFileSave(dir.filePath(QStringLiteral("taken.png")), h));
    QVERIFY(!kit.IKJpegFileSave(dir.filePath(QStringLiteral("taken.png")), h, true, 90, 2));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("taken.png"))).isDir());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 1);
    FreeImage(kit, h);
}

// Seeds the target with known bytes, then runs two failing saves: one refused for format and one
// given handle 0. The original file must survive byte for byte, and no extra file may appear.
void tst_KitFiles::failedSaveKeepsExistingFile()
{
    QTemporaryDir dir;
    ImageKit kit;
    const QString path = dir.filePath(QStringLiteral("keep.gif"));
    const QByteArray before("an earlier result, byte for byte");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    ImageHandle rgb = kit.adopt(texture(16, 16));
    QVERIFY(!kit.IKGifFileSave(path, rgb)); // the encoder refuses a 24-bit picture
    QVERIFY(!kit.IKPngFileSave(path, 0)); // no picture at all
    QCOMPARE(readAll(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    FreeImage(kit, rgb);
}

// An existing three-byte file must be fully replaced by a valid BMP, shown by its "BM" signature,
// with no second file left beside it.
void tst_KitFiles::saveReplacesExistingFile()
{
    QTemporaryDir dir;
    ImageKit kit;
    const QString path = dir.filePath(QStringLiteral("out.bmp"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    ImageHandle h = kit.adopt(texture(10, 10));
    QVERIFY(kit.IKBmpFileSave(path, h));
    QCOMPARE(readAll(path).left(2), QByteArray("BM"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    FreeImage(kit, h);
}

// QTEST_MAIN generates main and runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_KitFiles)
#include "tst_KitFiles.moc"

// JPEG decoding through the kit: EXIF, orientation, colour spaces, damaged files, shrink-on-load.
#include "engine/kit/ImageKit.h"
#include "engine/kit/JpegCodec.h"
#include "engine/kit/JpegScale.h"
#include "testutil/LargeJpeg.h"

#include <QtTest>

namespace
{

// Builds a fixture path by appending the file name to the photos folder named by the
// MIVORA_FIXTURES string literal, so the tests do not depend on the working directory.
QString photo(const char* name)
{
    return QStringLiteral(MIVORA_FIXTURES "/photos/") + QLatin1String(name);
}

// Brings any decoded format to 32-bit RGB, so scanlines can be read as arrays of QRgb, as meanDiff
// does.
QImage toRgb32(const QImage& i)
{
    return i.convertToFormat(QImage::Format_RGB32);
}

// Mean absolute difference per channel of two pictures brought to the same small size.
double meanDiff(const QImage& a, const QImage& b, QSize at = QSize(60, 45))
{
    // Both pictures are scaled to the same small size, ignoring aspect ratio, so pictures of
    // different sizes can still be compared; smooth scaling also averages away fine detail such as
    // the digit that differs between the landscape fixtures.
    const QImage x = toRgb32(a).scaled(at, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage y = toRgb32(b).scaled(at, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A 64-bit sum is ample: even the worst case, 60 × 45 pixels × 3 channels × 255, is about two
    // million.
    qint64 sum = 0;
    for (int r = 0; r < at.height(); ++r) {
        // After toRgb32 every pixel is one 32-bit QRgb, so a scanline can be walked as an array of
        // width entries.
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = 0; c < at.width(); ++c)
            sum += std::abs(qRed(p[c]) - qRed(q[c])) + std::abs(qGreen(p[c]) - qGreen(q[c]))
                + std::abs(qBlue(p[c]) - qBlue(q[c]));
    }
    // Dividing by three channels times the pixel count gives the mean difference per channel, from
    // 0 for equal pictures up to 255; a sum of 8100 over 60 × 45 pixels gives 1.0.
    return double(sum) / (3.0 * at.width() * at.height());
}

QByteArray smallJpeg()
{
    // A solid 16 × 8 picture keeps the file tiny; the false passed to encodeJpeg is the
    // progressive flag, as libjpegBuffersCountAgainstTheLimit passes it, so the file is baseline
    // and carries the SOF0 marker that withFrameSize edits.
    QImage img(16, 8, QImage::Format_RGB32);
    img.fill(qRgb(10, 200, 30));
    return encodeJpeg(img, false, 90, 0);
}

// Rewrites the frame size in the SOF0 marker of a baseline JPEG.
QByteArray withFrameSize(QByteArray jpeg, int w, int h)
{
    // Only the first FF C0 pair is found; bytes without one give back an empty array.
    const int sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0)
        return {};
    // After the two marker bytes SOF0 holds a 16-bit segment length and one precision byte, then
    // height and width as big-endian 16-bit values, so the height sits at offsets 5 and 6 and the
    // width at 7 and 8; a height of 300 is written as 0x01 then 0x2C.
    jpeg[sof + 5] = char(h >> 8);
    jpeg[sof + 6] = char(h & 0xFF);
    jpeg[sof + 7] = char(w >> 8);
    jpeg[sof + 8] = char(w & 0xFF);
    return jpeg;
}

// Gives an empty path when the file cannot be opened; the QFile closes and flushes when it goes
// out of scope, before the caller loads the path.
QString writeTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(bytes);
    return path;
}

} // namespace

// QtTest runs each slot that has a matching _data slot once per row that the data slot adds, and
// the slot reads the row's columns with QFETCH; many tests end by checking that liveCount() is 0,
// meaning every handle the kit gave out was freed again.
class tst_KitJpeg : public QObject
{
    Q_OBJECT

private slots:
    void exifOfPhotos_data();
    void exifOfPhotos();
    void landscapesAreUpright_data();
    void landscapesAreUpright();
    void tinyRotatedRectangle();
    void thumbnailOrientationIsIgnored();
    void cmykBecomesRgb();
    void grayBecomesRgb();
    void damagedFilesFail_data();
    void damagedFilesFail();
    void badFilesAreRefused_data();
    void badFilesAreRefused();
    void refusalsSayWhy_data();
    void refusalsSayWhy();
    void damageInTheScanFails_data();
    void damageInTheScanFails();
    void libjpegBuffersCountAgainstTheLimit_data();
    void libjpegBuffersCountAgainstTheLimit();
    void scaleDecision_data();
    void scaleDecision();
    void scaledDecodeKeepsPhotoSize();
    void scaledDecodeOfRotatedPhoto();
    void reducingDecodeMatchesDecodeThenAverage_data();
    void reducingDecodeMatchesDecodeThenAverage();
};

void tst_KitJpeg::exifOfPhotos_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("hasExif");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("orientation");
    // The row lambda names each row after its file, so a failing row is reported by file name; an
    // empty date is expected where the file's EXIF holds no date.
    const auto row = [](const char* f, bool has, const char* date, int o) {
        QTest::newRow(f) << QString::fromLatin1(f) << has << QString::fromLatin1(date) << o;
    };
    row("Canon_40D.jpg", true, "2008:05:30 15:56:01", 1);
    row("Nikon_D70.jpg", true, "2008:03:15 09:52:01", 1);
    row("Fujifilm_FinePix_E500.jpg", true, "2006:08:17 09:24:48", 1);
    row("Panasonic_DMC-FZ30.jpg", true, "2008:07:16 11:33:20", 1);
    row("Pentax_K10D.jpg", true, "2008:05:04 16:47:24", 1);
    row("Ricoh_Caplio_RR330.jpg", true, "2004:08:31 19:52:58", 1);
    row("WWL_(Polaroid)_ION230.jpg", true, "2026:11:24 14:41:16", 1);
    row("kodak-dc210.jpg", true, "2000:10:26 16:46:51", 1);
    // Orientation values are the EXIF tag's 1 to 8; rows with 3, 6 and 8 check that the stored
    // value is reported as it is.
    row("empty_gps_ifd.jpg", true, "2020:07:27 14:46:48", 6);
    row("corrupted.jpg", true, "2015:09:08 11:02:17", 1);
    row("Canon_40D_photoshop_import.jpg", true, "2008:07:31 10:05:49", 1); // DateTime only
    row("pil_sample_cmyk.jpg", true, "2009:03:06 22:15:00", 1);
    row("32-lens_data.jpeg", true, "2012:07:14 16:30:12", 1);
    row("PaintTool_sample.jpg", true, "", 1); // EXIF without any date
    row("landscape_3.jpg", true, "", 3);
    row("orientation_rectangle.jpg", true, "", 8);
    row("hopper.jpg", false, "", 1);
    row("hopper_gray.jpg", false, "", 1);
    // Rows with hasExif false skip the date and orientation checks; for the missing file
    // IKJpegExifInfo is expected to return false as well.
    row("truncated_jpeg.jpg", false, "", 1);
    row("image01137.jpg", false, "", 1); // only XMP in APP1
    row("invalid-exif.jpg", false, "", 1); // broken byte-order mark
    row("missing-file.jpg", false, "", 1);
}

void tst_KitJpeg::exifOfPhotos()
{
    QFETCH(QString, file);
    QFETCH(bool, hasExif);
    QFETCH(QString, date);
    QFETCH(int, orientation);
    ImageKit kit;
    const QString path = photo(file.toLatin1().constData());
    ExifInfo info;
    // IKJpegExifInfo reads the markers of a file; the decode below must report the same values
    // again through IKImageExifInfo on the handle.
    QCOMPARE(kit.IKJpegExifInfo(path, info), hasExif);
    if (hasExif) {
        QCOMPARE(info.dateTime, date);
        QCOMPARE(info.orientation, orientation);
    }
    // The decode keeps the same facts, read from the same pass over the file; a damaged
    // photo's markers are read, but its pixels are not.
    ImageHandle h = kit.IKJpegFileLoad(path, LoadHint { 64, 48, {} });
    // For the two damaged files the load must return the null handle 0, even though the EXIF read
    // above succeeds for corrupted.jpg.
    if (file == QLatin1String("corrupted.jpg") || file == QLatin1String("truncated_jpeg.jpg")) {
        QCOMPARE(h, ImageHandle(0));
    } else if (file != QLatin1String("missing-file.jpg")) {
        QVERIFY(h);
        ExifInfo kept;
        QCOMPARE(kit.IKImageExifInfo(h, kept), hasExif);
        if (hasExif) {
            QCOMPARE(kept.dateTime, date);
            QCOMPARE(kept.orientation, orientation);
        }
    }
    // FreeImage also runs for rows whose load returned 0, so the final liveCount of 0 checks that
    // no load left a handle behind.
    FreeImage(kit, h);
    QCOMPARE(kit.liveCount(), 0);
}

void tst_KitJpeg::landscapesAreUpright_data()
{
    QTest::addColumn<int>("orientation");
    // Rows 2 to 8 cover every EXIF orientation other than upright 1, each compared against
    // landscape_1.jpg.
    for (int o = 2; o <= 8; ++o)
        QTest::newRow(qPrintable(QString::number(o))) << o;
}

void tst_KitJpeg::landscapesAreUpright()
{
    QFETCH(int, orientation);
    ImageKit kit;
    ImageHandle ref = kit.IKJpegFileLoad(photo("landscape_1.jpg"));
    ImageHandle h
        = kit.IKJpegFileLoad(photo(qPrintable(QStringLiteral("landscape_%1.jpg").arg(orientation))));
    QVERIFY(ref && h);
    const QImage r = kit.toQImage(ref), img = kit.toQImage(h);
    // Every landscape fixture must come out 600 × 450 after turning, whichever way it is stored;
    // info.photo must carry the same upright size.
    QCOMPARE(img.size(), QSize(600, 450));
    ImageInfo info;
    QVERIFY(kit.IKGetImageType(h, info));
    QCOMPARE(QSize(info.photo.width, info.photo.height), QSize(600, 450));
    // Same layout as the upright reference; the digit differs, so compare at low resolution,
    // and make sure the wrong turns would have been caught.
    const double upright = meanDiff(r, img);
    // A mean of 20 out of 255 per channel is loose enough for the differing digit, yet well below
    // what a wrong turn gives.
    QVERIFY2(upright < 20.0, qPrintable(QString::number(upright)));
    // The three mirrors of the reference are the left-right flip, the top-bottom flip and both
    // together, which equals a half turn; each must differ from the loaded picture by more than
    // twice the upright difference.
    for (const QImage& wrong : { r.mirrored(true, false), r.mirrored(false, true), r.mirrored(true, true) })
        QVERIFY2(meanDiff(wrong, img) > upright * 2, qPrintable(QString::number(meanDiff(wrong, img))));
    FreeImage(kit, ref);
    FreeImage(kit, h);
    QCOMPARE(kit.liveCount(), 0);
}

void tst_KitJpeg::tinyRotatedRectangle()
{
    ImageKit kit;
    ImageHandle h = kit.IKJpegFileLoad(photo("orientation_rectangle.jpg"));
    QVERIFY(h);
    // exifOfPhotos_data gives this file orientation 8, a quarter turn, so the 1 × 2 result shows
    // the sides being swapped even for a picture of two pixels.
    QCOMPARE(kit.toQImage(h).size(), QSize(1, 2));
    ImageInfo info;
    QVERIFY(kit.IKGetImageType(h, info));
    QCOMPARE(QSize(info.photo.width, info.photo.height), QSize(1, 2));
    FreeImage(kit, h);
}

void tst_KitJpeg::thumbnailOrientationIsIgnored()
{
    ImageKit kit;
    // exifOfPhotos_data reports orientation 1 for this file, so a turn taken from anywhere else in
    // the file would show as a 75 × 100 result.
    ImageHandle h = kit.IKJpegFileLoad(photo("Panasonic_DMC-FZ30.jpg"));
    QVERIFY(h);
    QCOMPARE(kit.toQImage(h).size(), QSize(100, 75));
    FreeImage(kit, h);
}

void tst_KitJpeg::cmykBecomesRgb()
{
    ImageKit kit;
    ImageHandle h = kit.IKJpegFileLoad(photo("pil_sample_cmyk.jpg"));
    QVERIFY(h);
    const QImage img = kit.toQImage(h);
    QCOMPARE(img.size(), QSize(100, 100));
    // Four-channel input comes out in the same 32-bit RGB format as colour and grey files.
    QCOMPARE(img.format(), QImage::Format_RGB32);
    // The Adobe file stores inverted ink. The picture has a red bar at the top left and black
    // at the bottom right; without the inversion they would come out cyan and white.
    const auto at = [&](int x, int y) { return reinterpret_cast<const QRgb*>(img.constScanLine(y))[x]; };
    const QRgb red = at(2, 2), black = at(98, 98);
    // Red must be strong in red and weak in green and blue; black must be low in all three
    // channels.
    QVERIFY2(qRed(red) > 200 && qGreen(red) < 60 && qBlue(red) < 60, qPrintable(QString::number(red, 16)));
    QVERIFY2(
        qRed(black) < 40 && qGreen(black) < 40 && qBlue(black) < 40, qPrintable(QString::number(black, 16)));
    FreeImage(kit, h);
}

void tst_KitJpeg::grayBecomesRgb()
{
    ImageKit kit;
    ImageHandle h = kit.IKJpegFileLoad(photo("hopper_gray.jpg"));
    QVERIFY(h);
    const QImage img = kit.toQImage(h);
    QCOMPARE(img.size(), QSize(128, 128));
    // grey stays true only while every pixel has equal red, green and blue; varied turns true once
    // any pixel's red differs from the top-left pixel's, so a uniform picture would fail.
    bool grey = true, varied = false;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const QRgb p = reinterpret_cast<const QRgb*>(img.constScanLine(y))[x];
            grey = grey && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p);
            varied = varied || qRed(p) != qRed(reinterpret_cast<const QRgb*>(img.constScanLine(0))[0]);
        }
    QVERIFY(grey && varied);
    ImageInfo info;
    QVERIFY(kit.IKGetImageType(h, info));
    // The held picture counts as RGB at 24 bits per pixel, although the file has only one channel.
    QCOMPARE(info.bitsPerPixel, 24);
    FreeImage(kit, h);
}

void tst_KitJpeg::damagedFilesFail_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    // Each expected reason is a prefix of the kit's message; the corrupt-scan reason ends at an
    // opening parenthesis, after which the message goes on with details that are not compared.
    QTest::newRow("truncated progressive")
        << QStringLiteral("truncated_jpeg.jpg") << QStringLiteral("JPEG ﾌｧｲﾙが途中で切れています");
    QTest::newRow("corrupt scan data")
        << QStringLiteral("corrupted.jpg") << QStringLiteral("JPEGのﾃﾞｰﾀが壊れています (");
}

void tst_KitJpeg::damagedFilesFail()
{
    // Whole, scaled on load or averaged as the rows come: no picture with made-up rows.
    QFETCH(QString, file);
    QFETCH(QString, reason);
    ImageKit kit;
    // The three hints are no hint, a 64 × 48 minimum, and a 70 × 50 hint with the trailing flag
    // set, which damageInTheScanFails_data describes as rows going through the reducer; every path
    // must fail with the same reason.
    for (const LoadHint& hint : { LoadHint {}, LoadHint { 64, 48, {} }, LoadHint { 70, 50, {}, true } }) {
        QCOMPARE(kit.IKJpegFileLoad(photo(file.toLatin1().constData()), hint), ImageHandle(0));
        // startsWith compares only the prefix from the data row; the whole message is printed when
        // the check fails.
        QVERIFY2(kit.IKLastError().startsWith(reason), qPrintable(kit.IKLastError()));
    }
    QCOMPARE(kit.liveCount(), 0);
}

void tst_KitJpeg::badFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = smallJpeg();
    QVERIFY(!good.isEmpty());
    QTest::newRow("zero bytes") << QByteArray();
    QTest::newRow("not a picture") << QByteArray("This is only a text file.\n");
    // The rows cut or rewrite the same valid file: 20 bytes stops inside the header segments, and
    // cutting at the first FF DA ends just before the start-of-scan marker, so every header is
    // whole but no pixel data follows.
    QTest::newRow("header cut short") << good.left(20);
    QTest::newRow("ends before the scan") << good.left(good.indexOf(QByteArray("\xFF\xDA", 2)));
    // withFrameSize sets width 0 and height 8; a frame of zero width must be refused instead of
    // giving an empty picture.
    QTest::newRow("claims 0 x 8") << withFrameSize(good, 0, 8);
}

void tst_KitJpeg::badFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = writeTemp(dir, QStringLiteral("bad.jpg"), bytes);
    QVERIFY(!path.isEmpty());
    ImageKit kit;
    // Each file is tried without a hint and with a 100 × 100 hint, and then a path that was never
    // written; all three must return 0 and leave no handle.
    QCOMPARE(kit.IKJpegFileLoad(path), ImageHandle(0));
    QCOMPARE(kit.IKJpegFileLoad(path, LoadHint { 100, 100, {} }), ImageHandle(0));
    QCOMPARE(kit.IKJpegFileLoad(dir.filePath(QStringLiteral("absent.jpg"))), ImageHandle(0));
    QCOMPARE(kit.liveCount(), 0);
}

// clang-format off
void tst_KitJpeg::refusalsSayWhy_data()
{
    // good is made once so every row cuts or rewrites the same bytes; the 60000 × 60000 row's 3.6
    // billion pixels pass the 1 GiB limit of 1,073,741,824 bytes even at one byte a pixel.
    const QByteArray good = smallJpeg();
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason"); // the reason starts with this
    QTest::newRow("zero bytes") << QByteArray() << "ﾌｧｲﾙが空です";
    // The reason quotes the file's first two bytes in hex, 0x54 and 0x68, which are the ASCII
    // codes of the text's first letters T and h.
    QTest::newRow("not a picture") << QByteArray("This is only a text file.\n")
        << "JPEG ではありません (Not a JPEG file: starts with 0x54 0x68)";
    QTest::newRow("header cut short") << good.left(20) << "JPEG ﾌｧｲﾙが途中で切れています";
    // This prefix ends at the parenthesis; the rest of the message is not compared.
    QTest::newRow("claims 0 x 8") << withFrameSize(good, 0, 8) << "JPEGのﾍｯﾀﾞｰが壊れています (";
    // Without a hint the whole picture would be held.
    QTest::newRow("claims 60000 x 60000") << withFrameSize(good, 60000, 60000)
        << "大きすぎます: 60000×60000 画素は上限の 1 GiB を超えます";
}
// clang-format on

void tst_KitJpeg::refusalsSayWhy()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = writeTemp(dir, QStringLiteral("bad.jpg"), bytes);
    ImageKit kit;
    QCOMPARE(kit.IKJpegFileLoad(path), ImageHandle(0));
    // Only the load without a hint is checked, since the large-size row's reason depends on the
    // whole picture being held.
    QVERIFY2(kit.IKLastError().startsWith(reason), qPrintable(kit.IKLastError()));
}

void tst_KitJpeg::damageInTheScanFails_data()
{
    QTest::addColumn<bool>("averaged"); // rows go through the reducer
    QTest::newRow("rows into the picture") << false;
    QTest::newRow("rows averaged as they come") << true;
}

void tst_KitJpeg::damageInTheScanFails()
{
    // A second SOF marker in the scan data: libjpeg warns at the marker and would go on with
    // made-up rows. The decode stops there and says why.
    QFETCH(bool, averaged);
    // A flat 64 × 64 picture gives a small baseline file whose scan data leaves room for the
    // inserted marker.
    QImage img(64, 64, QImage::Format_RGB32);
    img.fill(qRgb(200, 40, 40));
    QByteArray bytes = encodeJpeg(img, false, 90, 0);
    // sos is the first start-of-scan marker, which must lie after the file's first byte.
    const int sos = bytes.indexOf(QByteArray("\xFF\xDA", 2));
    QVERIFY(sos > 0);
    // Inserting halfway between that marker and the end of the file puts a second SOF0 pair inside
    // the entropy-coded data; with 1000 bytes and sos at 600, the pair goes in at 800.
    bytes.insert(sos + (bytes.size() - sos) / 2, QByteArray("\xFF\xC0", 2));
    QTemporaryDir dir;
    const QString path = writeTemp(dir, QStringLiteral("twice.jpg"), bytes);
    ImageKit kit;
    LoadHint hint;
    // The averaged row uses a 16 × 16 hint with the reducer flag; the other row keeps a default
    // LoadHint, decoding the whole picture.
    if (averaged)
        hint = LoadHint { 16, 16, {}, true };
    QCOMPARE(kit.IKJpegFileLoad(path, hint), ImageHandle(0));
    QVERIFY2(kit.IKLastError().startsWith(QStringLiteral("JPEGのﾃﾞｰﾀが壊れています (")),
        qPrintable(kit.IKLastError()));
    // No handle may survive the failed decode on either path.
    QCOMPARE(kit.liveCount(), 0);
}

// clang-format off
void tst_KitJpeg::libjpegBuffersCountAgainstTheLimit_data()
{
    // A 1000 x 1000 photo reduced to 100 x 100 holds 40 KB of pixels; a progressive file makes
    // libjpeg keep every DCT coefficient first (3 x 2 MB at 4:4:4), a baseline one does not.
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<QString>("reason"); // empty: decodes
    // The baseline row expects an empty error and a 100 × 100 picture.
    QTest::newRow("baseline") << false << "";
    QTest::newRow("progressive") << true << "展開に要るﾒﾓﾘが上限の 4 MiB を超えます (Backing store not supported)";
}
// clang-format on

void tst_KitJpeg::libjpegBuffersCountAgainstTheLimit()
{
    QFETCH(bool, progressive);
    QFETCH(QString, reason);
    // At 1000 × 1000 a progressive file's coefficient store passes the 4 MiB limit, while the
    // reduced 100 × 100 result needs only 40 KB.
    QImage img(1000, 1000, QImage::Format_RGB32);
    img.fill(qRgb(30, 90, 150));
    QTemporaryDir dir;
    const QString path = writeTemp(dir, QStringLiteral("p.jpg"), encodeJpeg(img, progressive, 90, 2));
    // decodeJpegFile is called directly, without ImageKit, with the limit in the request: 4 << 20
    // is 4,194,304 bytes.
    const DecodedPicture j
        = decodeJpegFile(path, DecodeRequest { LoadHint { 100, 100, {}, true }, {}, qint64(4) << 20 });
    // The error must match exactly, libjpeg's own message in parentheses included; after a failure
    // the pixels must be an empty 0 × 0 picture.
    QCOMPARE(j.error, reason);
    QCOMPARE(j.pixels.size(), reason.isEmpty() ? QSize(100, 100) : QSize(0, 0));
}

void tst_KitJpeg::scaleDecision_data()
{
    // w and h are the stored size, orientation the EXIF value, minW and minH the hint for the
    // upright picture, and num the expected scale in eighths: 1, 2, 4 or 8.
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("minW");
    QTest::addColumn<int>("minH");
    QTest::addColumn<int>("num");
    // The rows expect the smallest scale whose output, each side rounded up, is at least twice the
    // hint, or, when only full size manages that, the smallest scale that meets the hint itself;
    // 6000 × 4000 at 1/8 gives 750 × 500, under twice 640 × 480, and at 2/8 gives 1500 × 1000, so
    // 2.
    QTest::newRow("24MP to 640x480") << 6000 << 4000 << 1 << 640 << 480 << 2;
    // Twice 1920 × 1080 is 3840 × 2160, met only at 8/8, so the choice falls back to 4/8 (3000 ×
    // 2000), the first scale that meets the hint itself.
    QTest::newRow("24MP to 1920x1080: twice only at full size") << 6000 << 4000 << 1 << 1920 << 1080 << 4;
    QTest::newRow("24MP to 320x240: 1/8 is twice already") << 6000 << 4000 << 1 << 320 << 240 << 1;
    QTest::newRow("12MP to 800x600") << 4000 << 3000 << 1 << 800 << 600 << 4;
    // 601 × 450 at 2/8 rounds up to 151 × 113, one short of twice 76 × 57 (152 × 114), so 4/8 (301
    // × 225) is expected.
    QTest::newRow("odd width, twice rounds up") << 601 << 450 << 1 << 76 << 57 << 4;
    QTest::newRow("twice the output at exactly 2/8") << 6000 << 4000 << 1 << 750 << 500 << 2;
    QTest::newRow("one past twice at 2/8") << 6000 << 4000 << 1 << 751 << 500 << 4;
    // At 1/8, 601 / 8 = 75.125 rounds up to 76 and 450 / 8 = 56.25 to 57, which covers twice 38 ×
    // 28 (76 × 56), so 1 is enough.
    QTest::newRow("odd width rounds up") << 601 << 450 << 1 << 38 << 28 << 1;
    // A zero side sets no demand: only the height counts, twice 600 is 1200, and 4/8 gives 2000
    // rows where 2/8 gives 1000.
    QTest::newRow("only a height") << 6000 << 4000 << 1 << 0 << 600 << 4;
    // With no hint, and in the next row with a hint larger than the photo, the full scale 8 is
    // expected.
    QTest::newRow("no hint") << 6000 << 4000 << 1 << 0 << 0 << 8;
    QTest::newRow("enlargement") << 640 << 480 << 1 << 1600 << 1200 << 8;
    // 4/8 of 1000 is 500, one short of 501, so below full size not even the hint itself is met.
    QTest::newRow("just above half") << 1000 << 1000 << 1 << 501 << 10 << 8;
    // Stored 4000 × 6000 with hint 1200 × 500: twice needs 2400 wide, which only 8/8 gives, and
    // 2/8 is 1000 wide, under 1200, so the fallback expects 4.
    QTest::newRow("portrait stored, upright hint") << 4000 << 6000 << 1 << 1200 << 500 << 4;
    // Orientations 5 to 8 turn a quarter, so the upright 600 × 250 asks the stored 4000 × 6000 for
    // 250 × 600; twice that is 500 × 1200, which 2/8 (1000 × 1500) meets.
    QTest::newRow("rotated 6 swaps the hint") << 4000 << 6000 << 6 << 600 << 250 << 2;
    QTest::newRow("the same hint unrotated") << 4000 << 6000 << 1 << 600 << 250 << 4;
    QTest::newRow("rotated 8 swaps the hint") << 4000 << 6000 << 8 << 600 << 250 << 2;
    QTest::newRow("rotated 5 swaps the hint") << 4000 << 6000 << 5 << 750 << 500 << 2;
    // Orientation 3 is a half turn with no swap, so 751 × 500 behaves as in the unrotated
    // one-past-twice row.
    QTest::newRow("rotated 3 keeps it") << 6000 << 4000 << 3 << 751 << 500 << 4;
    QTest::newRow("rotated enlargement") << 480 << 640 << 6 << 1600 << 1200 << 8;
    // A stored size of zero is expected to give the full scale 8.
    QTest::newRow("broken size") << 0 << 0 << 1 << 10 << 10 << 8;
}

void tst_KitJpeg::scaleDecision()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, orientation);
    QFETCH(int, minW);
    QFETCH(int, minH);
    QFETCH(int, num);
    // chooseJpegScaleNum is a free function, so these rows involve no file and no kit.
    QCOMPARE(chooseJpegScaleNum(w, h, orientation, minW, minH), num);
}

void tst_KitJpeg::scaledDecodeKeepsPhotoSize()
{
    QTemporaryDir dir;
    const QString large = dir.filePath(QStringLiteral("large.jpg"));
    // writeLargeGreyJpeg makes the 3648 × 2736 file at run time in the temporary folder.
    QVERIFY(testutil::writeLargeGreyJpeg(large, 3648, 2736));
    ImageKit kit;
    ImageHandle h = kit.IKJpegFileLoad(large, LoadHint { 640, 480, {} });
    QVERIFY(h);
    ImageInfo info;
    QVERIFY(kit.IKGetImageType(h, info));
    QCOMPARE(QSize(info.photo.width, info.photo.height), QSize(3648, 2736)); // the photo's size
    // 1/2: twice the hint, for the reduction after it (1/4 would be 912 < 1280)
    QCOMPARE(QSize(info.held.width, info.held.height), QSize(1824, 1368));
    QCOMPARE(kit.toQImage(h).size(), QSize(1824, 1368));
    // Resizing the held 1824 × 1368 pixels must give the hint's exact 640 × 480.
    ImageHandle r = kit.IKResize(h, 640, 480, true);
    QCOMPARE(kit.toQImage(r).size(), QSize(640, 480));
    FreeImage(kit, r);
    FreeImage(kit, h);

    // A reduced decode resized gives nearly the pixels of a full decode resized.
    ImageHandle full = kit.IKJpegFileLoad(photo("landscape_1.jpg"));
    ImageHandle half = kit.IKJpegFileLoad(photo("landscape_1.jpg"), LoadHint { 160, 120, {} });
    // 1/2: twice the hint only at full size, and 1/4 would be 150 < 160
    QCOMPARE(kit.toQImage(half).size(), QSize(300, 225));
    ImageHandle a = kit.IKResize(full, 160, 120, true);
    ImageHandle b = kit.IKResize(half, 160, 120, true);
    // Both resized pictures are already 160 × 120, so meanDiff does no further scaling; they may
    // differ by less than 2 of 255 per channel.
    const double diff = meanDiff(kit.toQImage(a), kit.toQImage(b), QSize(160, 120));
    QVERIFY2(diff < 2.0, qPrintable(QString::number(diff)));
    // A list of pointers to the handles lets one loop free all four.
    for (ImageHandle* x : { &full, &half, &a, &b })
        FreeImage(kit, *x);
    QCOMPARE(kit.liveCount(), 0);
}

void tst_KitJpeg::scaledDecodeOfRotatedPhoto()
{
    ImageKit kit;
    // Stored 450x600 with orientation 6: upright 600x450. A 150x112 hint takes 1/2, twice it
    // (1/4 would be only the hint).
    ImageHandle h = kit.IKJpegFileLoad(photo("landscape_6.jpg"), LoadHint { 150, 112, {} });
    QVERIFY(h);
    ImageInfo info;
    QVERIFY(kit.IKGetImageType(h, info));
    // info.photo reports the upright 600 × 450 while only 300 × 225 pixels are held.
    QCOMPARE(QSize(info.photo.width, info.photo.height), QSize(600, 450));
    QCOMPARE(kit.toQImage(h).size(), QSize(300, 225));
    ImageHandle ref = kit.IKJpegFileLoad(photo("landscape_1.jpg"));
    // The half-size turned decode must look like the upright reference once meanDiff has scaled
    // both to 60 × 45.
    QVERIFY(meanDiff(kit.toQImage(ref), kit.toQImage(h)) < 20.0);
    FreeImage(kit, h);
    FreeImage(kit, ref);

    // A hint that depends on the photo is asked with the upright size from the header.
    LoadHint byShape;
    QSize asked;
    // The callback records the size it is asked with and always answers 150 × 112, so the result
    // must equal the fixed-hint load above, 300 × 225.
    byShape.minSizeFor = [&asked](int w, int h) {
        asked = QSize(w, h);
        return QSize(150, 112);
    };
    h = kit.IKJpegFileLoad(photo("landscape_6.jpg"), byShape);
    QVERIFY(h);
    // 600 × 450 shows that the stored 450 × 600 was swapped by orientation 6 before the callback
    // was asked.
    QCOMPARE(asked, QSize(600, 450));
    QCOMPARE(kit.toQImage(h).size(), QSize(300, 225));
    FreeImage(kit, h);
    QCOMPARE(kit.liveCount(), 0);
}

void tst_KitJpeg::reducingDecodeMatchesDecodeThenAverage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("to"); // upright
    QTest::addColumn<QSize>("full");
    QTest::newRow("upright") << QStringLiteral("landscape_1.jpg") << QSize(160, 120) << QSize(600, 450);
    QTest::newRow("rotated") << QStringLiteral("landscape_6.jpg") << QSize(160, 120) << QSize(600, 450);
    // Sizes such as 71 × 53 and 37 × 29 do not divide their sources evenly: 600 / 71 and 100 / 37
    // are not whole numbers.
    QTest::newRow("mirrored and rotated")
        << QStringLiteral("landscape_7.jpg") << QSize(71, 53) << QSize(600, 450);
    QTest::newRow("cmyk") << QStringLiteral("pil_sample_cmyk.jpg") << QSize(37, 29) << QSize(100, 100);
    QTest::newRow("grey") << QStringLiteral("hopper_gray.jpg") << QSize(100, 99) << QSize(128, 128);
}

void tst_KitJpeg::reducingDecodeMatchesDecodeThenAverage()
{
    QFETCH(QString, file);
    QFETCH(QSize, to);
    QFETCH(QSize, full);
    const QString path = photo(file.toLatin1().constData());
    ImageKit kit;
    // Without the reducer flag the hint only picks how far the decode shrinks, as
    // scaledDecodeKeepsPhotoSize shows, and IKResize then averages down to the target; setting the
    // flag makes the decode itself hold exactly `to`.
    LoadHint hint { to.width(), to.height(), {}, false };
    ImageHandle decoded = kit.IKJpegFileLoad(path, hint);
    QVERIFY(decoded);
    ImageHandle averaged = kit.IKResize(decoded, to.width(), to.height(), true);
    hint.reduceToMinSize = true;
    ImageHandle reduced = kit.IKJpegFileLoad(path, hint);
    QVERIFY(reduced);

    // The geometry still sees the whole photo; the pixels are already the size asked for.
    ImageInfo info;
    QVERIFY(kit.IKGetImageType(reduced, info));
    // The photo size stays the whole upright picture, although the held pixels are only `to`.
    QCOMPARE(QSize(info.photo.width, info.photo.height), full);
    const QImage a = kit.toQImage(averaged), r = kit.toQImage(reduced);
    QCOMPARE(r.size(), to);
    QCOMPARE(r.format(), QImage::Format_RGB32);
    // Averaging before or after turning the photo upright adds the same values in another
    // order, so a pixel may round the other way, no more.
    int worst = 0;
    for (int y = 0; y < to.height(); ++y)
        for (int x = 0; x < to.width(); ++x) {
            // worst keeps the largest difference of any channel at any pixel.
            const QRgb p = a.pixel(x, y), q = r.pixel(x, y);
            worst = std::max({ worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)) });
        }
    QVERIFY2(worst <= 1, qPrintable(QString::number(worst)));

    // Resizing to the size it has passes the pixels through.
    ImageHandle same = kit.IKResize(reduced, to.width(), to.height(), true);
    // Comparing QImages compares their size, format and every pixel, so resizing to the held size
    // must leave the picture unchanged.
    QCOMPARE(kit.toQImage(same), r);
    for (ImageHandle* h : { &decoded, &averaged, &reduced, &same })
        FreeImage(kit, *h);
    QCOMPARE(kit.liveCount(), 0);
}

QTEST_MAIN(tst_KitJpeg)
#include "tst_KitJpeg.moc"

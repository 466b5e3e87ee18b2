// Frame compositing in both modes: the key colour lets the photo through, the rest of the frame
// is blended with the opacity, and every path releases what it made.
#include "engine/basPictureGousei1.h"
#include "engine/basPictureGousei2.h"
#include "testutil/ImageTestUtil.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using testutil::pixelNear;

namespace
{

// The frame's border colour; kKey is the colour that lets the photo show through.
const QColor kFrameColour(200, 40, 0);
const QColor kKey(255, 255, 255);
const QColor kPhoto(0, 60, 250);
// Background fill colour used in plainFit, visible only where neither photo nor frame covers.
const QColor kBackground(10, 250, 10);

// A 40 x 30 frame: a solid border round a key-coloured window (10..29, 8..21).
QImage frameImage()
{
    QImage frame = testutil::plainImage(40, 30, kFrameColour);
    QPainter(&frame).fillRect(10, 8, 20, 14, kKey);
    return frame;
}

// Keep, trim and the safe zone off, 100 percent: the photo is simply stretched to W x H over a
// kBackground fill.
ResizeSettings plainFit(int W, int H)
{
    ResizeSettings fit;
    fit.W = W;
    fit.H = H;
    fit.safeZone = false;
    fit.percent = 100;
    fit.interpolate = true;
    fit.red = kBackground.red();
    fit.green = kBackground.green();
    fit.blue = kBackground.blue();
    fit.keep = false;
    fit.trim = false;
    return fit;
}

} // namespace

class tst_FrameCompose : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opacity_data();
    void opacity();
    void onFrameSizeIgnoresOutputSize();
    void withFrameStretchesKeepingKeyExact();
    void safeZoneShowsBackgroundInsideWindow();
    void failures_data();
    void failures();

private:
    QTemporaryDir dir_;
    QString framePath_;
};

// The frame is written once as BMP, a lossless format, so its key colour stays exact for every
// test that reads it.
void tst_FrameCompose::initTestCase()
{
    QVERIFY(dir_.isValid());
    framePath_ = dir_.filePath(QStringLiteral("flower.bmp"));
    QVERIFY(frameImage().save(framePath_, "BMP"));
}

// clang-format off
void tst_FrameCompose::opacity_data()
{
    // Each mode is tried at opacity 0, 128 and 255; border is the blend of frame and photo
    // expected outside the window.
    QTest::addColumn<bool>("onFrameSize");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<QColor>("border");  // expected colour where the frame is not transparent
    for (bool onFrameSize : {false, true}) {
        const char* mode = onFrameSize ? "on frame size" : "with frame";
        QTest::addRow("%s, 0", mode) << onFrameSize << 0 << kPhoto;
        // 200*128/255 + 0 = 100.4; 40*128 + 60*127 -> 49.9; 250*127/255 = 124.5
        QTest::addRow("%s, 128", mode) << onFrameSize << 128 << QColor(100, 50, 125);
        QTest::addRow("%s, 255", mode) << onFrameSize << 255 << kFrameColour;
    }
}
// clang-format on

void tst_FrameCompose::opacity()
{
    QFETCH(bool, onFrameSize);
    QFETCH(int, opacity);
    QFETCH(QColor, border);
    ImageKit kit;
    const ImageHandle photo = kit.adopt(testutil::plainImage(64, 48, kPhoto));
    const int before = kit.liveCount();
    const ResizeSettings fit = plainFit(40, 30);
    ImageHandle result = onFrameSize
        ? ComposeOnFrameSize(kit, photo, framePath_, opacity, true, 255, 255, 255, fit)
        : ComposeWithFrame(kit, photo, framePath_, opacity, true, 255, 255, 255, fit);
    QVERIFY(result);
    QCOMPARE(kit.liveCount(), before + 1);
    const QImage out = kit.toQImage(result);
    QCOMPARE(out.size(), QSize(40, 30));
    // Two corners and the pixels just left (x 9) and right (x 30) of the window carry the blend;
    // tolerance 1 allows for the rounding shown above.
    for (const QPoint& p : { QPoint(0, 0), QPoint(39, 29), QPoint(9, 15), QPoint(30, 15) })
        QVERIFY2(
            pixelNear(out, p.x(), p.y(), border, 1), qPrintable(testutil::describePixel(out, p.x(), p.y())));
    // The window shows the photo untouched at every opacity.
    for (const QPoint& p : { QPoint(10, 8), QPoint(29, 21), QPoint(20, 15) })
        QVERIFY2(
            pixelNear(out, p.x(), p.y(), kPhoto), qPrintable(testutil::describePixel(out, p.x(), p.y())));
    FreeImage(kit, result);
    QCOMPARE(kit.liveCount(), before);
}

// Whatever output size the fit asks for, this mode returns an image of the frame's 40 x 30.
void tst_FrameCompose::onFrameSizeIgnoresOutputSize()
{
    ImageKit kit;
    const ImageHandle photo = kit.adopt(testutil::plainImage(300, 200, kPhoto));
    for (const QSize& output : { QSize(640, 480), QSize(1, 1), QSize(5000, 5000) }) {
        ImageHandle result = ComposeOnFrameSize(
            kit, photo, framePath_, 255, true, 255, 255, 255, plainFit(output.width(), output.height()));
        QVERIFY(result);
        QCOMPARE(kit.toQImage(result).size(), QSize(40, 30));
        FreeImage(kit, result);
    }
    // Only the photo is left alive, so the three results and everything made for them were
    // released.
    QCOMPARE(kit.liveCount(), 1);
}

// Scale factors here are 107/40 and 61/30, neither a whole number.
void tst_FrameCompose::withFrameStretchesKeepingKeyExact()
{
    // A 4:3 frame onto a 16:9 output, stretched by an odd factor: with nearest neighbour every
    // output pixel is either exactly the frame colour or exactly the photo.
    ImageKit kit;
    const ImageHandle photo = kit.adopt(testutil::plainImage(160, 90, kPhoto));
    ImageHandle result
        = ComposeWithFrame(kit, photo, framePath_, 255, true, 255, 255, 255, plainFit(107, 61));
    QVERIFY(result);
    const QImage out = kit.toQImage(result);
    QCOMPARE(out.size(), QSize(107, 61));
    int framePixels = 0, photoPixels = 0;
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            if (pixelNear(out, x, y, kFrameColour))
                ++framePixels;
            else if (pixelNear(out, x, y, kPhoto))
                ++photoPixels;
            else
                QFAIL(qPrintable(testutil::describePixel(out, x, y)));
        }
    }
    // The window covers 20/40 x 14/30 of the frame, stretched with it.
    QVERIFY(qAbs(photoPixels - 107 * 61 * 20 * 14 / (40 * 30)) < 107 + 61);
    QVERIFY(framePixels > 0);
    FreeImage(kit, result);
    QCOMPARE(kit.liveCount(), 1);
}

// With percent 50 the photo fills about half the window, so (3, 3) lies in background and (40, 30)
// in photo.
void tst_FrameCompose::safeZoneShowsBackgroundInsideWindow()
{
    // A frame that is all window but its outer ring; the safe zone shrinks only the photo, so
    // the background shows between the photo and the ring.
    QImage ring = testutil::plainImage(80, 60, kFrameColour);
    QPainter(&ring).fillRect(1, 1, 78, 58, kKey);
    const QString path = dir_.filePath(QStringLiteral("ring.bmp"));
    QVERIFY(ring.save(path, "BMP"));
    ImageKit kit;
    const ImageHandle photo = kit.adopt(testutil::plainImage(80, 60, kPhoto));
    ResizeSettings fit = plainFit(80, 60);
    fit.safeZone = true;
    fit.percent = 50;
    for (bool onFrameSize : { false, true }) {
        ImageHandle result = onFrameSize ? ComposeOnFrameSize(kit, photo, path, 255, true, 255, 255, 255, fit)
                                         : ComposeWithFrame(kit, photo, path, 255, true, 255, 255, 255, fit);
        QVERIFY(result);
        const QImage out = kit.toQImage(result);
        QVERIFY(pixelNear(out, 0, 0, kFrameColour));
        QVERIFY(pixelNear(out, 3, 3, kBackground));
        QVERIFY(pixelNear(out, 40, 30, kPhoto, 1));
        FreeImage(kit, result);
    }
    QCOMPARE(kit.liveCount(), 1);
}

// clang-format off
void tst_FrameCompose::failures_data()
{
    QTest::addColumn<bool>("onFrameSize");
    QTest::addColumn<QString>("frame");   // "missing", "empty name" or "good"
    QTest::addColumn<bool>("noPhoto");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<int>("keyRed");
    QTest::addColumn<int>("W");
    for (bool onFrameSize : {false, true}) {
        const char* m = onFrameSize ? "on frame size" : "with frame";
        QTest::addRow("%s: missing frame", m) << onFrameSize << "missing" << false << 255 << 255 << 40;
        QTest::addRow("%s: empty frame title", m) << onFrameSize << "empty name" << false << 255 << 255 << 40;
        QTest::addRow("%s: no photo", m) << onFrameSize << "good" << true << 255 << 255 << 40;
        QTest::addRow("%s: opacity 256", m) << onFrameSize << "good" << false << 256 << 255 << 40;
        QTest::addRow("%s: opacity -1", m) << onFrameSize << "good" << false << -1 << 255 << 40;
        QTest::addRow("%s: key colour 300", m) << onFrameSize << "good" << false << 255 << 300 << 40;
    }
    // Zero width is tried only in "with frame" mode, as the other mode ignores the output size.
    QTest::addRow("with frame: zero output width") << false << "good" << false << 255 << 255 << 0;
}
// clang-format on

void tst_FrameCompose::failures()
{
    QFETCH(bool, onFrameSize);
    QFETCH(QString, frame);
    QFETCH(bool, noPhoto);
    QFETCH(int, opacity);
    QFETCH(int, keyRed);
    QFETCH(int, W);
    QString path = framePath_;
    if (frame == QLatin1String("missing"))
        path = dir_.filePath(QStringLiteral("nothere.bmp"));
    else if (frame == QLatin1String("empty name"))
        path = dir_.filePath(QStringLiteral(".bmp"));
    ImageKit kit;
    // Handle 0 stands for no photo; before is counted after this line, so the adopted photo does
    // not count as a leak.
    const ImageHandle photo = noPhoto ? 0 : kit.adopt(testutil::plainImage(64, 48, kPhoto));
    const int before = kit.liveCount();
    const ResizeSettings fit = plainFit(W, 30);
    const ImageHandle result = onFrameSize
        ? ComposeOnFrameSize(kit, photo, path, opacity, true, keyRed, 255, 255, fit)
        : ComposeWithFrame(kit, photo, path, opacity, true, keyRed, 255, 255, fit);
    QCOMPARE(result, 0u);
    QCOMPARE(kit.liveCount(), before);
}

QTEST_MAIN(tst_FrameCompose)
#include "tst_FrameCompose.moc"

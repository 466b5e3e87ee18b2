// The kit's handle table and its pixel operations (everything but the file codecs).
#include "engine/kit/ImageKit.h"
#include "engine/kit/SharpenFilter.h"
#include "engine/kit/TextRenderer.h"
#include "testutil/LanczosReference.h"

#include <QFont>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>
#include <vector>

namespace
{

// Four flat quadrants: red, green / blue, white. Shows size, crop and placement at once.
QImage quadrants(int w, int h)
{
    // Format_RGB32 stores each row as 32-bit QRgb words, which the reinterpret_cast on scanLine
    // relies on.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The split is at integer w / 2 and h / 2, so for 100×60 red covers x < 50 and y < 30.
            const bool right = x >= w / 2, bottom = y >= h / 2;
            row[x] = !bottom ? (right ? qRgb(0, 255, 0) : qRgb(255, 0, 0))
                             : (right ? qRgb(255, 255, 255) : qRgb(0, 0, 255));
        }
    }
    return img;
}

// A smooth photo-like picture with a few hard edges.
QImage texture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // A 16-pixel checkerboard of 80 and 170 gives the hard edges. Adding x to red and y to
            // blue, masked to 0..255, gives smooth ramps that wrap.
            const int v = ((x / 16 + y / 16) % 2) ? 170 : 80;
            row[x] = qRgb((v + x) & 255, v, (v + y) & 255);
        }
    }
    return img;
}

QRgb px(const QImage& img, int x, int y)
{
    // Alpha is masked off, so results compare with qRgb(...) & 0xFFFFFF whatever alpha the kit's
    // image carries. It reads 32-bit rows only.
    return reinterpret_cast<const QRgb*>(img.constScanLine(y))[x] & 0xFFFFFF;
}

// Returns the largest absolute difference of any single channel over all pixels, walking a's size,
// so b must be at least as large.
int maxChannelDiff(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = px(a, x, y), q = px(b, x, y);
            worst = std::max({ worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)) });
        }
    return worst;
}

} // namespace

// Each slot builds its own ImageKit, so handles start fresh and liveCount starts at zero. Most
// slots end by checking liveCount is back at zero, so a leaked handle shows.
class tst_ImageKit : public QObject
{
    Q_OBJECT

private slots:
    void handlesAreDistinctAndFreed();
    void freeImageClearsOnlyConfirmedHandles();
    void createImage_data();
    void createImage();
    void imageTypeReportsDepth();
    void resizeSmoothAveragesNearestKeepsValues();
    void resizeReducesByLanczos_data();
    void resizeReducesByLanczos();
    void resizeEnlargeSmoothInterpolates();
    void resizeRefusesBadInput();
    void cropIsInclusive();
    void cropRefusesOutside_data();
    void cropRefusesOutside();
    void layer_data();
    void layer();
    void layerClipsAndRefusesBadArguments();
    void convertColorGivesPalette();
    void sharpenGrowsWithLevel();
    void sharpenRefusesLevel_data();
    void sharpenRefusesLevel();
    void textExtentFollowsPointSize();
    void textOutDrawsInPlaceInColour();
    void japaneseFontNamesAreSubstituted();
    void parallelWorkOnDifferentHandles();
    void failuresSayWhy_data();
    void failuresSayWhy();
    void reasonsStayOnTheirThread();
};

void tst_ImageKit::handlesAreDistinctAndFreed()
{
    ImageKit kit;
    // liveCount counts the handles created or adopted and not yet freed.
    QCOMPARE(kit.liveCount(), 0);
    const ImageHandle a = kit.IKCreateImage(4, 4, 1, 2, 3);
    const ImageHandle b = kit.IKCreateImage(4, 4, 1, 2, 3);
    // Zero is the failure value and never a valid handle.
    QVERIFY(a != 0 && b != 0 && a != b);
    QCOMPARE(kit.liveCount(), 2);
    QVERIFY(kit.IKFreeMemory(a));
    QVERIFY(!kit.IKFreeMemory(a)); // twice: already gone
    QVERIFY(!kit.IKFreeMemory(0));
    QCOMPARE(kit.liveCount(), 1);
    ImageInfo info;
    // Once freed, a handle is unknown to every call: the type query fails and toQImage gives a
    // null image.
    QVERIFY(!kit.IKGetImageType(a, info));
    QVERIFY(kit.toQImage(a).isNull());
    // A freed id is not handed out again straight away.
    const ImageHandle c = kit.IKCreateImage(4, 4, 0, 0, 0);
    QVERIFY(c != a);
    kit.IKFreeMemory(b);
    kit.IKFreeMemory(c);
    QCOMPARE(kit.liveCount(), 0);
}

void tst_ImageKit::freeImageClearsOnlyConfirmedHandles()
{
    ImageKit kit;
    ImageHandle h = kit.IKCreateImage(2, 2, 0, 0, 0);
    // FreeImage takes the handle by reference and zeroes it only after the kit confirms the free.
    FreeImage(kit, h);
    QCOMPARE(h, ImageHandle(0));
    QCOMPARE(kit.liveCount(), 0);
    // An id the kit never issued.
    ImageHandle stale = 12345;
    FreeImage(kit, stale);
    QCOMPARE(stale, ImageHandle(12345)); // the kit did not confirm
}

void tst_ImageKit::createImage_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    QTest::addColumn<bool>("ok");
    QTest::newRow("plain") << 7 << 3 << 10 << 20 << 30 << true;
    QTest::newRow("extremes") << 1 << 1 << 0 << 255 << 255 << true;
    QTest::newRow("zero width") << 0 << 3 << 0 << 0 << 0 << false;
    QTest::newRow("negative height") << 3 << -1 << 0 << 0 << 0 << false;
    // Each colour component must lie in 0..255, so 256 or -1 is refused.
    QTest::newRow("red 256") << 3 << 3 << 256 << 0 << 0 << false;
    QTest::newRow("blue -1") << 3 << 3 << 0 << 0 << -1 << false;
    // 20000 × 20000 = 400 000 000 pixels, at 4 bytes each 1.6 × 10^9 bytes, more than the 1 GiB (1
    // 073 741 824 bytes) limit.
    QTest::newRow("over 1 GiB") << 20000 << 20000 << 0 << 0 << 0 << false;
}

void tst_ImageKit::createImage()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    QFETCH(bool, ok);
    ImageKit kit;
    const ImageHandle handle = kit.IKCreateImage(w, h, r, g, b);
    // Success means a non-zero handle. A refused canvas must create nothing, which the liveCount
    // check at the end confirms.
    QCOMPARE(handle != 0, ok);
    if (ok) {
        const QImage img = kit.toQImage(handle);
        QCOMPARE(img.size(), QSize(w, h));
        // Both corners are checked, so the fill must reach the first and the last pixel.
        QCOMPARE(px(img, 0, 0), qRgb(r, g, b) & 0xFFFFFF);
        QCOMPARE(px(img, w - 1, h - 1), qRgb(r, g, b) & 0xFFFFFF);
        kit.IKFreeMemory(handle);
    }
    QCOMPARE(kit.liveCount(), 0);
}

void tst_ImageKit::imageTypeReportsDepth()
{
    ImageKit kit;
    ImageHandle h = kit.IKCreateImage(33, 17, 0, 0, 0);
    ImageInfo info;
    QVERIFY(kit.IKGetImageType(h, info));
    QCOMPARE(info.photo.width, 33);
    QCOMPARE(info.photo.height, 17);
    // A created canvas reports 24 bits per pixel, and the palette conversion reports 8.
    QCOMPARE(info.bitsPerPixel, 24);
    ImageHandle p = kit.IKConvertColor(h);
    QVERIFY(kit.IKGetImageType(p, info));
    QCOMPARE(info.bitsPerPixel, 8);
    QVERIFY(!kit.IKGetImageType(0, info));
    FreeImage(kit, h);
    FreeImage(kit, p);
    QCOMPARE(kit.liveCount(), 0);
}

void tst_ImageKit::resizeSmoothAveragesNearestKeepsValues()
{
    ImageKit kit;
    // Columns alternate black and white: a 2:1 reduction averages to grey when smooth and
    // picks one of the two when nearest neighbour.
    QImage stripes(64, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x)
            reinterpret_cast<QRgb*>(stripes.scanLine(y))[x] = (x % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    // adopt hands a QImage to the kit and returns a new handle for it.
    ImageHandle src = kit.adopt(stripes);
    ImageHandle smooth = kit.IKResize(src, 32, 4, true);
    ImageHandle nearest = kit.IKResize(src, 32, 4, false);
    const QImage s = kit.toQImage(smooth), n = kit.toQImage(nearest);
    QCOMPARE(s.size(), QSize(32, 4));
    QCOMPARE(n.size(), QSize(32, 4));
    // Smooth 2:1 averages each black and white pair to about 128. The ±2 allows for rounding in
    // the kit's weights.
    QVERIFY(std::abs(qRed(px(s, 10, 2)) - 128) <= 2);
    const int v = qRed(px(n, 10, 2));
    // Nearest neighbour copies one source column, so only 0 or 255 can appear.
    QVERIFY(v == 0 || v == 255);
    // The loop goes over pointers, so FreeImage can zero each handle variable itself.
    for (ImageHandle* h : { &src, &smooth, &nearest })
        FreeImage(kit, *h);
    QCOMPARE(kit.liveCount(), 0);
}

void tst_ImageKit::resizeReducesByLanczos_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::newRow("whole factor") << QSize(64, 48) << QSize(16, 12);
    QTest::newRow("fractional both ways") << QSize(37, 29) << QSize(10, 7);
    QTest::newRow("just below the size") << QSize(20, 20) << QSize(19, 19);
    QTest::newRow("one axis only") << QSize(30, 40) << QSize(30, 13);
    QTest::newRow("same size") << QSize(9, 5) << QSize(9, 5);
    QTest::newRow("to one pixel") << QSize(50, 30) << QSize(1, 1);
    QTest::newRow("one column") << QSize(1, 100) << QSize(1, 7);
}

void tst_ImageKit::resizeReducesByLanczos()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    // Noise, so any misplaced weight shows.
    QImage src(from, QImage::Format_RGB32);
    // A fixed seed in a linear congruential step makes the same noise on every run, so a failure
    // reproduces.
    quint32 seed = 12345;
    for (int y = 0; y < from.height(); ++y)
        for (int x = 0; x < from.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits of the seed become the RGB value, and alpha is forced opaque.
            src.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    ImageKit kit;
    ImageHandle h = kit.adopt(src);
    ImageHandle r = kit.IKResize(h, to.width(), to.height(), true);
    const QImage out = kit.toQImage(r);
    QCOMPARE(out.size(), to);
    QCOMPARE(out.format(), QImage::Format_RGB32);
    // Fixed-point weights inside the kit may round a value at .5 the other way.
    QVERIFY(maxChannelDiff(out, lanczosref::reduce(src, to.width(), to.height())) <= 1);
    // The reduction must keep the result opaque; the first column of every row is checked.
    for (int y = 0; y < out.height(); ++y)
        QCOMPARE(qAlpha(out.pixel(0, y)), 255);
    FreeImage(kit, r);
    FreeImage(kit, h);
}

void tst_ImageKit::resizeEnlargeSmoothInterpolates()
{
    ImageKit kit;
    QImage two(2, 1, QImage::Format_RGB32);
    two.setPixel(0, 0, qRgb(0, 0, 0));
    two.setPixel(1, 0, qRgb(200, 200, 200));
    ImageHandle src = kit.adopt(two);
    // The two source pixels, 0 and 200, stretched to 20 columns.
    ImageHandle big = kit.IKResize(src, 20, 1, true);
    ImageHandle blocky = kit.IKResize(src, 20, 1, false);
    const QImage b = kit.toQImage(big), k = kit.toQImage(blocky);
    // Bilinear: a ramp in the middle; nearest: only the two source values.
    const int mid = qRed(px(b, 10, 0));
    // Column 10 sits midway, where a ramp gives about 100. The window 40..160 excludes both source
    // values, so a blocky result fails here.
    QVERIFY2(mid > 40 && mid < 160, qPrintable(QString::number(mid)));
    for (int x = 0; x < 20; ++x)
        QVERIFY(qRed(px(k, x, 0)) == 0 || qRed(px(k, x, 0)) == 200);
    for (ImageHandle* h : { &src, &big, &blocky })
        FreeImage(kit, *h);
    QCOMPARE(kit.liveCount(), 0);
}

void tst_ImageKit::resizeRefusesBadInput()
{
    ImageKit kit;
    ImageHandle src = kit.IKCreateImage(10, 10, 0, 0, 0);
    QCOMPARE(kit.IKResize(src, 0, 10, true), ImageHandle(0));
    QCOMPARE(kit.IKResize(src, 10, -5, false), ImageHandle(0));
    QCOMPARE(kit.IKResize(0, 10, 10, true), ImageHandle(0));
    // 40000 × 40000 pixels at 4 bytes each is 6.4 × 10^9 bytes, far over the 1 GiB limit, so the
    // resize is refused before any work.
    QCOMPARE(kit.IKResize(src, 40000, 40000, true), ImageHandle(0));
    FreeImage(kit, src);
    QCOMPARE(kit.liveCount(), 0);
}

void tst_ImageKit::cropIsInclusive()
{
    ImageKit kit;
    ImageHandle src = kit.adopt(quadrants(100, 60));
    // CropRect is left, top, right, bottom, with both ends inclusive: 40..59 is 20 pixels. The cut
    // straddles the quadrant borders at x = 50 and y = 30, so each corner of the cut lands in a
    // different colour.
    ImageHandle cut = kit.IKCutRectImage(src, CropRect { 40, 20, 59, 39 });
    const QImage c = kit.toQImage(cut);
    QCOMPARE(c.size(), QSize(20, 20));
    QCOMPARE(px(c, 0, 0), qRgb(255, 0, 0) & 0xFFFFFF);
    QCOMPARE(px(c, 19, 0), qRgb(0, 255, 0) & 0xFFFFFF);
    QCOMPARE(px(c, 0, 19), qRgb(0, 0, 255) & 0xFFFFFF);
    QCOMPARE(px(c, 19, 19), qRgb(255, 255, 255) & 0xFFFFFF);
    // The whole picture is 0, 0, width − 1, height − 1.
    ImageHandle whole = kit.IKCutRectImage(src, CropRect { 0, 0, 99, 59 });
    QCOMPARE(kit.toQImage(whole).size(), QSize(100, 60));
    for (ImageHandle* h : { &src, &cut, &whole })
        FreeImage(kit, *h);
    QCOMPARE(kit.liveCount(), 0);
}

void tst_ImageKit::cropRefusesOutside_data()
{
    QTest::addColumn<int>("l");
    QTest::addColumn<int>("t");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("b");
    // Right at 100 equals the width, one past the last column.
    QTest::newRow("right past edge") << 0 << 0 << 100 << 59;
    QTest::newRow("bottom past edge") << 0 << 0 << 99 << 60;
    QTest::newRow("negative left") << -1 << 0 << 10 << 10;
    // Right smaller than left is refused.
    QTest::newRow("reversed") << 10 << 10 << 9 << 20;
}

void tst_ImageKit::cropRefusesOutside()
{
    QFETCH(int, l);
    QFETCH(int, t);
    QFETCH(int, r);
    QFETCH(int, b);
    ImageKit kit;
    ImageHandle src = kit.IKCreateImage(100, 60, 0, 0, 0);
    QCOMPARE(kit.IKCutRectImage(src, CropRect { l, t, r, b }), ImageHandle(0));
    FreeImage(kit, src);
    QCOMPARE(kit.liveCount(), 0);
}

void tst_ImageKit::layer_data()
{
    QTest::addColumn<int>("opacity");
    QTest::addColumn<QRgb>("expected"); // a non-key pixel: over (200,100,0) on base (0,50,250)
    // (o*a + b*(255-a) + 127) / 255 per channel.
    QTest::newRow("0") << 0 << qRgb(0, 50, 250);
    // Traced for opacity 128: red (200·128 + 127) / 255 = 100, green (100·128 + 50·127 + 127) /
    // 255 = 75, blue (250·127 + 127) / 255 = 125.
    QTest::newRow("128") << 128
                         << qRgb((200 * 128 + 127) / 255, (100 * 128 + 50 * 127 + 127) / 255,
                                (250 * 127 + 127) / 255);
    QTest::newRow("255") << 255 << qRgb(200, 100, 0);
}

void tst_ImageKit::layer()
{
    QFETCH(int, opacity);
    QFETCH(QRgb, expected);
    ImageKit kit;
    // The base is flat (0,50,250), so every untouched pixel of the result shows that colour.
    ImageHandle base = kit.IKCreateImage(10, 10, 0, 50, 250);
    // The frame: (200,100,0) with a 4x4 window of the key colour magenta at (3,3).
    QImage frame(10, 10, QImage::Format_RGB32);
    frame.fill(qRgb(200, 100, 0));
    for (int y = 3; y < 7; ++y)
        for (int x = 3; x < 7; ++x)
            frame.setPixel(x, y, qRgb(255, 0, 255));
    ImageHandle over = kit.adopt(frame);
    // The arguments are base, overlay, opacity 0..255, whether the key colour is used, the key's
    // red, green and blue, and the overlay's x and y offset.
    ImageHandle out = kit.IKLayer(base, over, opacity, true, 255, 0, 255, 0, 0);
    QVERIFY(out);
    const QImage o = kit.toQImage(out);
    QCOMPARE(px(o, 0, 0), expected & 0xFFFFFF);
    // Pixels of the key colour leave the base showing even at full opacity.
    QCOMPARE(px(o, 4, 4), qRgb(0, 50, 250) & 0xFFFFFF); // key colour never drawn
    // Without the key colour the window is blended like everything else.
    ImageHandle noKey = kit.IKLayer(base, over, 255, false, 255, 0, 255, 0, 0);
    QCOMPARE(px(kit.toQImage(noKey), 4, 4), qRgb(255, 0, 255) & 0xFFFFFF);
    // Inputs untouched.
    QCOMPARE(px(kit.toQImage(base), 0, 0), qRgb(0, 50, 250) & 0xFFFFFF);
    for (ImageHandle* h : { &base, &over, &out, &noKey })
        FreeImage(kit, *h);
    QCOMPARE(kit.liveCount(), 0);
}

void tst_ImageKit::layerClipsAndRefusesBadArguments()
{
    ImageKit kit;
    ImageHandle base = kit.IKCreateImage(10, 10, 0, 0, 0);
    ImageHandle over = kit.IKCreateImage(6, 6, 255, 255, 255);
    // The 6×6 white overlay at (7, −2) covers x 7..12 and y −2..3. Clipped to the 10×10 base, that
    // leaves x 7..9 and y 0..3 white, which the four pixel checks bracket.
    ImageHandle out = kit.IKLayer(base, over, 255, false, 0, 0, 0, 7, -2);
    const QImage o = kit.toQImage(out);
    QCOMPARE(o.size(), QSize(10, 10));
    QCOMPARE(px(o, 9, 0), 0xFFFFFFu);
    QCOMPARE(px(o, 7, 3), 0xFFFFFFu);
    QCOMPARE(px(o, 7, 4), 0u);
    QCOMPARE(px(o, 6, 0), 0u);
    QCOMPARE(kit.IKLayer(base, over, 256, false, 0, 0, 0, 0, 0), ImageHandle(0));
    QCOMPARE(kit.IKLayer(base, over, -1, false, 0, 0, 0, 0, 0), ImageHandle(0));
    // A key component outside 0..255 is refused when the key is on.
    QCOMPARE(kit.IKLayer(base, over, 255, true, 0, 300, 0, 0, 0), ImageHandle(0));
    // A zero handle for either picture is refused.
    QCOMPARE(kit.IKLayer(base, 0, 255, false, 0, 0, 0, 0, 0), ImageHandle(0));
    QCOMPARE(kit.IKLayer(0, over, 255, false, 0, 0, 0, 0, 0), ImageHandle(0));
    for (ImageHandle* h : { &base, &over, &out })
        FreeImage(kit, *h);
    QCOMPARE(kit.liveCount(), 0);
}

void tst_ImageKit::convertColorGivesPalette()
{
    ImageKit kit;
    ImageHandle src = kit.adopt(texture(160, 120));
    ImageHandle p = kit.IKConvertColor(src);
    QVERIFY(p);
    const QImage q = kit.toQImage(p);
    QCOMPARE(q.format(), QImage::Format_Indexed8);
    // The palette holds between 2 and 256 entries.
    QVERIFY(q.colorCount() >= 2 && q.colorCount() <= 256);
    QCOMPARE(q.size(), QSize(160, 120));
    // Close to the original on average (dithered).
    const QImage back = q.convertToFormat(QImage::Format_RGB32);
    const QImage orig = kit.toQImage(src);
    qint64 sum = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            sum += std::abs(qGreen(px(back, x, y)) - qGreen(px(orig, x, y)));
    // Dithering moves single pixels, but the mean absolute green difference per pixel must stay
    // under 8.
    QVERIFY(sum / (160 * 120) < 8);
    QCOMPARE(kit.IKConvertColor(0), ImageHandle(0));
    FreeImage(kit, src);
    FreeImage(kit, p);
    QCOMPARE(kit.liveCount(), 0);
}

void tst_ImageKit::sharpenGrowsWithLevel()
{
    ImageKit kit;
    // A 640x480 reduction of a detailed picture, as the batch run sharpens it.
    ImageHandle big = kit.adopt(texture(1600, 1200));
    // Sharpening runs on a smooth reduction, as in a batch run, so detail sits near the edges the
    // reduction leaves.
    ImageHandle src = kit.IKResize(big, 640, 480, true);
    const QImage orig = kit.toQImage(src);
    int previous = -1;
    for (int level : { 0, 10, 50, 100 }) {
        ImageHandle s = kit.IKSharp(src, level);
        QVERIFY(s);
        const int diff = maxChannelDiff(orig, kit.toQImage(s));
        // Level 0 must leave the picture unchanged to the last value.
        if (level == 0)
            QCOMPARE(diff, 0);
        else
            QVERIFY2(diff > previous, qPrintable(QStringLiteral("level %1 diff %2").arg(level).arg(diff)));
        if (level == 10)
            QVERIFY2(diff >= 8, qPrintable(QString::number(diff))); // visible
        previous = diff;
        FreeImage(kit, s);
    }
    // A flat area stays flat at full strength: no ringing away from edges.
    ImageHandle flat = kit.IKCreateImage(50, 50, 90, 120, 200);
    ImageHandle sf = kit.IKSharp(flat, 100);
    // With no neighbour differing, even level 100 changes nothing.
    QCOMPARE(maxChannelDiff(kit.toQImage(flat), kit.toQImage(sf)), 0);
    // A halo of a step edge at 100 stays one pixel wide.
    QImage step(40, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 40; ++x)
            step.setPixel(x, y, x < 20 ? qRgb(60, 60, 60) : qRgb(180, 180, 180));
    ImageHandle st = kit.adopt(step);
    ImageHandle ss = kit.IKSharp(st, 100);
    const QImage so = kit.toQImage(ss);
    // The step lies between columns 19 and 20. Columns 17 and 22, two or more pixels from it, must
    // keep their values, so the halo is one pixel wide on each side.
    QCOMPARE(qRed(px(so, 17, 1)), 60);
    QCOMPARE(qRed(px(so, 22, 1)), 180);
    // ... and at most 40 % of the step high.
    QVERIFY(qRed(px(so, 19, 1)) < 60 && qRed(px(so, 19, 1)) >= 60 - 48);
    QVERIFY(qRed(px(so, 20, 1)) > 180 && qRed(px(so, 20, 1)) <= 180 + 48);
    for (ImageHandle* h : { &big, &src, &flat, &sf, &st, &ss })
        FreeImage(kit, *h);
    QCOMPARE(kit.liveCount(), 0);
}

void tst_ImageKit::sharpenRefusesLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::newRow("300") << 300;
    QTest::newRow("256") << 256;
    QTest::newRow("-1") << -1;
}

void tst_ImageKit::sharpenRefusesLevel()
{
    QFETCH(int, level);
    ImageKit kit;
    ImageHandle src = kit.IKCreateImage(8, 8, 1, 2, 3);
    QCOMPARE(kit.IKSharp(src, level), ImageHandle(0));
    // A refused level creates nothing, so only the source is alive.
    QCOMPARE(kit.liveCount(), 1);
    // 255 is the top of the accepted range.
    ImageHandle ok = kit.IKSharp(src, 255);
    QVERIFY(ok);
    FreeImage(kit, ok);
    FreeImage(kit, src);
    QCOMPARE(kit.IKSharp(0, 10), ImageHandle(0));
    QCOMPARE(kit.liveCount(), 0);
}

void tst_ImageKit::textExtentFollowsPointSize()
{
    ImageKit kit;
    // The last field is the colour packed as red + green·256, as the comment on the later TextInfo
    // shows.
    TextInfo small { QStringLiteral("IPAGothic"), 9, false, false, 0 };
    TextInfo large = small;
    large.pointSize = 36;
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    QVERIFY(kit.IKGetTextExtent(small, QStringLiteral("2012/06/16 09:05"), w1, h1));
    QVERIFY(kit.IKGetTextExtent(large, QStringLiteral("2012/06/16 09:05"), w2, h2));
    QVERIFY(w1 > 0 && h1 > 0);
    // 36 pt = 48 px: four times 9 pt (12 px), within hinting.
    QVERIFY2(std::abs(w2 - 4 * w1) <= w1 / 2, qPrintable(QStringLiteral("%1 %2").arg(w1).arg(w2)));
    QVERIFY(h2 >= 48);
    TextInfo zero = small;
    zero.pointSize = 0; // drawn at 9 points
    int w0 = 0, h0 = 0;
    QVERIFY(kit.IKGetTextExtent(zero, QStringLiteral("2012/06/16 09:05"), w0, h0));
    // A point size of 0 measures exactly like 9 points.
    QCOMPARE(w0, w1);
    QCOMPARE(h0, h1);
    QCOMPARE(stampFont(large).pixelSize(), 48);
    TextInfo eleven = small;
    eleven.pointSize = 11; // 14.67 px
    // 11 × 4/3 = 14.67, and stampFont gives 15, so it rounds rather than cuts off.
    QCOMPARE(stampFont(eleven).pixelSize(), 15);
}

void tst_ImageKit::textOutDrawsInPlaceInColour()
{
    ImageKit kit;
    ImageHandle h = kit.IKCreateImage(200, 60, 0, 0, 0);
    TextInfo ti { QStringLiteral("IPAGothic"), 20, true, false, 255 + 128 * 256 }; // (255,128,0)
    int tw = 0, th = 0;
    QVERIFY(kit.IKGetTextExtent(ti, QStringLiteral("2012"), tw, th));
    // IKTextOut draws into the existing handle, so no new handle appears.
    QVERIFY(kit.IKTextOut(h, 10, 5, ti, QStringLiteral("2012")));
    QCOMPARE(kit.liveCount(), 1);
    const QImage img = kit.toQImage(h);
    // Ink lies only inside the measured box at (10,5), and the strongest ink has the colour.
    int inkOutside = 0, inkInside = 0;
    QRgb strongest = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            const QRgb p = px(img, x, y);
            // Black is the untouched canvas, so only non-black pixels count as ink.
            if (p == 0)
                continue;
            // The box starts at the draw position (10,5) and has the size IKGetTextExtent
            // measured.
            const bool inside = x >= 10 && x < 10 + tw && y >= 5 && y < 5 + th;
            (inside ? inkInside : inkOutside)++;
            // Anti-aliased edges are partial, so the pixel with the most red is the full-strength
            // ink and must equal the colour exactly.
            if (qRed(p) > qRed(strongest))
                strongest = p;
        }
    QVERIFY(inkInside > 50);
    QCOMPARE(inkOutside, 0);
    QCOMPARE(strongest, qRgb(255, 128, 0) & 0xFFFFFF);
    // Drawing on handle 0 fails.
    QVERIFY(!kit.IKTextOut(0, 0, 0, ti, QStringLiteral("x")));
    FreeImage(kit, h);
}

void tst_ImageKit::japaneseFontNamesAreSubstituted()
{
    // The substitutions go into QFont's table, which is shared by the whole process, so later font
    // lookups see them.
    installFontSubstitutions();
    QVERIFY(QFont::substitutes(QStringLiteral("ＭＳ ゴシック"))
                .contains(QStringLiteral("IPAGothic"), Qt::CaseInsensitive));
    QVERIFY(QFont::substitutes(QStringLiteral("ＭＳ 明朝"))
                .contains(QStringLiteral("IPAMincho"), Qt::CaseInsensitive));
    QVERIFY(!QFont::substitutes(QStringLiteral("MS UI Gothic")).isEmpty());
    // Qt keeps the names lower-cased. Text in a Windows font name measures like its substitute.
    ImageKit kit;
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    QVERIFY(kit.IKGetTextExtent(TextInfo { QStringLiteral("ＭＳ ゴシック"), 12, false, false, 0 },
        QStringLiteral("平成24年"), w1, h1));
    QVERIFY(kit.IKGetTextExtent(
        TextInfo { QStringLiteral("IPAGothic"), 12, false, false, 0 }, QStringLiteral("平成24年"), w2, h2));
    // The equal widths show the Windows name resolved to the same font as its substitute.
    QCOMPARE(w1, w2);
}

void tst_ImageKit::parallelWorkOnDifferentHandles()
{
    ImageKit kit;
    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;
    // Four threads share one kit, and each creates, resizes, sharpens and frees only its own
    // handles, 20 times over.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&kit, &failures, t] {
            for (int i = 0; i < 20; ++i) {
                // Each thread uses its own width and red value (t·50). A handle crossed between
                // threads would show as a wrong width or a wrong colour at (5,5); a flat picture
                // keeps its colour through resize and sharpen.
                ImageHandle src = kit.IKCreateImage(300 + t, 200, t * 50, 10, 20);
                ImageHandle r = kit.IKResize(src, 120, 80, true);
                ImageHandle s = kit.IKSharp(r, 30);
                ImageInfo info;
                if (!src || !r || !s || !kit.IKGetImageType(s, info) || info.photo.width != 120
                    || px(kit.toQImage(s), 5, 5) != (qRgb(t * 50, 10, 20) & 0xFFFFFF))
                    ++failures;
                FreeImage(kit, src);
                FreeImage(kit, r);
                FreeImage(kit, s);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    QCOMPARE(failures.load(), 0);
    QCOMPARE(kit.liveCount(), 0);
}

// clang-format off
void tst_ImageKit::failuresSayWhy_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("reason"); // the reason starts with this; %1 = a temporary folder
    QTest::newRow("unknown handle") << "resize 4242" << "画像がありません (ﾊﾝﾄﾞﾙ 4242)";
    // 20000×20000 at 4 bytes a pixel is over 1 GiB, so the message names the size and the limit.
    QTest::newRow("canvas over the limit") << "create 20000x20000" << "大きすぎます: 20000×20000 画素は上限の 1 GiB を超えます";
    QTest::newRow("canvas of no width") << "create 0x3" << "大きさが不正です (0×3)";
    QTest::newRow("canvas colour") << "create red 256" << "色が 0〜255 の外です (256, 0, 0)";
    QTest::newRow("resize over the limit") << "resize 30000x10000" << "大きすぎます: 30000×10000 画素は上限の 1 GiB を超えます";
    // The crop rectangle and the 8×4 size are quoted back as given.
    QTest::newRow("crop outside") << "crop" << "切り抜く範囲 (0, 0)-(8, 3) が 8×4 の画像の外です";
    QTest::newRow("layer opacity") << "layer 300" << "不透明度 300 が 0〜255 の外です";
    // The freed handle's number and the closing parenthesis are appended at run time.
    QTest::newRow("layer over a freed picture") << "layer freed" << "画像がありません (ﾊﾝﾄﾞﾙ ";
    QTest::newRow("sharpen level") << "sharp 256" << "ｼｬｰﾌﾟの強さ 256 が 0〜255 の外です";
    QTest::newRow("save into a missing folder") << "save %1/none/a.png" << "ﾌｫﾙﾀﾞがありません: %1/none";
    QTest::newRow("save over a folder") << "save %1" << "同じ名前のﾌｫﾙﾀﾞがあります: %1";
    QTest::newRow("missing jpeg") << "jpeg %1/gone.jpg" << "ﾌｧｲﾙがありません";
    QTest::newRow("missing bmp") << "bmp %1/gone.bmp" << "ﾌｧｲﾙがありません";
    QTest::newRow("bmp that is a folder") << "bmp %1" << "ﾌｧｲﾙを開けません (";
}
// clang-format on

void tst_ImageKit::failuresSayWhy()
{
    QFETCH(QString, call);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // Both the call and the reason take the temporary folder in place of %1, so paths inside the
    // reason match.
    call = call.arg(dir.path());
    reason = reason.arg(dir.path());
    ImageKit kit;
    // Most calls act on this 8×4 picture, which is freed at the end.
    const ImageHandle small = kit.adopt(quadrants(8, 4));
    QVERIFY(small);
    bool ok = true;
    if (call == QLatin1String("resize 4242")) {
        ok = kit.IKResize(4242, 4, 4, true) != 0;
    } else if (call == QLatin1String("create 20000x20000")) {
        ok = kit.IKCreateImage(20000, 20000, 0, 0, 0) != 0;
    } else if (call == QLatin1String("create 0x3")) {
        ok = kit.IKCreateImage(0, 3, 0, 0, 0) != 0;
    } else if (call == QLatin1String("create red 256")) {
        ok = kit.IKCreateImage(3, 3, 256, 0, 0) != 0;
    } else if (call == QLatin1String("resize 30000x10000")) {
        ok = kit.IKResize(small, 30000, 10000, true) != 0;
    } else if (call == QLatin1String("crop")) {
        // Right = 8 equals the width 8, one past the last column.
        ok = kit.IKCutRectImage(small, CropRect { 0, 0, 8, 3 }) != 0;
    } else if (call == QLatin1String("layer 300")) {
        ok = kit.IKLayer(small, small, 300, false, 0, 0, 0, 0, 0) != 0;
    } else if (call == QLatin1String("layer freed")) {
        ImageHandle other = kit.adopt(quadrants(2, 2));
        // Freed before use, so its id is unknown to IKLayer.
        kit.IKFreeMemory(other);
        ok = kit.IKLayer(small, other, 255, false, 0, 0, 0, 0, 0) != 0;
        reason += QString::number(other) + u')';
    } else if (call == QLatin1String("sharp 256")) {
        ok = kit.IKSharp(small, 256) != 0;
    } else if (call.startsWith(QLatin1String("save "))) {
        // "%1/none/a.png" names a folder that does not exist, and "%1" alone names the temporary
        // folder itself as the file.
        ok = kit.IKPngFileSave(call.mid(5), small);
    } else if (call.startsWith(QLatin1String("jpeg "))) {
        ok = kit.IKJpegFileLoad(call.mid(5)) != 0;
    } else if (call.startsWith(QLatin1String("bmp "))) {
        ok = kit.IKBmpFileLoad(call.mid(4)) != 0;
    } else {
        // QFAIL ends the slot at once, so an unknown tag cannot pass as a failure.
        QFAIL("unknown call");
    }
    QVERIFY(!ok);
    // startsWith is used because some reasons, such as the file ones, carry more after the fixed
    // part.
    QVERIFY2(kit.IKLastError().startsWith(reason), qPrintable(kit.IKLastError()));
    kit.IKFreeMemory(small);
    QCOMPARE(kit.liveCount(), 0);
}

void tst_ImageKit::reasonsStayOnTheirThread()
{
    // Two workers fail at once for different reasons; each reads its own.
    ImageKit kit;
    QString first, second;
    std::atomic<int> failed { 0 };
    // Each worker makes its own canvas fail, then waits until both have failed before reading
    // IKLastError. If the reason were shared by the whole kit, the later failure would overwrite
    // the earlier one and one worker would read the other's text.
    auto fail = [&](int w, QString& out) {
        kit.IKCreateImage(w, 3, 0, 0, 0);
        ++failed;
        while (failed.load() < 2)
            std::this_thread::yield();
        out = kit.IKLastError();
    };
    std::thread a(fail, 0, std::ref(first));
    std::thread b(fail, -5, std::ref(second));
    a.join();
    b.join();
    // Widths 0 and −5 give different text, so each thread's reason can be told apart.
    QCOMPARE(first, QStringLiteral("大きさが不正です (0×3)"));
    QCOMPARE(second, QStringLiteral("大きさが不正です (-5×3)"));
}

QTEST_MAIN(tst_ImageKit)
#include "tst_ImageKit.moc"

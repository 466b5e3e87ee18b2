// ResizePicture on pixels: a picture of four coloured quadrants shows the size, the crop and the
// placement; every path leaves the kit's live count where it was.
#include "engine/basPictureResize.h"
#include "testutil/ImageTestUtil.h"
#include "testutil/ResizeExamples.h"

#include <QPainter>
#include <QtTest>

using testutil::kQuadrant;
using testutil::pixelNear;

class tst_ResizePicture : public QObject
{
    Q_OBJECT

private slots:
    void workedExamples_data();
    void workedExamples();
    void layout_data();
    void layout();
    void interpolationSwitch();
    void indexedSourceGivesRgbCanvas();
    void failures_data();
    void failures();
    void sliverBecomesALine_data();
    void sliverBecomesALine();
    void badHandleFails();
};

// clang-format off
void tst_ResizePicture::workedExamples_data()
{
    QTest::addColumn<int>("sw");
    QTest::addColumn<int>("sh");
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::addColumn<int>("percent");  // 0: safe zone off
    QTest::addColumn<int>("mode");     // 0 fit, 1 trim, 2 stretch
    QTest::addColumn<QRect>("placed");
    QTest::addColumn<QPointF>("border");  // where the quadrants meet on the output

    for (const testutil::ResizeExample& e : testutil::kWorkedResizeExamples)
        QTest::newRow(e.name) << e.sw << e.sh << e.W << e.H << e.percent << int(e.mode) << e.placed() << e.border;
}
// clang-format on

// The worked examples on real pixels: the placed rectangle, background outside it, and the
// quadrants meeting where the crop puts their corner.
void tst_ResizePicture::workedExamples()
{
    QFETCH(int, sw);
    QFETCH(int, sh);
    QFETCH(int, W);
    QFETCH(int, H);
    QFETCH(int, percent);
    QFETCH(int, mode);
    QFETCH(QRect, placed);
    QFETCH(QPointF, border);
    const QColor background(0, 0, 0);

    QImage photo(sw, sh, QImage::Format_RGB888);
    {
        QPainter p(&photo);
        p.fillRect(0, 0, sw / 2, sh / 2, kQuadrant[0]);
        p.fillRect(sw / 2, 0, sw - sw / 2, sh / 2, kQuadrant[1]);
        p.fillRect(0, sh / 2, sw / 2, sh - sh / 2, kQuadrant[2]);
        p.fillRect(sw / 2, sh / 2, sw - sw / 2, sh - sh / 2, kQuadrant[3]);
    }
    ImageKit kit;
    const ImageHandle source = kit.adopt(photo);
    const int before = kit.liveCount();
    ImageHandle result
        = ResizePicture(kit, source, W, H, percent > 0, percent, true, 0, 0, 0, mode != 2, mode == 1);
    QVERIFY(result);
    const QImage out = kit.toQImage(result);
    QCOMPARE(out.size(), QSize(W, H));
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            if (!placed.contains(x, y)) {
                if (!pixelNear(out, x, y, background))
                    QFAIL(qPrintable(testutil::describePixel(out, x, y)));
            } else if (std::abs(cx - border.x()) > 3 && std::abs(cy - border.y()) > 3) {
                const QColor want = kQuadrant[(cy < border.y() ? 0 : 2) + (cx < border.x() ? 0 : 1)];
                if (!pixelNear(out, x, y, want, 3))
                    QFAIL(qPrintable(testutil::describePixel(out, x, y)));
            }
        }
    }
    // The quadrants meet within a pixel of the expected point: two pixels off it either way the
    // colour is the quadrant's but for what is left of the filter's lobes beside a hard edge (a
    // border a pixel out would put the steep part of the edge there).
    const int bx = int(border.x()), by = int(border.y());
    QVERIFY2(pixelNear(out, bx - 2, by - 2, kQuadrant[0], 16),
        qPrintable(testutil::describePixel(out, bx - 2, by - 2)));
    QVERIFY2(pixelNear(out, bx + 2, by + 2, kQuadrant[3], 16),
        qPrintable(testutil::describePixel(out, bx + 2, by + 2)));
    FreeImage(kit, result);
    QCOMPARE(kit.liveCount(), before);
}

// clang-format off
void tst_ResizePicture::layout_data()
{
    QTest::addColumn<int>("sw");
    QTest::addColumn<int>("sh");
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::addColumn<int>("percent");   // 0: safe zone off
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<bool>("interpolate");
    // Worked by hand: the size the photo is scaled to, where the visible part lands on the
    // canvas, and which pixel of the scaled photo is its top-left (trimming cuts the overhang,
    // halves rounded down; the safe zone is sqrt(percent / 100) of the height, W:H kept).
    QTest::addColumn<int>("scaledW");
    QTest::addColumn<int>("scaledH");
    QTest::addColumn<QRect>("placed");
    QTest::addColumn<QPoint>("offset");

    QTest::newRow("1:1 fit") << 64 << 48 << 64 << 48 << 0 << true << false << false
        << 64 << 48 << QRect(0, 0, 64, 48) << QPoint(0, 0);
    QTest::newRow("landscape stretch into square") << 80 << 40 << 60 << 60 << 0 << false << false << false
        << 60 << 60 << QRect(0, 0, 60, 60) << QPoint(0, 0);
    QTest::newRow("portrait fit, side bars") << 30 << 40 << 80 << 60 << 0 << true << false << false
        << 45 << 60 << QRect(17, 0, 45, 60) << QPoint(0, 0);
    QTest::newRow("portrait fit, smooth") << 300 << 400 << 80 << 60 << 0 << true << false << true
        << 45 << 60 << QRect(17, 0, 45, 60) << QPoint(0, 0);
    QTest::newRow("landscape trim, sides cut") << 80 << 40 << 40 << 40 << 0 << true << true << false
        << 80 << 40 << QRect(0, 0, 40, 40) << QPoint(20, 0);
    QTest::newRow("portrait trim, odd overhang") << 60 << 80 << 64 << 48 << 0 << true << true << false
        << 64 << 85 << QRect(0, 0, 64, 48) << QPoint(0, 18);
    QTest::newRow("safe 90 fit") << 160 << 120 << 64 << 48 << 90 << true << false << false
        << 61 << 46 << QRect(1, 1, 61, 46) << QPoint(0, 0);
    QTest::newRow("safe 90 trim") << 200 << 100 << 72 << 48 << 90 << true << true << true
        << 92 << 46 << QRect(1, 1, 69, 46) << QPoint(11, 0);
    QTest::newRow("safe 90 stretch") << 160 << 100 << 64 << 48 << 90 << false << false << false
        << 61 << 46 << QRect(1, 1, 61, 46) << QPoint(0, 0);
    QTest::newRow("enlarge fit, smooth") << 16 << 12 << 160 << 100 << 0 << true << false << true
        << 133 << 100 << QRect(13, 0, 133, 100) << QPoint(0, 0);
}
// clang-format on

// Every output pixel outside the placed picture is the background colour exactly; inside, a
// pixel away from the quadrant borders has the colour of the source quadrant it maps to.
void tst_ResizePicture::layout()
{
    QFETCH(int, sw);
    QFETCH(int, sh);
    QFETCH(int, W);
    QFETCH(int, H);
    QFETCH(int, percent);
    QFETCH(bool, keep);
    QFETCH(bool, trim);
    QFETCH(bool, interpolate);
    const QColor background(12, 34, 56);

    ImageKit kit;
    const ImageHandle source = kit.adopt(testutil::quadrantImage(sw, sh));
    QVERIFY(source);
    const int before = kit.liveCount();
    const ImageHandle result = ResizePicture(kit, source, W, H, percent > 0, percent, interpolate,
        background.red(), background.green(), background.blue(), keep, trim);
    QVERIFY(result);
    QCOMPARE(kit.liveCount(), before + 1);
    const QImage out = kit.toQImage(result);
    QCOMPARE(out.size(), QSize(W, H));
    ImageInfo info;
    QVERIFY(kit.IKGetImageType(result, info));
    QCOMPARE(info.bitsPerPixel, 24);
    QVERIFY(kit.toQImage(source).convertToFormat(QImage::Format_RGB888)
        == testutil::quadrantImage(sw, sh)); // source untouched

    QFETCH(int, scaledW);
    QFETCH(int, scaledH);
    QFETCH(QRect, placed);
    QFETCH(QPoint, offset);
    const int offX = offset.x(), offY = offset.y();
    const int placedW = placed.width(), placedH = placed.height();
    // Borders of the quadrants in scaled pixels, and how near a pixel may come to them.
    const double borderX = scaledW / 2.0, borderY = scaledH / 2.0;
    const double margin = interpolate ? 2.0 + double(scaledW) / sw : 1.0;
    const int tolerance = interpolate ? 2 : 0;

    int checkedInside = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (!placed.contains(x, y)) {
                if (!pixelNear(out, x, y, background))
                    QFAIL(qPrintable(testutil::describePixel(out, x, y)));
                continue;
            }
            const double cx = x - placed.x() + offX + 0.5, cy = y - placed.y() + offY + 0.5;
            if (std::abs(cx - borderX) < margin || std::abs(cy - borderY) < margin)
                continue;
            const QColor want = kQuadrant[(cy < borderY ? 0 : 2) + (cx < borderX ? 0 : 1)];
            if (!pixelNear(out, x, y, want, tolerance))
                QFAIL(qPrintable(testutil::describePixel(out, x, y)));
            ++checkedInside;
        }
    }
    QVERIFY(checkedInside > placedW * placedH / 2);

    ImageHandle r = result;
    FreeImage(kit, r);
    QCOMPARE(kit.liveCount(), before);
}

void tst_ResizePicture::interpolationSwitch()
{
    // Two pixels, black and white, stretched to 20: smooth shows grey between, nearest does not.
    QImage pair(2, 1, QImage::Format_RGB888);
    pair.setPixelColor(0, 0, Qt::black);
    pair.setPixelColor(1, 0, Qt::white);
    ImageKit kit;
    const ImageHandle source = kit.adopt(pair);
    for (bool interpolate : { false, true }) {
        ImageHandle result
            = ResizePicture(kit, source, 20, 1, false, 100, interpolate, 0, 0, 0, false, false);
        QVERIFY(result);
        const QImage out = kit.toQImage(result);
        int greys = 0;
        for (int x = 0; x < 20; ++x) {
            const int v = out.pixelColor(x, 0).red();
            if (v > 10 && v < 245)
                ++greys;
        }
        if (interpolate)
            QVERIFY2(greys >= 4, qPrintable(QString::number(greys)));
        else
            QCOMPARE(greys, 0);
        FreeImage(kit, result);
    }
    QCOMPARE(kit.liveCount(), 1);
}

void tst_ResizePicture::indexedSourceGivesRgbCanvas()
{
    QImage indexed(10, 10, QImage::Format_Indexed8);
    indexed.setColorTable({ qRgb(200, 100, 0) });
    indexed.fill(0);
    ImageKit kit;
    const ImageHandle source = kit.adopt(indexed);
    ImageInfo info;
    QVERIFY(kit.IKGetImageType(source, info));
    QCOMPARE(info.bitsPerPixel, 8);
    ImageHandle result = ResizePicture(kit, source, 20, 10, false, 100, true, 1, 2, 3, true, false);
    QVERIFY(result);
    QVERIFY(kit.IKGetImageType(result, info));
    QCOMPARE(info.bitsPerPixel, 24);
    const QImage out = kit.toQImage(result);
    QVERIFY(pixelNear(out, 0, 5, QColor(1, 2, 3)));
    QVERIFY(pixelNear(out, 10, 5, QColor(200, 100, 0), 1));
    FreeImage(kit, result);
}

// clang-format off
void tst_ResizePicture::failures_data()
{
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("trim");
    QTest::newRow("red below 0") << 64 << 48 << -1 << 0 << 0 << true << true;
    QTest::newRow("green above 255") << 64 << 48 << 0 << 256 << 0 << true << false;
    QTest::newRow("blue above 255") << 64 << 48 << 0 << 0 << 1000 << false << false;
    QTest::newRow("zero width") << 0 << 48 << 0 << 0 << 0 << true << true;
    QTest::newRow("zero height") << 64 << 0 << 0 << 0 << 0 << false << false;
    QTest::newRow("area overflow") << 70000 << 70000 << 0 << 0 << 0 << true << false;
}
// clang-format on

void tst_ResizePicture::failures()
{
    QFETCH(int, W);
    QFETCH(int, H);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    QFETCH(bool, keep);
    QFETCH(bool, trim);
    ImageKit kit;
    const ImageHandle source = kit.adopt(testutil::quadrantImage(400, 2));
    const int before = kit.liveCount();
    QCOMPARE(ResizePicture(kit, source, W, H, true, 80, true, red, green, blue, keep, trim), 0u);
    QCOMPARE(kit.liveCount(), before);
}

void tst_ResizePicture::badHandleFails()
{
    ImageKit kit;
    const ImageHandle source = kit.adopt(testutil::quadrantImage(8, 8));
    const int before = kit.liveCount();
    QCOMPARE(ResizePicture(kit, 0, 8, 8, false, 100, true, 0, 0, 0, true, true), 0u);
    QCOMPARE(ResizePicture(kit, source + 1000, 8, 8, false, 100, true, 0, 0, 0, true, true), 0u);
    QCOMPARE(kit.liveCount(), before);
}

void tst_ResizePicture::sliverBecomesALine_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QPoint>("onLine"); // a pixel of the photo on the 64 x 48 output
    QTest::addColumn<QPoint>("beside"); // a pixel of the background
    QTest::newRow("1 x 5000 column") << QSize(1, 5000) << QPoint(31, 24) << QPoint(33, 24);
    QTest::newRow("5000 x 1 row") << QSize(5000, 1) << QPoint(32, 23) << QPoint(32, 25);
}

void tst_ResizePicture::sliverBecomesALine()
{
    // Fitted, a sliver keeps one pixel of its narrow side: a line on the background.
    QFETCH(QSize, source);
    QFETCH(QPoint, onLine);
    QFETCH(QPoint, beside);
    ImageKit kit;
    QImage red(source, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    const ImageHandle h = kit.adopt(red);
    const ImageHandle out = ResizePicture(kit, h, 64, 48, false, 100, true, 255, 255, 255, true, false);
    QVERIFY2(out, qPrintable(kit.IKLastError()));
    const QImage pixels = kit.toQImage(out);
    QCOMPARE(pixels.size(), QSize(64, 48));
    QCOMPARE(pixels.pixel(onLine) & 0xFFFFFF, 0xFF0000u);
    QCOMPARE(pixels.pixel(beside) & 0xFFFFFF, 0xFFFFFFu);
    kit.IKFreeMemory(out);
    kit.IKFreeMemory(h);
    QCOMPARE(kit.liveCount(), 0);
}

QTEST_MAIN(tst_ResizePicture)
#include "tst_ResizePicture.moc"

// The resize geometry, without pixels: sizes, crop rectangles and placement.
#include "engine/basPictureResize.h"
#include "testutil/ResizeExamples.h"

#include <QtTest>

using testutil::Fit;
using testutil::Stretch;
using testutil::Trim;

// Qt Test case for computeResizeGeometry alone, with no pixels: each data function fills a table,
// and its slot fetches one row, calls the function and compares the sizes, crop rectangle and
// placement it returns.
class tst_ResizeGeometry : public QObject
{
    Q_OBJECT

private:
    using Mode = testutil::ResizeMode;
    // Declares the eleven columns shared by the geometry and noEnlargeBox tables, in the order
    // addRow streams its values.
    static void addColumns();
    // Adds one named row in column order, storing the mode as an int so the column can be fetched
    // with QFETCH(int, ...).
    static void addRow(const char* name, int sw, int sh, int W, int H, int percent, Mode mode, int scaledW,
        int scaledH, CropRect crop, int x, int y);

private slots:
    void geometry_data();
    void geometry();
    void safeZoneAt100IsOff_data();
    void safeZoneAt100IsOff();
    void failures_data();
    void failures();
    void placedPictureStaysOnCanvasOverManySizes();
    void noEnlargeBox_data();
    void noEnlargeBox();
    void sideModes_data();
    void sideModes();
};

// Lets CropRect travel through QVariant, which QTest::addColumn<CropRect> and QFETCH(CropRect,
// ...) need.
Q_DECLARE_METATYPE(CropRect)

void tst_ResizeGeometry::addColumns()
{
    QTest::addColumn<int>("sw");
    QTest::addColumn<int>("sh");
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::addColumn<int>("percent"); // 0: safe zone off
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("scaledW");
    QTest::addColumn<int>("scaledH");
    // Compared only in trim mode, so rows in other modes can pass any rectangle.
    QTest::addColumn<CropRect>("crop");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
}

void tst_ResizeGeometry::addRow(const char* name, int sw, int sh, int W, int H, int percent, Mode mode,
    int scaledW, int scaledH, CropRect crop, int x, int y)
{
    QTest::newRow(name) << sw << sh << W << H << percent << int(mode) << scaledW << scaledH << crop << x << y;
}

// clang-format off
void tst_ResizeGeometry::geometry_data()
{
    addColumns();
    // Placeholder crop for fit and stretch rows; geometry() never reads it for them.
    const CropRect none;
    for (const testutil::ResizeExample& e : testutil::kWorkedResizeExamples)
        addRow(e.name, e.sw, e.sh, e.W, e.H, e.percent, e.mode, e.scaledW, e.scaledH, e.crop, e.x, e.y);

    // Already the output size: 1:1 at the origin in every mode.
    addRow("1:1 fit", 640, 480, 640, 480, 0, Fit, 640, 480, none, 0, 0);
    // The crop rectangle is inclusive: columns 0..639 are all 640.
    addRow("1:1 trim", 640, 480, 640, 480, 0, Trim, 640, 480, {0, 0, 639, 479}, 0, 0);
    addRow("1:1 stretch", 640, 480, 640, 480, 0, Stretch, 640, 480, none, 0, 0);
    // Odd leftovers: the extra row/column goes to the bottom/right.
    addRow("odd bars right", 1200, 1600, 641, 480, 0, Fit, 360, 480, none, 140, 0);
    // Width decides: 2000*641/3000 is about 427.3, so 427 rows; the 53 spare rows split as 26 on
    // top and 27 below.
    addRow("odd bars bottom", 3000, 2000, 641, 480, 0, Fit, 641, 427, none, 0, 26);
    // The height of 301 makes the width 602; the overhang of 301 loses 150 on the left, and
    // 150..450 keeps 301 columns.
    addRow("odd crop right", 1000, 500, 301, 301, 0, Trim, 602, 301, {150, 0, 450, 300}, 0, 0);
    // Enlarging follows the same rules.
    addRow("enlarge fit", 640, 480, 1600, 1200, 0, Fit, 1600, 1200, none, 0, 0);
    // Covering 1600x1000 needs a width of 1600, which gives a height of 1200; the 200-row overhang
    // is cut 100 from the top, and rows 100..1099 remain.
    addRow("enlarge trim", 640, 480, 1600, 1000, 0, Trim, 1600, 1200, {0, 100, 1599, 1099}, 0, 0);
    // Stretch ignores the 2:3 ratio of the source and fills the whole box.
    addRow("enlarge stretch", 320, 480, 1600, 1200, 0, Stretch, 1600, 1200, none, 0, 0);
    // The safe zone leaves a border even in trim and stretch (64x48 at 90%: 61x46).
    addRow("small safe90 stretch", 160, 100, 64, 48, 90, Stretch, 61, 46, none, 1, 1);
    // sqrt(0.5) of 480 is about 339, and 4:3 gives 452; the bars of 188 and 141 halve to 94 and
    // 70.
    addRow("safe50 fit", 1600, 1200, 640, 480, 50, Fit, 452, 339, none, 94, 70);
    // A sliver keeps one pixel of its narrow side: a line on the background.
    addRow("1x5000 fit", 1, 5000, 640, 480, 0, Fit, 1, 480, none, 319, 0);
    // (480-1)/2 gives 239.
    addRow("5000x1 fit", 5000, 1, 640, 480, 0, Fit, 640, 1, none, 0, 239);
    // (10-1)/2 gives 4.
    addRow("1x1000 fit into 10x10", 1, 1000, 10, 10, 0, Fit, 1, 10, none, 4, 0);
    // sqrt(0.9)*480 is about 455.4, so 455 rows, and (480-455)/2 gives 12.
    addRow("1x5000 safe90 fit", 1, 5000, 640, 480, 90, Fit, 1, 455, none, 319, 12);
}
// clang-format on

void tst_ResizeGeometry::geometry()
{
    QFETCH(int, sw);
    QFETCH(int, sh);
    QFETCH(int, W);
    QFETCH(int, H);
    QFETCH(int, percent);
    QFETCH(int, mode);
    QFETCH(int, scaledW);
    QFETCH(int, scaledH);
    QFETCH(CropRect, crop);
    QFETCH(int, x);
    QFETCH(int, y);

    // Maps the mode to two flags: the ratio is kept in fit and trim, and cropping happens in trim
    // only. The safe-zone flag is on when percent is above 0.
    const ResizeGeometry g
        = computeResizeGeometry(sw, sh, W, H, percent > 0, percent, mode != Stretch, mode == Trim);
    QVERIFY(g.ok);
    QCOMPARE(g.scaledW, scaledW);
    QCOMPARE(g.scaledH, scaledH);
    // The result marks a crop exactly when trimming.
    QCOMPARE(g.crop, mode == Trim);
    if (mode == Trim) {
        QCOMPARE(g.cropRect.left, crop.left);
        QCOMPARE(g.cropRect.top, crop.top);
        QCOMPARE(g.cropRect.right, crop.right);
        QCOMPARE(g.cropRect.bottom, crop.bottom);
    }
    QCOMPARE(g.x, x);
    QCOMPARE(g.y, y);
}

// clang-format off
void tst_ResizeGeometry::safeZoneAt100IsOff_data()
{
    QTest::addColumn<int>("sw");
    QTest::addColumn<int>("sh");
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::newRow("4:3 into 4:3") << 1600 << 1200 << 640 << 480;
    QTest::newRow("3:2 into 3:2 odd") << 3000 << 2000 << 719 << 479;
    QTest::newRow("portrait into 16:9") << 1200 << 1600 << 1920 << 1080;
    QTest::newRow("into 1x1") << 37 << 91 << 1 << 1;
    QTest::newRow("into 5000x7") << 640 << 480 << 5000 << 7;
}
// clang-format on

void tst_ResizeGeometry::safeZoneAt100IsOff()
{
    QFETCH(int, sw);
    QFETCH(int, sh);
    QFETCH(int, W);
    QFETCH(int, H);
    // Runs every source and output size through modes 0 to 2.
    for (int mode = 0; mode < 3; ++mode) {
        const bool keep = mode != Stretch, trim = mode == Trim;
        // A safe zone of 100% must leave the geometry exactly as with the safe zone off, including
        // whether it fails.
        const ResizeGeometry off = computeResizeGeometry(sw, sh, W, H, false, 100, keep, trim);
        const ResizeGeometry at100 = computeResizeGeometry(sw, sh, W, H, true, 100, keep, trim);
        QCOMPARE(at100.ok, off.ok);
        QCOMPARE(at100.scaledW, off.scaledW);
        QCOMPARE(at100.scaledH, off.scaledH);
        QCOMPARE(at100.cropRect.left, off.cropRect.left);
        QCOMPARE(at100.cropRect.top, off.cropRect.top);
        QCOMPARE(at100.x, off.x);
        QCOMPARE(at100.y, off.y);
    }
}

// clang-format off
void tst_ResizeGeometry::failures_data()
{
    QTest::addColumn<int>("sw");
    QTest::addColumn<int>("sh");
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("mode");
    QTest::newRow("zero source width") << 0 << 100 << 640 << 480 << 0 << int(Fit);
    QTest::newRow("zero source height") << 100 << 0 << 640 << 480 << 0 << int(Trim);
    QTest::newRow("negative source") << -5 << 100 << 640 << 480 << 0 << int(Stretch);
    QTest::newRow("zero output width") << 100 << 100 << 0 << 480 << 0 << int(Fit);
    QTest::newRow("zero output height") << 100 << 100 << 640 << 0 << 0 << int(Stretch);
    QTest::newRow("negative output") << 100 << 100 << -640 << -480 << 0 << int(Trim);
    // 46341 squared is 2147488281, just above the 32-bit signed maximum of 2147483647. 46340
    // squared would still fit.
    QTest::newRow("output area overflows") << 100 << 100 << 46341 << 46341 << 0 << int(Fit);
    // 65536 squared is 2^32; the 90% safe zone does not keep the output canvas from overflowing.
    QTest::newRow("output area overflows, safe") << 100 << 100 << 65536 << 65536 << 90 << int(Trim);
    // Trim scales the long side of a sliver beyond any 32-bit picture.
    QTest::newRow("trim area overflows") << 1 << 100000 << 5000 << 5000 << 0 << int(Trim);
    QTest::newRow("safe zone percent zero") << 100 << 100 << 640 << 480 << -1 << int(Fit);
}
// clang-format on

void tst_ResizeGeometry::failures()
{
    QFETCH(int, sw);
    QFETCH(int, sh);
    QFETCH(int, W);
    QFETCH(int, H);
    QFETCH(int, percent);
    QFETCH(int, mode);
    // percent -1 stands for "safe zone on at 0 %".
    const bool safe = percent != 0;
    const ResizeGeometry g
        = computeResizeGeometry(sw, sh, W, H, safe, percent < 0 ? 0 : percent, mode != Stretch, mode == Trim);
    QVERIFY(!g.ok);
}

// Sweeps 10 sources, 8 outputs, 5 percents and 3 modes, checking the placement rules on every
// geometry that succeeds.
void tst_ResizeGeometry::placedPictureStaysOnCanvasOverManySizes()
{
    const int sources[][2] = { { 1, 1 }, { 3, 2 }, { 640, 480 }, { 480, 640 }, { 1000, 999 }, { 4000, 3000 },
        { 6000, 4000 }, { 4000, 6000 }, { 5000, 1 }, { 7, 5000 } };
    const int outputs[][2] = { { 1, 1 }, { 2, 3 }, { 640, 480 }, { 720, 480 }, { 1920, 1080 }, { 1080, 1920 },
        { 5000, 5000 }, { 99, 101 } };
    const int percents[] = { 0, 50, 77, 90, 100 };
    for (const auto& s : sources)
        for (const auto& o : outputs)
            for (int p : percents)
                for (int mode = 0; mode < 3; ++mode) {
                    const ResizeGeometry g = computeResizeGeometry(
                        s[0], s[1], o[0], o[1], p > 0, p, mode != Stretch, mode == Trim);
                    if (!g.ok)
                        continue; // e.g. a sliver fitted to nothing
                    // Labels each combination so a failing QVERIFY2 names the sizes, percent and
                    // mode.
                    const QByteArray where = QStringLiteral("%1x%2 -> %3x%4 %5% mode %6")
                                                 .arg(s[0])
                                                 .arg(s[1])
                                                 .arg(o[0])
                                                 .arg(o[1])
                                                 .arg(p)
                                                 .arg(mode)
                                                 .toUtf8();
                    // Trimmed pictures are placed by their inclusive crop size; the others are
                    // placed by their scaled size.
                    const int placedW = g.crop ? g.cropRect.right - g.cropRect.left + 1 : g.scaledW;
                    const int placedH = g.crop ? g.cropRect.bottom - g.cropRect.top + 1 : g.scaledH;
                    QVERIFY2(g.x >= 0 && g.y >= 0, where);
                    // The placed picture must lie wholly inside the output canvas.
                    QVERIFY2(g.x + placedW <= o[0] && g.y + placedH <= o[1], where);
                    if (mode != Fit) {
                        // Trim and stretch fill the target rectangle exactly.
                        QCOMPARE(placedW, g.targetW);
                        QCOMPARE(placedH, g.targetH);
                    }
                    if (g.crop) {
                        // The crop must also stay inside the scaled picture it is cut from.
                        QVERIFY2(g.cropRect.right < g.scaledW && g.cropRect.bottom < g.scaledH, where);
                    }
                }
}

// Runs the slots without creating an application object, which pure geometry does not need. The
// moc include after it is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_APPLESS_MAIN(tst_ResizeGeometry)
#include "tst_ResizeGeometry.moc"

// clang-format off
void tst_ResizeGeometry::noEnlargeBox_data()
{
    addColumns();
    const CropRect none;
    // A photo larger than the box is scaled exactly as without the option.
    addRow("larger fit unchanged", 1600, 1200, 640, 480, 0, Fit, 640, 480, none, 0, 0);
    // Height 480 gives width 720; the 80-column overhang is cut 40 from each side, so columns
    // 40..679 remain.
    addRow("larger trim unchanged", 3000, 2000, 640, 480, 0, Trim, 720, 480, {40, 0, 679, 479}, 0, 0);
    // Smaller: unscaled in the middle of the W x H canvas.
    addRow("smaller fit", 320, 240, 640, 480, 0, Fit, 320, 240, none, 160, 120);
    addRow("smaller stretch", 320, 480, 640, 480, 0, Stretch, 320, 480, none, 160, 0);
    // Centred on the whole canvas: (640-160)/2 is 240 and (480-100)/2 is 190.
    addRow("smaller safe90 fit", 160, 100, 640, 480, 90, Fit, 160, 100, none, 240, 190);
    // Trim cuts only where the unscaled photo overhangs the target.
    addRow("smaller trim", 320, 240, 640, 400, 0, Trim, 320, 240, {0, 0, 319, 239}, 160, 80);
    // Only the width overhangs, by 160, so 80 columns are cut from each side; the 300 rows are
    // centred at (480-300)/2 = 90.
    addRow("wide trim", 800, 300, 640, 480, 0, Trim, 800, 300, {80, 0, 719, 299}, 0, 90);
}
// clang-format on

void tst_ResizeGeometry::noEnlargeBox()
{
    QFETCH(int, sw);
    QFETCH(int, sh);
    QFETCH(int, W);
    QFETCH(int, H);
    QFETCH(int, percent);
    QFETCH(int, mode);
    QFETCH(int, scaledW);
    QFETCH(int, scaledH);
    QFETCH(CropRect, crop);
    QFETCH(int, x);
    QFETCH(int, y);

    const ResizeGeometry g
        = computeResizeGeometry(sw, sh, W, H, percent > 0, percent, mode != Stretch, mode == Trim, true);
    QVERIFY(g.ok);
    QCOMPARE(g.scaledW, scaledW);
    QCOMPARE(g.scaledH, scaledH);
    if (mode == Trim) {
        QCOMPARE(g.cropRect.left, crop.left);
        QCOMPARE(g.cropRect.top, crop.top);
        QCOMPARE(g.cropRect.right, crop.right);
        QCOMPARE(g.cropRect.bottom, crop.bottom);
    }
    QCOMPARE(g.x, x);
    QCOMPARE(g.y, y);
}

// clang-format off
void tst_ResizeGeometry::sideModes_data()
{
    QTest::addColumn<int>("sw");
    QTest::addColumn<int>("sh");
    QTest::addColumn<int>("mode"); // SizeMode
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("noEnlarge");
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    const int L = int(SizeMode::LongSide), S = int(SizeMode::ShortSide);
    // Each photo keeps its orientation: the named side is exact, the other follows the ratio.
    QTest::newRow("long, landscape")   << 4000 << 3000 << L << 1600 << false << 1600 << 1200;
    QTest::newRow("long, portrait")    << 3000 << 4000 << L << 1600 << false << 1200 << 1600;
    QTest::newRow("short, landscape")  << 4000 << 3000 << S << 1080 << false << 1440 << 1080;
    QTest::newRow("short, portrait")   << 3000 << 4000 << S << 1080 << false << 1080 << 1440;
    // 4000*1000/6000 is about 666.7, which rounds to 667.
    QTest::newRow("long, 3:2 rounds")  << 6000 << 4000 << L << 1000 << false << 1000 << 667;
    QTest::newRow("short, 2:3")        << 4000 << 6000 << S << 1000 << false << 1000 << 1500;
    QTest::newRow("long, square")      << 1000 << 1000 << L <<  500 << false <<  500 <<  500;
    // 2000*... gives 1001*1.5 = 1501.5, which becomes 1502.
    QTest::newRow("short halves even") << 3000 << 2000 << S << 1001 << false << 1502 << 1001;
    // 1000*10/4000 is 2.5, which becomes 2.
    QTest::newRow("long halves even")  << 4000 << 1000 << L <<   10 << false <<   10 <<    2;
    // 0.02 of a row is raised to 1 so the photo stays visible.
    QTest::newRow("sliver keeps 1 px") << 5000 <<    1 << L <<  100 << false <<  100 <<    1;
    // Enlarging is allowed unless forbidden; forbidden, a smaller photo keeps its own size.
    QTest::newRow("long, enlarged")    <<  800 <<  600 << L << 1600 << false << 1600 << 1200;
    QTest::newRow("long, not enlarged")<<  800 <<  600 << L << 1600 << true  <<  800 <<  600;
    QTest::newRow("short, not enlarged")<< 600 <<  800 << S << 1080 << true  <<  600 <<  800;
    // No-enlarge forbids only growth: 600 shrinks to 480, and 800 follows at 640.
    QTest::newRow("short, still shrunk")<< 800 <<  600 << S <<  480 << true  <<  640 <<  480;
    QTest::newRow("long, exactly side")<< 1600 << 1200 << L << 1600 << true  << 1600 << 1200;
}
// clang-format on

void tst_ResizeGeometry::sideModes()
{
    QFETCH(int, sw);
    QFETCH(int, sh);
    QFETCH(int, mode);
    QFETCH(int, side);
    QFETCH(bool, noEnlarge);
    QFETCH(int, W);
    QFETCH(int, H);
    ResizeSettings s;
    s.W = 640; // the box is not used by the side modes
    s.H = 480;
    s.sizeMode = SizeMode(mode);
    s.side = side;
    s.noEnlarge = noEnlarge;
    // Turns the side setting into a box W x H fitted to this photo's own size and orientation.
    const ResizeSettings r = resizeSettingsForPhoto(s, sw, sh);
    QCOMPARE(r.W, W);
    QCOMPARE(r.H, H);
    // The photo fills its box exactly: no bar from rounding.
    const ResizeGeometry g = computeResizeGeometry(sw, sh, r.W, r.H, false, 100, r.keep, r.trim, r.noEnlarge);
    QVERIFY(g.ok);
    QCOMPARE(g.scaledW, W);
    QCOMPARE(g.scaledH, H);
    QCOMPARE(g.x, 0);
    QCOMPARE(g.y, 0);
}

// The reducer that finishes every smooth reduction: known signals and a double-precision
// Lanczos-3 made from the definition.
#include "engine/kit/ImageKit.h"
#include "engine/kit/LanczosReducer.h"
#include "testutil/LanczosReference.h"

#include <QtTest>

namespace
{

QImage noise(QSize size, quint32 seed)
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            img.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    return img;
}

int maxChannelDiff(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({ worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)) });
        }
    return worst;
}

// Fed a row at a time, as a decoder does.
QImage reduceByRows(const QImage& src, QSize to)
{
    LanczosReducer r(src.width(), src.height(), to.width(), to.height());
    if (!r.isValid())
        return QImage();
    while (r.rowsWanted() > 0)
        r.addRow(src.constScanLine(src.height() - r.rowsWanted()));
    return r.result();
}

// Where along a row the levels first reach `level` (interpolated), from the left.
double crossing(const QImage& img, int y, double level)
{
    for (int x = 1; x < img.width(); ++x) {
        const double a = qGreen(img.pixel(x - 1, y)), b = qGreen(img.pixel(x, y));
        if (a < level && b >= level)
            return x - 1 + (level - a) / (b - a);
    }
    return -1;
}

} // namespace

class tst_LanczosReducer : public QObject
{
    Q_OBJECT

private slots:
    void constantStaysConstant();
    void sizes_data();
    void sizes();
    void stepStaysMonotone();
    void edgeWidthAsTheReference();
    void fourthChannelKeptWhenAsked();
    void kitResizeUsesIt();
};

void tst_LanczosReducer::sizes_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::newRow("2x") << QSize(64, 48) << QSize(32, 24);
    QTest::newRow("odd 3x") << QSize(99, 63) << QSize(33, 21);
    QTest::newRow("odd 7x") << QSize(77, 49) << QSize(11, 7);
    QTest::newRow("what DCT scaling leaves") << QSize(300, 200) << QSize(192, 128);
    QTest::newRow("just below the size") << QSize(20, 20) << QSize(19, 19);
    QTest::newRow("8x") << QSize(256, 64) << QSize(32, 8);
    QTest::newRow("one axis only") << QSize(30, 40) << QSize(30, 13);
    QTest::newRow("1xN") << QSize(1, 100) << QSize(1, 7);
    QTest::newRow("Nx1") << QSize(100, 1) << QSize(9, 1);
    QTest::newRow("to one pixel") << QSize(50, 30) << QSize(1, 1);
    QTest::newRow("same size") << QSize(9, 5) << QSize(9, 5);
}

void tst_LanczosReducer::constantStaysConstant()
{
    // Every weight row sums to exactly one in fixed point, so no level drifts, borders included.
    for (const QSize from : { QSize(64, 48), QSize(99, 63), QSize(1, 100), QSize(100, 1), QSize(37, 29) })
        for (const QSize to : { QSize(1, 1), QSize(from.width() / 3 + 1, from.height() / 3 + 1),
                 QSize(from.width(), (from.height() + 1) / 2) })
            for (const QRgb level : { qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(1, 128, 254) }) {
                QImage src(from, QImage::Format_RGB32);
                src.fill(level);
                const QImage out = reduceByRows(src, to);
                QCOMPARE(out.size(), to);
                for (int y = 0; y < to.height(); ++y)
                    for (int x = 0; x < to.width(); ++x)
                        QCOMPARE(out.pixel(x, y), 0xFF000000u | level);
            }
}

void tst_LanczosReducer::sizes()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    const QImage src = noise(from, 12345);
    const QImage out = reduceByRows(src, to);
    QCOMPARE(out.size(), to);
    QCOMPARE(out.format(), QImage::Format_RGB32);
    // Fixed-point weights and a rounded middle step cost at most one level.
    QVERIFY(maxChannelDiff(out, lanczosref::reduce(src, to.width(), to.height())) <= 1);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            QCOMPARE(qAlpha(out.pixel(x, y)), 255);
    // The whole-picture form gives the same pixels.
    QCOMPARE(lanczosScaleDown(src, to.width(), to.height()), out);
}

void tst_LanczosReducer::stepStaysMonotone()
{
    // Black to white at every phase against the output grid. The lobes' overshoot past either
    // level is clamped to the range, so the edge itself rises without a dip; what is left of the
    // filter's ripple is the small second lobe, a few levels away from the edge.
    for (int edge = 40; edge < 48; ++edge) {
        QImage src(97, 3, QImage::Format_RGB32);
        for (int x = 0; x < src.width(); ++x)
            for (int y = 0; y < 3; ++y)
                src.setPixel(x, y, x < edge ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        for (const int w : { 48, 31, 13 }) {
            const QImage out = reduceByRows(src, QSize(w, 1));
            const QString where = QStringLiteral("edge %1 width %2").arg(edge).arg(w);
            for (int x = 1; x < w; ++x) {
                const int a = qGreen(out.pixel(x - 1, 0)), b = qGreen(out.pixel(x, 0));
                // Into, through and out of the rise (any level off the ends): up only.
                const bool rising = (a > 4 && a < 251) || (b > 4 && b < 251);
                QVERIFY2(b - a >= (rising ? 0 : -4), qPrintable(where + QStringLiteral(" x %1").arg(x)));
            }
            QCOMPARE(qGreen(out.pixel(0, 0)), 0);
            QCOMPARE(qGreen(out.pixel(w - 1, 0)), 255);
        }
    }
}

void tst_LanczosReducer::edgeWidthAsTheReference()
{
    // A soft edge (a 6-pixel ramp between 40 and 215) reduced 3x: its 10-90 % width within a
    // tenth of an output pixel of the reference's; an area average widens it.
    QImage src(300, 4, QImage::Format_RGB32);
    for (int x = 0; x < src.width(); ++x) {
        const int v = x < 147 ? 40 : x >= 153 ? 215 : 40 + (x - 147) * 175 / 6;
        for (int y = 0; y < 4; ++y)
            src.setPixel(x, y, qRgb(v, v, v));
    }
    const QImage out = reduceByRows(src, QSize(100, 2));
    const QImage ref = lanczosref::reduce(src, 100, 2);
    auto width = [](const QImage& img) {
        return crossing(img, 1, 40 + 0.9 * 175) - crossing(img, 1, 40 + 0.1 * 175);
    };
    QVERIFY(width(ref) > 0);
    QVERIFY2(std::abs(width(out) - width(ref)) < 0.1,
        qPrintable(QStringLiteral("%1 against %2").arg(width(out)).arg(width(ref))));
}

void tst_LanczosReducer::fourthChannelKeptWhenAsked()
{
    // A CMYK source's K rides in the fourth byte and is filtered like the others.
    QImage src(40, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(src.scanLine(y)), 40, 0x80102030u);
    LanczosReducer cmyk(40, 40, 13, 7, true), rgb(40, 40, 13, 7);
    for (int y = 0; y < 40; ++y) {
        cmyk.addRow(src.constScanLine(y));
        rgb.addRow(src.constScanLine(y));
    }
    auto raw = [](const QImage& img) { return reinterpret_cast<const QRgb*>(img.constScanLine(3))[5]; };
    QCOMPARE(raw(cmyk.result()), 0x80102030u);
    QCOMPARE(raw(rgb.result()), 0xFF102030u);
}

void tst_LanczosReducer::kitResizeUsesIt()
{
    // The smooth reduction of the kit is this filter, not an average: detail survives.
    const QImage src = noise(QSize(90, 60), 777);
    ImageKit kit;
    ImageHandle h = kit.adopt(src);
    ImageHandle r = kit.IKResize(h, 36, 24, true);
    QVERIFY(maxChannelDiff(kit.toQImage(r), lanczosref::reduce(src, 36, 24)) <= 1);
    FreeImage(kit, r);
    FreeImage(kit, h);
}

QTEST_GUILESS_MAIN(tst_LanczosReducer)
#include "tst_LanczosReducer.moc"

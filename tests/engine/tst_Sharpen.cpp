// SharpenPicture: the sharpened picture replaces the input, and a failed sharpening keeps it.
#include "engine/basEffectIKSharp.h"
#include "testutil/ImageTestUtil.h"

#include <QtTest>

class tst_Sharpen : public QObject
{
    Q_OBJECT

private slots:
    void sharpensAndReleasesInput();
    void levelZeroStillReturnsAPicture();
    void failedSharpenKeepsPicture_data();
    void failedSharpenKeepsPicture();
    void noImage();
};

namespace
{

// A soft vertical edge: dark left, light right, a ramp between.
QImage softEdge()
{
    QImage image(40, 10, QImage::Format_RGB888);
    for (int x = 0; x < 40; ++x) {
        const int v = qBound(60, 60 + (x - 16) * 15, 180);
        for (int y = 0; y < 10; ++y)
            image.setPixelColor(x, y, QColor(v, v, v));
    }
    return image;
}

} // namespace

void tst_Sharpen::sharpensAndReleasesInput()
{
    ImageKit kit;
    const QImage soft = softEdge();
    const ImageHandle input = kit.adopt(soft);
    const ImageHandle out = SharpenPicture(kit, input, 50);
    QVERIFY(out);
    QVERIFY(out != input);
    QCOMPARE(kit.liveCount(), 1); // the input was released
    QVERIFY(kit.toQImage(input).isNull());
    // Contrast grows across the edge: the dark foot gets darker, the light shoulder lighter.
    const QImage sharp = kit.toQImage(out);
    QVERIFY2(sharp.pixelColor(16, 5).red() < soft.pixelColor(16, 5).red(),
        qPrintable(testutil::describePixel(sharp, 16, 5)));
    QVERIFY2(sharp.pixelColor(24, 5).red() > soft.pixelColor(24, 5).red(),
        qPrintable(testutil::describePixel(sharp, 24, 5)));
    ImageHandle h = out;
    FreeImage(kit, h);
    QCOMPARE(kit.liveCount(), 0);
}

void tst_Sharpen::levelZeroStillReturnsAPicture()
{
    ImageKit kit;
    const ImageHandle out = SharpenPicture(kit, kit.adopt(softEdge()), 0);
    QVERIFY(out);
    QCOMPARE(kit.liveCount(), 1);
    QCOMPARE(kit.toQImage(out).size(), QSize(40, 10));
}

// clang-format off
void tst_Sharpen::failedSharpenKeepsPicture_data()
{
    QTest::addColumn<int>("level");
    QTest::newRow("above a byte") << 256;
    QTest::newRow("negative") << -1;
}
// clang-format on

void tst_Sharpen::failedSharpenKeepsPicture()
{
    QFETCH(int, level);
    ImageKit kit;
    const ImageHandle input = kit.adopt(softEdge());
    QCOMPARE(SharpenPicture(kit, input, level), input);
    QCOMPARE(kit.liveCount(), 1);
    QVERIFY(kit.toQImage(input).convertToFormat(QImage::Format_RGB888) == softEdge());
}

void tst_Sharpen::noImage()
{
    ImageKit kit;
    QCOMPARE(SharpenPicture(kit, 0, 10), 0u);
    QCOMPARE(kit.liveCount(), 0);
}

QTEST_MAIN(tst_Sharpen)
#include "tst_Sharpen.moc"

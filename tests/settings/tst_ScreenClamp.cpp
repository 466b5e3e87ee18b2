// Where a restored window goes when its stored position is off the screens it now has.
#include "settings/ScreenClamp.h"

#include <QtTest>

// Each row gives the screens' available areas, a window frame and the top-left point the frame
// should be moved to.
class tst_ScreenClamp : public QObject
{
    Q_OBJECT
private slots:
    void keepOnScreens_data();
    void keepOnScreens();
};

void tst_ScreenClamp::keepOnScreens_data()
{
    QTest::addColumn<QList<QRect>>("screens"); // available areas
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QPoint>("expected");
    const QList<QRect> one { QRect(0, 0, 1920, 1080) };
    // A 1920 x 1080 screen with a 1280 x 1024 one at its right, tops aligned.
    const QList<QRect> two { QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024) };
    // A panel takes the top 32 pixels.
    const QList<QRect> panel { QRect(0, 32, 1920, 1048) };

    QTest::newRow("inside stays") << one << QRect(100, 50, 800, 600) << QPoint(100, 50);
    QTest::newRow("touching the corner stays") << one << QRect(1120, 480, 800, 600) << QPoint(1120, 480);
    // The frame is pulled back until its far edges meet the screen's: 1920 - 800 = 1120 and 1080 -
    // 600 = 480; each axis is clamped on its own, as the next two rows show.
    QTest::newRow("far right and below (a lost monitor)")
        << one << QRect(6000, 4000, 800, 600) << QPoint(1120, 480);
    QTest::newRow("far right only") << one << QRect(30000, 100, 800, 600) << QPoint(1120, 100);
    QTest::newRow("far below only") << one << QRect(100, 30000, 800, 600) << QPoint(100, 480);
    QTest::newRow("far left and above") << one << QRect(-5000, -5000, 800, 600) << QPoint(0, 0);
    QTest::newRow("partly off right") << one << QRect(1500, 100, 800, 600) << QPoint(1120, 100);
    QTest::newRow("partly off bottom") << one << QRect(100, 900, 800, 600) << QPoint(100, 480);
    QTest::newRow("partly off left") << one << QRect(-300, 100, 800, 600) << QPoint(0, 100);
    QTest::newRow("title bar above the top") << one << QRect(100, -10, 800, 600) << QPoint(100, 0);
    // A frame larger than the screen is placed at the screen's top-left, so its corner stays on
    // the screen.
    QTest::newRow("larger than the screen keeps its corner on it")
        << one << QRect(500, 300, 2500, 1500) << QPoint(0, 0);
    // The panel's 32 pixels are outside the available area, so the top edge moves down to y = 32.
    QTest::newRow("under a panel") << panel << QRect(100, 0, 800, 600) << QPoint(100, 32);
    QTest::newRow("second screen, inside") << two << QRect(2000, 100, 800, 600) << QPoint(2000, 100);
    // A frame spanning both screens is kept while it lies within their areas: x from 1500 to 2300,
    // y from 100 to 700.
    QTest::newRow("across both screens stays") << two << QRect(1500, 100, 800, 600) << QPoint(1500, 100);
    // The frame's bottom, 1200, is below both screens; it ends up wholly on the second screen, at
    // its left edge 1920 and at 1024 - 600 = 424.
    QTest::newRow("across, but below the smaller screen")
        << two << QRect(1800, 600, 800, 600) << QPoint(1920, 424);
    // x becomes 1920 + 1280 - 800 = 2400, the second screen's right edge less the frame width.
    QTest::newRow("beyond the second screen goes to it")
        << two << QRect(9000, 200, 800, 600) << QPoint(2400, 200);
    QTest::newRow("below the second screen goes to it")
        << two << QRect(2500, 3000, 800, 600) << QPoint(2400, 424);
    // With no screens to clamp to, the stored point is returned as is.
    QTest::newRow("no screens: unchanged")
        << QList<QRect>() << QRect(9000, 9000, 800, 600) << QPoint(9000, 9000);
}

void tst_ScreenClamp::keepOnScreens()
{
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, frame);
    QFETCH(QPoint, expected);
    QCOMPARE(ScreenClamp::keepOnScreens(frame, screens), expected);
}

QTEST_GUILESS_MAIN(tst_ScreenClamp)
#include "tst_ScreenClamp.moc"

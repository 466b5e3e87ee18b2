// Where the preview goes beside the main window, on screens of the sizes people have: never
// over the main window where both fit, on the screen always.
#include "ui/preview/PreviewPlacement.h"

#include <QtTest>

namespace
{
// The frames a default start gives: the main window at its least size with openbox's
// decorations, the preview at the size it asks for and the least that shows both pictures.
constexpr QSize kMain(882, 505);
constexpr QSize kWanted(862, 485);
constexpr QSize kLeast(392, 260);

QRect centred(const QRect& screen, QSize frame)
{
    return QRect(screen.topLeft()
            + QPoint((screen.width() - frame.width()) / 2, (screen.height() - frame.height()) / 2),
        frame);
}
} // namespace

class tst_PreviewPlacement : public QObject
{
    Q_OBJECT
private slots:
    void neverCoversWhereBothFit_data();
    void neverCoversWhereBothFit();
    void mainWindowStaysWhenThatCostsLittle();
    void tooSmallForBothStaysOnScreen();
};

void tst_PreviewPlacement::neverCoversWhereBothFit_data()
{
    QTest::addColumn<QRect>("screen"); // available area
    QTest::addColumn<QRect>("main"); // the main window's frame before
    QTest::addColumn<bool>("mainMoves");
    const QRect xga(0, 0, 1024, 768), wxga(0, 0, 1366, 768), fullHd(0, 0, 1920, 1080);
    QTest::newRow("1024x768, centred") << xga << centred(xga, kMain) << true;
    QTest::newRow("1366x768, centred") << wxga << centred(wxga, kMain) << true;
    QTest::newRow("1920x1080, centred") << fullHd << centred(fullHd, kMain) << true;
    QTest::newRow("1920x1080, at the left edge") << fullHd << QRect(QPoint(0, 100), kMain) << false;
    QTest::newRow("1920x1080, at the right edge") << fullHd << QRect(QPoint(1038, 100), kMain) << false;
    QTest::newRow("second screen right of the first")
        << QRect(1920, 0, 1366, 740) << centred(QRect(1920, 0, 1366, 740), kMain) << true;
    QTest::newRow("second screen, at its left edge")
        << QRect(1920, 0, 1366, 740) << QRect(QPoint(1920, 0), kMain) << false;
    QTest::newRow("a panel at the top") << QRect(0, 30, 1366, 738) << QRect(QPoint(0, 30), kMain) << false;
}

void tst_PreviewPlacement::neverCoversWhereBothFit()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, main);
    QFETCH(bool, mainMoves);
    const PreviewPlacement::Plan p = PreviewPlacement::plan(screen, main, kWanted, kLeast);
    const QRect movedMain(p.mainTopLeft, main.size());
    QVERIFY(!p.covers);
    QVERIFY2(!p.preview.intersects(movedMain),
        qPrintable(QStringLiteral("preview %1,%2 %3x%4, main at %5,%6")
                       .arg(p.preview.x())
                       .arg(p.preview.y())
                       .arg(p.preview.width())
                       .arg(p.preview.height())
                       .arg(p.mainTopLeft.x())
                       .arg(p.mainTopLeft.y())));
    QVERIFY(screen.contains(p.preview));
    QVERIFY(screen.contains(movedMain));
    QVERIFY(p.preview.width() >= kLeast.width() && p.preview.height() >= kLeast.height());
    QVERIFY(p.preview.width() <= kWanted.width() && p.preview.height() <= kWanted.height());
    QCOMPARE(p.mainTopLeft != main.topLeft(), mainMoves);
}

void tst_PreviewPlacement::mainWindowStaysWhenThatCostsLittle()
{
    // Room for the whole preview on the right: nothing moves and the preview gets what it asks.
    const QRect screen(0, 0, 2560, 1440);
    const QRect main(QPoint(200, 300), kMain);
    const PreviewPlacement::Plan p = PreviewPlacement::plan(screen, main, kWanted, kLeast);
    QCOMPARE(p.mainTopLeft, main.topLeft());
    QCOMPARE(p.preview, QRect(QPoint(main.right() + 1, main.top()), kWanted));
}

void tst_PreviewPlacement::tooSmallForBothStaysOnScreen()
{
    // A 1920x1080 screen at scale 2, minus a panel: 960 x 515 logical pixels.
    const QRect screen(0, 0, 960, 515);
    const QRect main(QPoint(39, 5), kMain);
    const PreviewPlacement::Plan p = PreviewPlacement::plan(screen, main, kWanted, kLeast);
    QVERIFY(p.covers);
    QCOMPARE(p.mainTopLeft, main.topLeft());
    QVERIFY2(screen.contains(p.preview),
        qPrintable(QStringLiteral("%1,%2 %3x%4")
                       .arg(p.preview.x())
                       .arg(p.preview.y())
                       .arg(p.preview.width())
                       .arg(p.preview.height())));
}

QTEST_MAIN(tst_PreviewPlacement)
#include "tst_PreviewPlacement.moc"

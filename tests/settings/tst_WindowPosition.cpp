// The window position file: the centring rule as a table, and store/restore on a sandboxed
// program folder.
#include "platform/ProgramFolder.h"
#include "settings/WindowPosition.h"
#include "testutil/FileBytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using testutil::readBytes;
using testutil::writeBytes;

// m_dir lives for the whole class; init clears the ini file and points the program folder and base
// name back at it before each test.
class tst_WindowPosition : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();
    void centredTwips_data();
    void centredTwips();
    void restoredPosition_data();
    void restoredPosition();
    void filePathFollowsExecutableName();
    void noFileCentresAndStoreCreatesIt();
    void storeWritesOnlyItsOwnSection();
    void storeIntoUnwritableFolderReportsFalse();

private:
    QTemporaryDir m_dir;
};

void tst_WindowPosition::init()
{
    // Removing the file lets each test start as on a first run; some tests change the folder or
    // base name, which the next two calls reset.
    QFile::remove(m_dir.filePath("Mivora.ini"));
    setProgramFolder(m_dir.path());
    setProgramBaseName(QStringLiteral("Mivora"));
}

void tst_WindowPosition::cleanupTestCase()
{
    // Program folder and base name are process-wide settings; clearing them keeps them from
    // pointing at m_dir after it is deleted.
    setProgramFolder(QString());
    setProgramBaseName(QString());
}

void tst_WindowPosition::centredTwips_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("window");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("expected");
    // At 96 dpi a pixel is 1440 / 96 = 15 twips: (1920 - 800) x 15 = 16800, halved to 8400.
    QTest::newRow("centred at 96 dpi") << 0 << 1920 << 800 << 96.0 << 8400;
    QTest::newRow("odd twips truncate") << 0 << 801 << 800 << 96.0 << 7; // 15 / 2
    // Any positive stored value is returned as is, even one far off the screen.
    QTest::newRow("stored 1 used") << 1 << 1920 << 800 << 96.0 << 1;
    QTest::newRow("stored value used off screen") << 99999 << 1920 << 800 << 96.0 << 99999;
    // Zero and negative stored values both centre.
    QTest::newRow("negative stored centres") << -300 << 1920 << 800 << 96.0 << 8400;
    // When the window is as wide as or wider than the screen, centring gives 0 rather than a
    // negative offset.
    QTest::newRow("window larger than screen") << 0 << 800 << 1024 << 96.0 << 0;
    QTest::newRow("same size") << 0 << 800 << 800 << 96.0 << 0;
    QTest::newRow("120 dpi") << 0 << 1920 << 800 << 120.0 << 6720; // 12 twips a pixel
    // 2.5 twips a pixel: 2.5 -> 2, 7.5 -> 8, 12.5 -> 12 (halves to even), then halved.
    QTest::newRow("half to even down") << 0 << 1 << 0 << 576.0 << 1;
    QTest::newRow("half to even up") << 0 << 3 << 0 << 576.0 << 4;
    QTest::newRow("half to even 12.5") << 0 << 5 << 0 << 576.0 << 6;
}

void tst_WindowPosition::centredTwips()
{
    QFETCH(int, stored);
    QFETCH(int, screen);
    QFETCH(int, window);
    QFETCH(double, dpi);
    QFETCH(int, expected);
    QCOMPARE(WindowPosition::centredTwips(stored, screen, window, dpi), expected);
}

void tst_WindowPosition::restoredPosition_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QPoint>("expected");
    const QSize fullHd(1920, 1080);
    // Points are (left, top) in pixels: (1920 - 800) / 2 = 560 and (1080 - 600) / 2 = 240.
    QTest::newRow("both centred") << 0 << 0 << fullHd << QSize(800, 600) << 96.0 << QPoint(560, 240);
    // A stored left of 2475 twips is 2475 / 15 = 165 pixels.
    QTest::newRow("top 0 centres, left kept")
        << 0 << 2475 << fullHd << QSize(800, 600) << 96.0 << QPoint(165, 240);
    // One twip is under a pixel and comes back as 0.
    QTest::newRow("top 1 used") << 1 << 2475 << fullHd << QSize(800, 600) << 96.0 << QPoint(165, 0);
    QTest::newRow("stored both") << 1230 << 2475 << fullHd << QSize(800, 600) << 96.0 << QPoint(165, 82);
    QTest::newRow("larger than screen")
        << 0 << 0 << QSize(640, 480) << QSize(1000, 500) << 96.0 << QPoint(0, 0);
    // Centring in twips and converting back gives the same pixels here as at 96 dpi.
    QTest::newRow("120 dpi centred") << 0 << 0 << fullHd << QSize(800, 600) << 120.0 << QPoint(560, 240);
    // At 12 twips a pixel, 1200 and 2400 twips are 100 and 200 pixels.
    QTest::newRow("120 dpi stored") << 1200 << 2400 << fullHd << QSize(800, 600) << 120.0 << QPoint(200, 100);
}

void tst_WindowPosition::restoredPosition()
{
    QFETCH(int, top);
    QFETCH(int, left);
    QFETCH(QSize, screen);
    QFETCH(QSize, window);
    QFETCH(double, dpi);
    QFETCH(QPoint, expected);
    QCOMPARE(WindowPosition::restoredPosition(top, left, screen, window, dpi), expected);
}

void tst_WindowPosition::filePathFollowsExecutableName()
{
    // The file is the program folder plus the base name with .ini, keeping the base name's case.
    QCOMPARE(WindowPosition::filePath(), m_dir.path() + QStringLiteral("/Mivora.ini"));
    setProgramBaseName(QStringLiteral("mivora"));
    QCOMPARE(WindowPosition::filePath(), m_dir.path() + QStringLiteral("/mivora.ini"));
}

void tst_WindowPosition::noFileCentresAndStoreCreatesIt()
{
    const QString file = WindowPosition::filePath();
    // Without a file, restore centres and does not create the file.
    QCOMPARE(WindowPosition::restore("Main", QSize(1920, 1080), QSize(800, 600), 96.0), QPoint(560, 240));
    QVERIFY(!QFile::exists(file));
    QVERIFY(WindowPosition::store("Main", QPoint(165, 82), 96.0));
    // Pixels are stored as twips, Top before Left, with CRLF line ends: 82 x 15 = 1230 and 165 x
    // 15 = 2475.
    QCOMPARE(readBytes(file), QByteArray("[Main]\r\nTop=1230\r\nLeft=2475\r\n"));
    // The section is found though asked for as "main", so section names match regardless of case.
    QCOMPARE(WindowPosition::restore("main", QSize(1920, 1080), QSize(800, 600), 96.0), QPoint(165, 82));
    // A window left at the screen's edge comes back there: 0 would read as "centre", so the
    // edge is stored as 1 twip, on either axis.
    QVERIFY(WindowPosition::store("Main", QPoint(0, 0), 96.0));
    QCOMPARE(readBytes(file), QByteArray("[Main]\r\nTop=1\r\nLeft=1\r\n"));
    QCOMPARE(WindowPosition::restore("Main", QSize(1920, 1080), QSize(800, 600), 96.0), QPoint(0, 0));
    QVERIFY(WindowPosition::store("Main", QPoint(0, 82), 96.0));
    QCOMPARE(WindowPosition::restore("Main", QSize(1920, 1080), QSize(800, 600), 96.0), QPoint(0, 82));
    // A 0 in the file (written by hand, or by an older copy) still centres, as the rule says.
    QVERIFY(writeBytes(file, "[Main]\r\nTop=0\r\nLeft=0\r\n"));
    QCOMPARE(WindowPosition::restore("Main", QSize(1920, 1080), QSize(800, 600), 96.0), QPoint(560, 240));
}

void tst_WindowPosition::storeWritesOnlyItsOwnSection()
{
    const QString file = WindowPosition::filePath();
    const QByteArray before = "[Main]\r\nTop=1230\r\nLeft=2475\r\n[Progress]\r\nTop=3120\r\nLeft=3690\r\n"
                              "[SelectFolder]\r\nTop=2100\r\nLeft=3300\r\n";
    QVERIFY(writeBytes(file, before));
    QVERIFY(WindowPosition::store("Progress", QPoint(100, 50), 96.0));
    // Only the Progress values change (50 x 15 = 750, 100 x 15 = 1500); the other sections keep
    // their bytes and order.
    QCOMPARE(readBytes(file), QByteArray(before).replace("Top=3120\r\nLeft=3690", "Top=750\r\nLeft=1500"));
    // At 120 dpi a pixel is 12 twips: 7 x 12 = 84 and 3 x 12 = 36.
    QVERIFY(WindowPosition::store("SelectFolder", QPoint(3, 7), 120.0));
    QCOMPARE(readBytes(file),
        QByteArray(before)
            .replace("Top=3120\r\nLeft=3690", "Top=750\r\nLeft=1500")
            .replace("Top=2100\r\nLeft=3300", "Top=84\r\nLeft=36"));
    // The Main section, untouched by both stores, still reads back as before.
    QCOMPARE(WindowPosition::restore("Main", QSize(1920, 1080), QSize(800, 600), 96.0), QPoint(165, 82));
}

void tst_WindowPosition::storeIntoUnwritableFolderReportsFalse()
{
    // The folder is missing; store reports false without creating it, and the next init points
    // back at m_dir.
    setProgramFolder(m_dir.filePath("does/not/exist"));
    QVERIFY(!WindowPosition::store("Main", QPoint(10, 10), 96.0));
    QVERIFY(!QFile::exists(WindowPosition::filePath()));
}

QTEST_GUILESS_MAIN(tst_WindowPosition)
#include "tst_WindowPosition.moc"

// Which file of the Frame folder a run loads for a frame title: the one the frame list shows.
#include "engine/FrameFile.h"
#include "testutil/FileBytes.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Each slot works on a fresh QTemporaryDir that plays the program folder, so the rows cannot see
// each other's Frame files.
class tst_FrameFile : public QObject
{
    Q_OBJECT

private slots:
    void listedFile_data();
    void listedFile();
    void loadFailureNamesTheFrame();
};

// clang-format off
void tst_FrameFile::listedFile_data()
{
    QTest::addColumn<QStringList>("files"); // in the Frame folder
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("loaded");    // file name in the Frame folder; empty: none
    QTest::newRow("plain") << QStringList { "classic.bmp" } << "classic" << "classic.bmp";
    QTest::newRow("upper-case extension") << QStringList { "UPPER.BMP" } << "UPPER" << "UPPER.BMP";
    QTest::newRow("mixed-case extension") << QStringList { "Wide.Bmp" } << "Wide" << "Wide.Bmp";
    // The title is the part before the first dot, so a name with more dots still belongs to it, as
    // long as it ends in .bmp in any letter case.
    QTest::newRow("two dots") << QStringList { "flower.spring.bmp" } << "flower" << "flower.spring.bmp";
    QTest::newRow("japanese, two dots") << QStringList { "桜.春.bmp" } << "桜" << "桜.春.bmp";
    // Both files exist here, and the exact title plus .bmp is chosen over the longer name that
    // also starts with the title and a dot.
    QTest::newRow("title + .bmp wins over a longer name") << QStringList { "a.x.bmp", "a.bmp" } << "a" << "a.bmp";
    QTest::newRow("title is case-sensitive") << QStringList { "upper.bmp" } << "UPPER" << "UPPER.bmp";
    // When no listed file matches, the expected path is still the title plus .bmp in the Frame
    // folder, even though that file does not exist.
    QTest::newRow("not listed") << QStringList { "other.bmp" } << "gone" << "gone.bmp";
    QTest::newRow("not a bmp") << QStringList { "pic.png" } << "pic" << "pic.bmp";
    // An empty title gives an empty path even though a .bmp is present.
    QTest::newRow("no title") << QStringList { "a.bmp" } << "" << "";
}
// clang-format on

void tst_FrameFile::listedFile()
{
    QFETCH(QStringList, files);
    QFETCH(QString, title);
    QFETCH(QString, loaded);
    QTemporaryDir program;
    QVERIFY(QDir().mkpath(program.filePath("Frame")));
    for (const QString& f : files)
        QVERIFY(testutil::writeBytes(program.filePath("Frame/" + f), "BM"));
    // The expected path joins program.path() and the Frame folder with forward slashes, so the
    // comparison also pins the separator form.
    const QString expected = loaded.isEmpty() ? QString() : program.path() + "/Frame/" + loaded;
    QCOMPARE(FrameFilePath(program.path(), title), expected);
}

void tst_FrameFile::loadFailureNamesTheFrame()
{
    // No Frame subfolder is made here, so x.bmp cannot exist.
    QTemporaryDir program;
    ImageKit kit;
    const QString path = program.filePath("Frame/x.bmp");
    // A failed load returns the zero handle and leaves a reason in IKLastError that quotes the
    // full path.
    QCOMPARE(LoadFrameBitmap(kit, path), ImageHandle(0));
    QCOMPARE(kit.IKLastError(), QStringLiteral("ﾌﾚｰﾑ画像 %1: ﾌｧｲﾙがありません").arg(path));
    // An empty path, which FrameFilePath returns for an empty title, fails with its own message
    // instead of a missing-file one.
    QCOMPARE(LoadFrameBitmap(kit, QString()), ImageHandle(0));
    QCOMPARE(kit.IKLastError(), QStringLiteral("ﾌﾚｰﾑ画像が選ばれていません"));
}

QTEST_GUILESS_MAIN(tst_FrameFile)
#include "tst_FrameFile.moc"

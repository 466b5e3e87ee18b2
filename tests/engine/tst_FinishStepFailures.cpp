// A step after the decode that cannot do what the settings ask (stamp, sharpen, colour profile)
// fails the file with its cause instead of writing a photo without it. Without a
// QGuiApplication on purpose: a program embedding the engine with a QCoreApplication cannot draw
// text, the stamp's real way of failing.
#include "engine/ConvertFile.h"
#include "runsetup/RunSettingsFromRecord.h"
#include "testutil/FileBytes.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(FileOutcome)

class tst_FinishStepFailures : public QObject
{
    Q_OBJECT

private slots:
    void failsWithItsCause_data();
    void failsWithItsCause();
};

void tst_FinishStepFailures::failsWithItsCause_data()
{
    QTest::addColumn<QString>("photo");
    QTest::addColumn<QString>("step"); // "stamp", "sharpen"
    QTest::addColumn<QString>("reason"); // the reason starts with this
    QTest::addColumn<QString>("cause"); // and names this
    QTest::newRow("stamp without a GUI application")
        << "Canon_40D.jpg"
        << "stamp" << u"日付を入れられません: "_qs << u"QGuiApplication"_qs;
    QTest::newRow("sharpen at a strength the kit refuses")
        << "Canon_40D.jpg"
        << "sharpen" << u"ｼｬｰﾌﾟにできません: "_qs << u"300"_qs;
}

void tst_FinishStepFailures::failsWithItsCause()
{
    QFETCH(QString, photo);
    QFETCH(QString, step);
    QFETCH(QString, reason);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString src = dir.filePath("src"), out = dir.filePath("out");
    QVERIFY(QDir().mkpath(src) && QDir().mkpath(out));
    QVERIFY(QFile::copy(QStringLiteral(MIVORA_FIXTURES "/photos/") + photo, src + "/" + photo));
    Settings record;
    record.kihon.InportFolder = src;
    record.kihon.ExportFolder = out;
    record.kihon.NewWidth = 64;
    record.kihon.NewHeight = 48;
    record.type.Type = 6;
    record.timeStamp.IsTimeStamp = step == QLatin1String("stamp");
    record.other.IsSharp = step == QLatin1String("sharpen");
    RunSettings s = runSettingsFromRecord(record, dir.path());
    if (step == QLatin1String("sharpen"))
        s.finish.sharpness = 300; // past what any preset holds: the kit's own refusal

    ImageKit kit;
    const FileResult r = ConvertFile(s, photo, kit);
    QCOMPARE(r.outcome, FileOutcome::NotComposed);
    QVERIFY2(r.reason.startsWith(reason) && r.reason.contains(cause), qPrintable(r.reason));
    QVERIFY(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QCOMPARE(kit.liveCount(), 0);
}

QTEST_GUILESS_MAIN(tst_FinishStepFailures)
#include "tst_FinishStepFailures.moc"

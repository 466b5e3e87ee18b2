// ConvertFile in two halves, as the preview uses it: the halves give the run's file, and the
// source stays the caller's for the next conversion.
#include "engine/ConvertFile.h"
#include "runsetup/RunSettingsFromRecord.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>

namespace
{
const QString kPhotos = QStringLiteral(MIVORA_FIXTURES "/photos");

// The largest and the mean difference of a channel over all pixels; -1 when the sizes differ.
struct Difference {
    int largest = -1;
    double mean = -1;
};
Difference differenceOf(const QImage& a, const QImage& b)
{
    Difference d;
    if (a.size() != b.size() || a.isNull())
        return d;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    d.largest = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
            for (int v : { std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                     std::abs(qBlue(p) - qBlue(q)) }) {
                d.largest = qMax(d.largest, v);
                sum += v;
            }
        }
    d.mean = double(sum) / (3.0 * x.width() * x.height());
    return d;
}
} // namespace

class tst_ConvertLoaded : public QObject
{
    Q_OBJECT
private slots:
    void halvesGiveTheRunsFile_data();
    void halvesGiveTheRunsFile();
};

void tst_ConvertLoaded::halvesGiveTheRunsFile_data()
{
    QTest::addColumn<QString>("photo");
    QTest::addColumn<QString>("option"); // "", "stamp", "sharp", "long side", "nearest"
    QTest::newRow("plain") << "hopper.jpg"
                           << "";
    QTest::newRow("rotated, stamped") << "landscape_6.jpg"
                                      << "stamp";
    QTest::newRow("exif, sharpened") << "Canon_40D.jpg"
                                     << "sharp";
    QTest::newRow("long side") << "landscape_1.jpg"
                               << "long side";
    QTest::newRow("nearest neighbour") << "hopper.jpg"
                                       << "nearest";
}

void tst_ConvertLoaded::halvesGiveTheRunsFile()
{
    QFETCH(QString, photo);
    QFETCH(QString, option);
    QTemporaryDir box;
    QVERIFY(QDir().mkpath(box.filePath("src")));
    QVERIFY(QFile::copy(kPhotos + "/" + photo, box.filePath("src/" + photo)));
    Settings record;
    record.kihon.InportFolder = box.filePath("src");
    record.kihon.NewWidth = 120;
    record.kihon.NewHeight = 90;
    record.type.Type = 6; // PNG: lossless, so only the decode can differ
    record.timeStamp.IsTimeStamp = option == "stamp";
    record.other.IsSharp = option == "sharp";
    record.other.IsHokan = option != "nearest";
    if (option == "long side")
        record.mivora.SizeMode = 1;

    auto convert = [&](const QString& folder, auto&& how) {
        QDir().mkpath(box.filePath(folder));
        record.kihon.ExportFolder = box.filePath(folder);
        const RunSettings rs = runSettingsFromRecord(record, box.path());
        const FileResult r = how(rs);
        return r.outcome == FileOutcome::Converted ? QImage(r.outputPath) : QImage();
    };
    ImageKit kit;
    const QImage run = convert("run", [&](const RunSettings& rs) { return ConvertFile(rs, photo, kit); });
    QVERIFY(!run.isNull());

    // With the run's own decode the halves are the run, pixel for pixel.
    ImageHandle source = 0;
    const QImage same = convert("same", [&](const RunSettings& rs) {
        source = LoadSource(rs, photo, kit, DecodeHintFor(rs));
        return ConvertLoaded(rs, photo, kit, source);
    });
    QCOMPARE(differenceOf(same, run).largest, 0);
    // The source is still the caller's: a second conversion from it gives the same again.
    QCOMPARE(kit.liveCount(), 1);
    const QImage again
        = convert("again", [&](const RunSettings& rs) { return ConvertLoaded(rs, photo, kit, source); });
    QCOMPARE(differenceOf(again, run).largest, 0);
    FreeImage(kit, source);

    // From a full decode, as a preview may keep it: the same picture; libjpeg's scaled decode
    // samples a little differently, so a detailed photo differs by a few levels on average.
    const QImage full = convert("full", [&](const RunSettings& rs) {
        source = LoadSource(rs, photo, kit, LoadHint());
        const FileResult r = ConvertLoaded(rs, photo, kit, source);
        FreeImage(kit, source);
        return r;
    });
    const double mean = differenceOf(full, run).mean;
    QVERIFY2(mean >= 0 && mean <= 5.0, qPrintable(QString::number(mean)));
    QCOMPARE(kit.liveCount(), 0);
}

QTEST_MAIN(tst_ConvertLoaded)
#include "tst_ConvertLoaded.moc"

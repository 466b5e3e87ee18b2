// One file end to end on real camera photos: each outcome, what lands in the target folder,
// and the kit's live count back where it started on every path.
#include "engine/ConvertFile.h"
#include "runsetup/RunSettingsFromRecord.h"
#include "testutil/FileBytes.h"
#include "testutil/ImageTestUtil.h"
#include "testutil/LargeJpeg.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>
#include <vector>

Q_DECLARE_METATYPE(FileOutcome)

namespace
{

using testutil::readBytes;
using testutil::writeBytes;

// Both folders come from build-time macros. kPhotos holds the photo fixtures, and kSources holds
// the HEIC, AVIF, WebP, PNG and TIFF fixtures.
const QString kPhotos = QStringLiteral(MIVORA_FIXTURES "/photos");
const QString kSources = QStringLiteral(MIVORA_SOURCE_DIR "/tests/fixtures/sources");

// Hidden entries are counted too, so a hidden leftover in the target folder would still fail the
// "nothing written" checks.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// The 54 header bytes of a 24-bit BMP that claims w x h pixels, with no pixels after them.
// The JPEG with its frame header claiming w x h pixels.
QByteArray jpegClaiming(QByteArray jpeg, int w, int h)
{
    // The scan starts after the two-byte start-of-image marker and stops at the first baseline
    // (FFC0) or progressive (FFC2) frame header. There, after the marker, the two length bytes and
    // the precision byte, come the height and width as big-endian 16-bit values. For example,
    // 60000 becomes the bytes 0xEA and 0x60. If no such header is found, an empty array is
    // returned.
    for (int i = 2; i + 9 < jpeg.size(); ++i) {
        if (uchar(jpeg[i]) == 0xFF && (uchar(jpeg[i + 1]) == 0xC0 || uchar(jpeg[i + 1]) == 0xC2)) {
            jpeg[i + 5] = char(h >> 8);
            jpeg[i + 6] = char(h & 0xFF);
            jpeg[i + 7] = char(w >> 8);
            jpeg[i + 8] = char(w & 0xFF);
            return jpeg;
        }
    }
    return {};
}

// Qt's own BMP writer encodes the image into memory, so a test can cut a well-formed BMP at any
// byte.
QByteArray bmpOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The 14-byte file header and the 40-byte info header are written little-endian. The fields are:
// file size at 2, pixel offset at 10, info size at 14, width at 18, height at 22, one plane at 26
// and 24 bits at 28. For 64 x 48, the file size field says 54 + 64 * 3 * 48 = 9270, yet only the
// 54 header bytes exist.
QByteArray bmpHeaderClaiming(int w, int h)
{
    QByteArray b(54, '\0');
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, 54 + quint32(w) * 3 * quint32(h));
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(w));
    put32(22, quint32(h));
    b[26] = 1;
    b[28] = 24;
    return b;
}

} // namespace

// Each case calls ConvertFile directly on one file. It checks the outcome, the reason text, the
// exact contents of the target folder, and that the kit's live count is zero afterwards.
class tst_ConvertFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void converted_data();
    void converted();
    void unreadable_data();
    void unreadable();
    void refusedByGuard();
    void notWrittenWithoutTargetFolder();
    void notComposed_data();
    void notComposed();
    void frameOfListedName_data();
    void frameOfListedName();
    void panoramaFitsAfterShrinkOnLoad();
    void stampLandsBottomRightOnJpegOnly();
    void filesInParallelShareOneKit();
    void decodeHint_data();
    void decodeHint();
    void modernSources_data();
    void modernSources();
    void modernSourceFailsWithItsReason();
    void heicDateIsStamped();

private:
    // RunSettings is rebuilt from record_ on each call, so a case can change record_ and convert
    // again with the new values.
    RunSettings settings() const { return runSettingsFromRecord(record_, programDir_); }
    void copyPhoto(const QString& name, const QString& as = {});

    // The sandbox lasts for the whole test object and holds the program folder plus one source and
    // target pair per case.
    QTemporaryDir sandbox_;
    QString sourceDir_, targetDir_, programDir_;
    Settings record_;
};

void tst_ConvertFile::initTestCase()
{
    // If the photo fixture is missing, the failure message prints the folder that was searched.
    QVERIFY(sandbox_.isValid());
    QVERIFY2(QFileInfo::exists(kPhotos + "/hopper.jpg"), qPrintable(kPhotos));
    programDir_ = sandbox_.filePath("program");
    QVERIFY(QDir().mkpath(programDir_ + "/Frame"));
    // A 40 x 30 frame with a white (key) window.
    QImage frame = testutil::plainImage(40, 30, QColor(90, 0, 90));
    QPainter(&frame).fillRect(8, 6, 24, 18, Qt::white);
    QVERIFY(frame.save(programDir_ + "/Frame/f.bmp", "BMP"));
    // Listed under the titles UPPER and flower, but neither is title + ".bmp".
    QVERIFY(frame.save(programDir_ + "/Frame/UPPER.BMP", "BMP"));
    QVERIFY(frame.save(programDir_ + "/Frame/flower.spring.bmp", "BMP"));
}

void tst_ConvertFile::init()
{
    // A fresh source and target folder for every case.
    static int n = 0;
    ++n;
    sourceDir_ = sandbox_.filePath(QStringLiteral("src%1").arg(n));
    targetDir_ = sandbox_.filePath(QStringLiteral("out%1").arg(n));
    QVERIFY(QDir().mkpath(sourceDir_));
    QVERIFY(QDir().mkpath(targetDir_));
    // Every case starts from a default record with a 64 x 48 target and Type 6, which the rows
    // below show gives .png outputs.
    record_ = Settings();
    record_.kihon.InportFolder = sourceDir_;
    record_.kihon.ExportFolder = targetDir_;
    record_.kihon.NewWidth = 64;
    record_.kihon.NewHeight = 48;
    record_.type.Type = 6;
}

void tst_ConvertFile::copyPhoto(const QString& name, const QString& as)
{
    QVERIFY(QFile::copy(kPhotos + "/" + name, sourceDir_ + "/" + (as.isEmpty() ? name : as)));
}

// clang-format off
void tst_ConvertFile::converted_data()
{
    QTest::addColumn<QString>("photo");    // fixture, or "drawn.BMP" made here
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("option");   // "", "sharp", "stamp", "frame", "frame size", "safe"
    QTest::addColumn<QString>("output");
    QTest::addColumn<QSize>("size");
    // Type 0 keeps the name hopper.jpg, which is allowed because it is written into a different
    // folder.
    QTest::newRow("jpeg to jpeg") << "hopper.jpg" << 0 << "" << "hopper.jpg" << QSize(64, 48);
    QTest::newRow("exif jpeg to png") << "Canon_40D.jpg" << 6 << "" << "Canon_40D.png" << QSize(64, 48);
    QTest::newRow(".jpeg to bmp") << "32-lens_data.jpeg" << 2 << "" << "32-lens_data.bmp" << QSize(64, 48);
    QTest::newRow("bmp to gif") << "drawn.BMP" << 5 << "" << "drawn.gif" << QSize(64, 48);
    // An invalid size skips the size check and only requires a non-empty output.
    QTest::newRow("rotated to tiff") << "landscape_6.jpg" << 4 << "" << "landscape_6.tif" << QSize();
    QTest::newRow("progressive, sharpened") << "kodak-dc210.jpg" << 1 << "sharp" << "kodak-dc210.jpg" << QSize(64, 48);
    QTest::newRow("cmyk, stamped") << "pil_sample_cmyk.jpg" << 6 << "stamp" << "pil_sample_cmyk.png" << QSize(64, 48);
    QTest::newRow("with frame") << "Nikon_D70.jpg" << 6 << "frame" << "Nikon_D70.png" << QSize(64, 48);
    QTest::newRow("on frame size") << "Nikon_D70.jpg" << 6 << "frame size" << "Nikon_D70.png" << QSize(40, 30);
    QTest::newRow("safe zone, no interpolation") << "kodak-dc210.jpg" << 6 << "safe" << "kodak-dc210.png" << QSize(64, 48);
}
// clang-format on

void tst_ConvertFile::converted()
{
    QFETCH(QString, photo);
    QFETCH(int, type);
    QFETCH(QString, option);
    QFETCH(QString, output);
    QFETCH(QSize, size);
    if (photo == QLatin1String("drawn.BMP"))
        QVERIFY(testutil::quadrantImage(90, 60).save(sourceDir_ + "/" + photo, "BMP"));
    else
        copyPhoto(photo);
    record_.type.Type = type;
    record_.other.IsSharp = option == QLatin1String("sharp");
    record_.timeStamp.IsTimeStamp = option == QLatin1String("stamp");
    record_.frame.IsFrame = option.startsWith(QLatin1String("frame"));
    record_.frame.FrameSize = option == QLatin1String("frame size");
    // The frame title is set for every row but matters only when IsFrame is on.
    record_.frame.Frame = QStringLiteral("f");
    record_.backImage.IsSafeZone = option == QLatin1String("safe");
    // Interpolation is switched off only for the safe-zone row, as its row name says.
    record_.other.IsHokan = option != QLatin1String("safe");

    ImageKit kit;
    const FileResult r = ConvertFile(settings(), photo, kit);
    QCOMPARE(r.outcome, FileOutcome::Converted);
    QVERIFY(r.reason.isEmpty());
    QCOMPARE(r.outputPath, targetDir_ + "/" + output);
    // Exactly one file in the target folder: the output, and nothing else.
    QCOMPARE(filesIn(targetDir_), QStringList { output });
    QCOMPARE(kit.liveCount(), 0);
    if (size.isValid())
        QCOMPARE(QImage(r.outputPath).size(), size);
    else
        QVERIFY(QFileInfo(r.outputPath).size() > 0);
}

// clang-format off
void tst_ConvertFile::unreadable_data()
{
    // A valid JPEG whose bytes the rows cut short, rename or patch.
    const QByteArray good = readBytes(kPhotos + "/hopper.jpg");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason"); // the reason starts with this; a library's words may follow
    QTest::newRow("garbage .jpg") << "garbage.jpg" << QByteArray("this is not a picture at all\n").repeated(20)
        << "読み込めません: JPEG ではありません (Not a JPEG file: starts with 0x74 0x68)";
    QTest::newRow("zero-byte .jpg") << "empty.jpg" << QByteArray() << "読み込めません: ﾌｧｲﾙが空です";
    QTest::newRow("jpeg header cut short") << "cut.jpg" << good.left(300) << "読み込めません: JPEG ﾌｧｲﾙが途中で切れています";
    QTest::newRow("zero-byte .bmp") << "empty.bmp" << QByteArray() << "読み込めません: BMPのﾍｯﾀﾞｰが壊れています";
    QTest::newRow("broken .bmp header") << "broken.bmp" << QByteArray("BM\x10\0\0\0garbage", 13)
        << "読み込めません: BMPのﾍｯﾀﾞｰが壊れています";
    QTest::newRow("jpeg data named .bmp") << "photo.bmp" << good << "読み込めません: BMPのﾍｯﾀﾞｰが壊れています";
    // A complete header with none of the pixel rows it promises.
    QTest::newRow("bmp pixels missing") << "short.bmp" << bmpHeaderClaiming(64, 48) << "読み込めません: BMP ﾌｧｲﾙが途中で切れています";
    // Data that ends early is a failure that says so, never a picture with grey rows.
    QTest::newRow("truncated progressive") << "truncated.jpg" << readBytes(kPhotos + "/truncated_jpeg.jpg")
        << "読み込めません: JPEG ﾌｧｲﾙが途中で切れています";
    QTest::newRow("jpeg cut in the scan") << "cut-scan.jpg" << good.left(good.size() * 6 / 10)
        << "読み込めません: JPEG ﾌｧｲﾙが途中で切れています";
    QTest::newRow("jpeg without its end") << "no-eoi.jpg" << good.left(good.size() - 2)
        << "読み込めません: JPEG ﾌｧｲﾙが途中で切れています";
    // The patched file claims 60000 x 60000 but stops at 2000 bytes. The expected reason is the
    // truncation, not the size.
    QTest::newRow("2000 bytes claiming 60000x60000") << "claims.jpg" << jpegClaiming(good, 60000, 60000).left(2000)
        << "読み込めません: JPEG ﾌｧｲﾙが途中で切れています";
    QTest::newRow("bmp cut in the rows") << "cut.bmp" << bmpOf(testutil::quadrantImage(90, 60)).left(9000)
        << "読み込めません: BMP ﾌｧｲﾙが途中で切れています";
    // At 4 bytes a pixel, 20000 x 15000 is 1,200,000,000 bytes, which is above the 1,073,741,824
    // of 1 GiB.
    QTest::newRow("bmp over the limit") << "huge.bmp" << bmpHeaderClaiming(20000, 15000)
        << "読み込めません: 大きすぎます: 20000×15000 画素は上限の 1 GiB を超えます (BMP は縮小しながら読めません)";
    // Valid JPEG bytes behind a .png name are refused because of the name, since ModernSources is
    // off by default.
    QTest::newRow("other ending") << "hopper.png" << good << "読み込めません: JPEG でも BMP でもありません";
    // "-" means no file is written, so the name is absent from the source folder.
    QTest::newRow("missing file") << "gone.jpg" << QByteArray("-") << "読み込めません: ﾌｧｲﾙがありません";
    QTest::newRow("missing bmp") << "gone.bmp" << QByteArray("-") << "読み込めません: ﾌｧｲﾙがありません";
}
// clang-format on

void tst_ConvertFile::unreadable()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    if (bytes != "-")
        QVERIFY(writeBytes(sourceDir_ + "/" + name, bytes));
    ImageKit kit;
    const FileResult r = ConvertFile(settings(), name, kit);
    QCOMPARE(r.outcome, FileOutcome::Unreadable);
    QVERIFY2(r.reason.startsWith(reason), qPrintable(r.reason));
    QVERIFY(filesIn(targetDir_).isEmpty());
    QCOMPARE(kit.liveCount(), 0);
}

void tst_ConvertFile::refusedByGuard()
{
    copyPhoto("hopper.jpg");
    // The default Type 6 makes the output hopper.png, so this file sits exactly where the output
    // would go.
    QVERIFY(writeBytes(targetDir_ + "/hopper.png", "keep me"));
    record_.kihon.OverWrite = 1;
    // OverWrite 1 is the guard on. Stamp and sharpening are on so that the refused path still
    // releases the extra images they would take.
    record_.timeStamp.IsTimeStamp = 1;
    record_.other.IsSharp = 1;
    ImageKit kit;
    FileResult r = ConvertFile(settings(), "hopper.jpg", kit);
    QCOMPARE(r.outcome, FileOutcome::RefusedByGuard);
    QCOMPARE(r.outputPath, targetDir_ + "/hopper.png");
    QVERIFY(!r.reason.isEmpty());
    QCOMPARE(readBytes(targetDir_ + "/hopper.png"), QByteArray("keep me"));
    QCOMPARE(kit.liveCount(), 0);

    // With the guard off the same file is replaced.
    record_.kihon.OverWrite = 0;
    // The same kit is reused; its count must be back at zero after both calls.
    r = ConvertFile(settings(), "hopper.jpg", kit);
    QCOMPARE(r.outcome, FileOutcome::Converted);
    QCOMPARE(QImage(r.outputPath).size(), QSize(64, 48));
    QCOMPARE(kit.liveCount(), 0);
}

void tst_ConvertFile::notWrittenWithoutTargetFolder()
{
    copyPhoto("Canon_40D.jpg");
    const QString missing = sandbox_.filePath("never-made");
    record_.kihon.ExportFolder = missing;
    // Every output type fails the same way, before any folder is made.
    for (int type : { 0, 2, 3, 5, 6 }) {
        record_.type.Type = type;
        ImageKit kit;
        const FileResult r = ConvertFile(settings(), "Canon_40D.jpg", kit);
        QCOMPARE(r.outcome, FileOutcome::NotWritten);
        QCOMPARE(r.reason, QStringLiteral("書き込めません: 出力先ﾌｫﾙﾀﾞがありません: ") + missing);
        QCOMPARE(kit.liveCount(), 0);
    }
    QVERIFY(!QFileInfo::exists(missing));

    // A folder where the output file would go.
    record_.kihon.ExportFolder = targetDir_;
    // A directory occupies the output path, so the write must fail instead of going into that
    // directory.
    QVERIFY(QDir().mkpath(targetDir_ + "/Canon_40D.png"));
    record_.type.Type = 6;
    ImageKit kit;
    const FileResult r = ConvertFile(settings(), "Canon_40D.jpg", kit);
    QCOMPARE(r.outcome, FileOutcome::NotWritten);
    QCOMPARE(r.reason,
        QStringLiteral("書き込めません: 同じ名前のﾌｫﾙﾀﾞがあります: ") + targetDir_ + "/Canon_40D.png");
}

// clang-format off
void tst_ConvertFile::notComposed_data()
{
    QTest::addColumn<QString>("frame");   // frame title; empty: no frame
    QTest::addColumn<bool>("frameSize");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("trans");
    QTest::addColumn<QString>("cause");   // after "画像を作成できません: "; %1 = the program folder
    QTest::newRow("missing frame") << "nothere" << false << 64 << 100 << "ﾌﾚｰﾑ画像 %1/Frame/nothere.bmp: ﾌｧｲﾙがありません";
    QTest::newRow("missing frame, frame size") << "nothere" << true << 64 << 100 << "ﾌﾚｰﾑ画像 %1/Frame/nothere.bmp: ﾌｧｲﾙがありません";
    QTest::newRow("empty frame title") << "" << true << 64 << 100 << "ﾌﾚｰﾑ画像が選ばれていません";
    // The expected reason names 258, not the 101 stored in the record.
    QTest::newRow("opacity out of range") << "f" << false << 64 << 101 << "不透明度 258 が 0〜255 の外です";
    // The expected reason quotes the photo's 128 x 128 and the impossible 0 x 48 target.
    QTest::newRow("zero width") << "" << false << 0 << 100 << "128×128 の画像を 0×48 に合わせられません";
}
// clang-format on

void tst_ConvertFile::notComposed()
{
    QFETCH(QString, frame);
    QFETCH(bool, frameSize);
    QFETCH(int, width);
    QFETCH(int, trans);
    QFETCH(QString, cause);
    copyPhoto("hopper.jpg");
    // The frame is on unless the title is empty and frameSize is off, so only the "zero width" row
    // runs without a frame.
    record_.frame.IsFrame = frame.isEmpty() && !frameSize ? 0 : 1;
    record_.frame.Frame = frame;
    record_.frame.FrameSize = frameSize;
    record_.frame.Trans = trans;
    record_.kihon.NewWidth = width;
    ImageKit kit;
    const FileResult r = ConvertFile(settings(), "hopper.jpg", kit);
    QCOMPARE(r.outcome, FileOutcome::NotComposed);
    QCOMPARE(r.reason, QStringLiteral("画像を作成できません: ") + cause.arg(programDir_));
    QVERIFY(filesIn(targetDir_).isEmpty());
    QCOMPARE(kit.liveCount(), 0);
}

// clang-format off
void tst_ConvertFile::frameOfListedName_data()
{
    QTest::addColumn<QString>("title");     // as the frame list shows it
    QTest::addColumn<bool>("frameSize");
    QTest::addColumn<QSize>("size");
    // The frame-size rows expect the frame's own 40 x 30; the other rows expect the 64 x 48
    // target.
    QTest::newRow("upper-case name") << "UPPER" << false << QSize(64, 48);
    QTest::newRow("upper-case name, frame size") << "UPPER" << true << QSize(40, 30);
    QTest::newRow("two dots") << "flower" << false << QSize(64, 48);
    QTest::newRow("two dots, frame size") << "flower" << true << QSize(40, 30);
}
// clang-format on

void tst_ConvertFile::frameOfListedName()
{
    QFETCH(QString, title);
    QFETCH(bool, frameSize);
    QFETCH(QSize, size);
    copyPhoto("hopper.jpg");
    record_.frame.IsFrame = 1;
    record_.frame.Frame = title;
    record_.frame.FrameSize = frameSize;
    ImageKit kit;
    const FileResult r = ConvertFile(settings(), "hopper.jpg", kit);
    QVERIFY2(r.outcome == FileOutcome::Converted, qPrintable(r.reason));
    const QImage out(r.outputPath);
    QCOMPARE(out.size(), size);
    // The frame's border colour lies over the photo's corner.
    QCOMPARE(out.pixel(0, 0), qRgb(90, 0, 90));
    QCOMPARE(kit.liveCount(), 0);
}

void tst_ConvertFile::panoramaFitsAfterShrinkOnLoad()
{
    // 300 megapixels: 1.2 GB at 4 bytes a pixel, over the kit's 1 GiB, but fitted into
    // 1920 x 1080 it is decoded at 1/8 and averaged down as it is read.
    QVERIFY(testutil::writeLargeGreyJpeg(sourceDir_ + "/pano.jpg", 20000, 15000));
    record_.kihon.NewWidth = 1920;
    record_.kihon.NewHeight = 1080;
    record_.backImage.IsSafeZone = 0;
    ImageKit kit;
    FileResult r = ConvertFile(settings(), "pano.jpg", kit);
    QVERIFY2(r.outcome == FileOutcome::Converted, qPrintable(r.reason));
    QCOMPARE(QImage(r.outputPath).size(), QSize(1920, 1080));

    // What the kit holds for that run (trimmed to fill: x 0.096, 1920 x 1440, then cut), and
    // the photo's own size for the geometry.
    ImageHandle h = kit.IKJpegFileLoad(sourceDir_ + "/pano.jpg", DecodeHintFor(settings()));
    // The hint is the one ConvertFile derives from the same settings, so the kit loads the photo
    // just as the run did.
    QVERIFY(h);
    ImageInfo info;
    QVERIFY(kit.IKGetImageType(h, info));
    QCOMPARE(QSize(info.photo.width, info.photo.height), QSize(20000, 15000));
    QCOMPARE(kit.toQImage(h).size(), QSize(1920, 1440));
    // The test releases the handle itself; the live-count check after the next conversion depends
    // on this.
    FreeImage(kit, h);

    // Nearest-neighbour scaling needs the whole photo, which would pass the limit.
    record_.other.IsHokan = 0;
    r = ConvertFile(settings(), "pano.jpg", kit);
    QCOMPARE(r.outcome, FileOutcome::Unreadable);
    QCOMPARE(
        r.reason, QStringLiteral("読み込めません: 大きすぎます: 20000×15000 画素は上限の 1 GiB を超えます"));
    QCOMPARE(kit.liveCount(), 0);
}

void tst_ConvertFile::stampLandsBottomRightOnJpegOnly()
{
    // The same photo with and without the stamp: the difference lies in the bottom-right
    // corner. A BMP copy of it gets no stamp at all.
    copyPhoto("Canon_40D.jpg");
    QVERIFY(QImage(kPhotos + "/Canon_40D.jpg").save(sourceDir_ + "/Canon_bmp.bmp", "BMP"));
    record_.kihon.NewWidth = 320;
    record_.kihon.NewHeight = 240;
    record_.timeStamp.FontSize = 14;
    record_.timeStamp.FontColor = 0x0000FF; // red
    record_.timeStamp.MarginH = 10;
    record_.timeStamp.MarginV = 10;
    ImageKit kit;

    // Each output is renamed at once, so the next conversion finds no file of that name and all
    // four images can be compared. A failed conversion gives a null image.
    auto convert = [&](const QString& name, bool stamp, const QString& keepAs) {
        record_.timeStamp.IsTimeStamp = stamp;
        const FileResult r = ConvertFile(settings(), name, kit);
        QFile::rename(r.outputPath, targetDir_ + "/" + keepAs);
        return r.outcome == FileOutcome::Converted ? QImage(targetDir_ + "/" + keepAs) : QImage();
    };
    const QImage plain = convert("Canon_40D.jpg", false, "plain.png");
    const QImage stamped = convert("Canon_40D.jpg", true, "stamped.png");
    const QImage bmpPlain = convert("Canon_bmp.bmp", false, "bmpPlain.png");
    const QImage bmpStamped = convert("Canon_bmp.bmp", true, "bmpStamped.png");
    QCOMPARE(kit.liveCount(), 0);
    QVERIFY(!plain.isNull() && !stamped.isNull() && !bmpPlain.isNull() && !bmpStamped.isNull());
    // Equal BMP results mean the stamp option added nothing to a BMP source.
    QVERIFY(bmpPlain == bmpStamped);

    int inked = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            if (plain.pixel(x, y) != stamped.pixel(x, y)) {
                // The box ends 10 pixels short of the right and bottom edges (320 - 10 = 310, 240
                // - 10 = 230), matching the margins set above. No ink may fall outside it.
                QVERIFY2(x >= 160 && y >= 160 && x < 310 && y < 230,
                    qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
                ++inked;
            }
    // More than 50 changed pixels show that the stamp was actually drawn.
    QVERIFY(inked > 50);
}

void tst_ConvertFile::filesInParallelShareOneKit()
{
    const QStringList photos = { "hopper.jpg", "Canon_40D.jpg", "Nikon_D70.jpg", "kodak-dc210.jpg",
        "landscape_3.jpg", "Pentax_K10D.jpg", "32-lens_data.jpeg", "garbage.jpg" };
    for (const QString& p : photos)
        if (p != QLatin1String("garbage.jpg"))
            copyPhoto(p);
    // The text file is the one unreadable source among the eight.
    QVERIFY(writeBytes(sourceDir_ + "/garbage.jpg", "not a photo"));
    record_.timeStamp.IsTimeStamp = 1;
    record_.other.IsSharp = 1;
    // All four threads read one RunSettings value and share one kit.
    const RunSettings run = settings();
    ImageKit kit;
    std::atomic<int> converted { 0 }, unreadable { 0 };
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&, w] {
            // Worker w takes indices w and w + 4, so the eight names split two per thread. For
            // example, worker 1 converts 1 and 5.
            for (int i = w; i < photos.size(); i += 4) {
                const FileOutcome o = ConvertFile(run, photos[i], kit).outcome;
                if (o == FileOutcome::Converted)
                    ++converted;
                else if (o == FileOutcome::Unreadable)
                    ++unreadable;
            }
        });
    for (std::thread& t : workers)
        t.join();
    QCOMPARE(converted.load(), 7);
    QCOMPARE(unreadable.load(), 1);
    QCOMPARE(filesIn(targetDir_).size(), 7);
    QCOMPARE(kit.liveCount(), 0);
}

// clang-format off
void tst_ConvertFile::decodeHint_data()
{
    QTest::addColumn<QSize>("photo");    // upright full size read from the header
    QTest::addColumn<int>("safeZone");   // 0: off
    QTest::addColumn<int>("trim");
    QTest::addColumn<int>("isHokan");
    QTest::addColumn<int>("isFrame");
    QTest::addColumn<int>("frameSize");
    QTest::addColumn<QSize>("hint");     // invalid: decode at full size
    QTest::addColumn<QRect>("kept");     // what a trim keeps of the decode at the hint's size
    // 1600 x 1200 has the target's 4:3 shape, so the hint is 640 x 480 exactly.
    QTest::newRow("fit, same shape")      << QSize(1600, 1200) << 0  << 0 << 1 << 0 << 0 << QSize(640, 480) << QRect();
    // The scale is min(640 / 3000, 480 / 2000) = 0.2133, which gives 640 x 426.7 and a hint of
    // 427.
    QTest::newRow("fit, wider photo")     << QSize(3000, 2000) << 0  << 0 << 1 << 0 << 0 << QSize(640, 427) << QRect();
    // The scale is min(640 / 1200, 480 / 1600) = 0.3, which gives 360 x 480.
    QTest::newRow("fit, portrait photo")  << QSize(1200, 1600) << 0  << 0 << 1 << 0 << 0 << QSize(360, 480) << QRect();
    // Trimming takes the larger scale, 0.24, so the decode is 720 x 480, and the kept 640 columns
    // start at (720 - 640) / 2 = 40.
    QTest::newRow("trim, wider photo")    << QSize(3000, 2000) << 0  << 1 << 1 << 0 << 0 << QSize(720, 480) << QRect(40, 0, 640, 480);
    QTest::newRow("safe rectangle")       << QSize(1600, 1200) << 90 << 0 << 1 << 0 << 0 << QSize(607, 455) << QRect();
    QTest::newRow("with frame")           << QSize(3000, 2000) << 0  << 0 << 1 << 1 << 0 << QSize(640, 427) << QRect();
    // Frame size asks only for the 40 x 30 of the frame f.bmp.
    QTest::newRow("frame's own size")     << QSize(1600, 1200) << 0  << 0 << 1 << 1 << 1 << QSize(40, 30) << QRect();
    // Without interpolation there is no hint, and the photo is decoded at full size.
    QTest::newRow("nearest neighbour")    << QSize(1600, 1200) << 0  << 0 << 0 << 0 << 0 << QSize() << QRect();
}
// clang-format on

void tst_ConvertFile::decodeHint()
{
    QFETCH(QSize, photo);
    QFETCH(int, safeZone);
    QFETCH(int, trim);
    QFETCH(int, isHokan);
    QFETCH(int, isFrame);
    QFETCH(int, frameSize);
    QFETCH(QSize, hint);
    QFETCH(QRect, kept);
    record_.kihon.NewWidth = 640;
    record_.kihon.NewHeight = 480;
    record_.kihon.Keep = 1;
    record_.kihon.Trimming = trim;
    record_.backImage.IsSafeZone = safeZone > 0;
    record_.backImage.SafeZone = safeZone;
    record_.other.IsHokan = isHokan;
    record_.frame.IsFrame = isFrame;
    record_.frame.FrameSize = frameSize;
    record_.frame.Frame = QStringLiteral("f");
    const LoadHint h = DecodeHintFor(settings());
    // Either callable may be empty. The test reads an empty one as an invalid size or a null
    // rectangle.
    const QSize got = h.minSizeFor ? h.minSizeFor(photo.width(), photo.height()) : QSize();
    QCOMPARE(got, hint);
    QCOMPARE(h.keptFor ? h.keptFor(photo.width(), photo.height()) : QRect(), kept);
}

// clang-format off
void tst_ConvertFile::modernSources_data()
{
    QTest::addColumn<QString>("fixture");  // in tests/fixtures/sources
    QTest::addColumn<QString>("name");     // as it lies in the source folder
    QTest::addColumn<QString>("output");
    QTest::newRow("heic") << "exif6.heic" << "a.heic" << "a.png";
    QTest::newRow("avif") << "plain.avif" << "b.avif" << "b.png";
    QTest::newRow("webp") << "dated.webp" << "c.webp" << "c.png";
    QTest::newRow("png") << "dated.png" << "d.png" << "d.png";
    QTest::newRow("16-bit tiff") << "deep16.tif" << "e.tiff" << "e.png";
    // The last two rows show that with the option on, the content decides the reading, not the
    // file's extension.
    QTest::newRow("png named .heic") << "dated.png" << "f.heic" << "f.png";
    QTest::newRow("heic named .jpg") << "exif6.heic" << "g.jpg" << "g.png";
}
// clang-format on

void tst_ConvertFile::modernSources()
{
    QFETCH(QString, fixture);
    QFETCH(QString, name);
    QFETCH(QString, output);
    QVERIFY(QFile::copy(kSources + "/" + fixture, sourceDir_ + "/" + name));
    // Stamp and sharpening are on so that the extra images on these paths are released too.
    record_.mivora.ModernSources = 1;
    record_.timeStamp.IsTimeStamp = 1;
    record_.other.IsSharp = 1;
    ImageKit kit;
    const FileResult r = ConvertFile(settings(), name, kit);
    QCOMPARE(r.outcome, FileOutcome::Converted);
    QCOMPARE(r.outputPath, targetDir_ + "/" + output);
    QCOMPARE(QImage(r.outputPath).size(), QSize(64, 48));
    QCOMPARE(kit.liveCount(), 0);
    // Without the option the same file is not one the run reads (or a JPEG that is not one).
    QFile::remove(r.outputPath);
    record_.mivora.ModernSources = 0;
    QCOMPARE(ConvertFile(settings(), name, kit).outcome, FileOutcome::Unreadable);
    QCOMPARE(kit.liveCount(), 0);
}

void tst_ConvertFile::modernSourceFailsWithItsReason()
{
    // A cut HEIC and text named .webp fail that file, with what went wrong after the message.
    const QByteArray heic = readBytes(kSources + "/exif6.heic");
    // Only the first half of a valid HEIC is written.
    QVERIFY(writeBytes(sourceDir_ + "/cut.heic", heic.left(heic.size() / 2)));
    QVERIFY(writeBytes(sourceDir_ + "/text.webp", QByteArray("not a picture\n").repeated(10)));
    record_.mivora.ModernSources = 1;
    ImageKit kit;
    for (const char* name : { "cut.heic", "text.webp" }) {
        const FileResult r = ConvertFile(settings(), QString::fromLatin1(name), kit);
        QCOMPARE(r.outcome, FileOutcome::Unreadable);
        // The fixed prefix is 9 characters long, so a length over 10 requires some detail after
        // it.
        QVERIFY2(r.reason.startsWith(QStringLiteral("読み込めません: ")) && r.reason.size() > 10,
            qPrintable(r.reason));
    }
    QVERIFY(filesIn(targetDir_).isEmpty());
    QCOMPARE(kit.liveCount(), 0);
}

void tst_ConvertFile::heicDateIsStamped()
{
    // The date of the HEIF Exif item reaches the stamp, as a JPEG's does.
    QVERIFY(QFile::copy(kSources + "/exif6.heic", sourceDir_ + "/a.heic"));
    record_.mivora.ModernSources = 1;
    record_.kihon.NewWidth = 320;
    record_.kihon.NewHeight = 240;
    record_.timeStamp.FontSize = 14;
    record_.timeStamp.FontColor = 0x0000FF;
    ImageKit kit;
    QImage out[2];
    for (int stamp = 0; stamp < 2; ++stamp) {
        record_.timeStamp.IsTimeStamp = stamp;
        const FileResult r = ConvertFile(settings(), "a.heic", kit);
        QCOMPARE(r.outcome, FileOutcome::Converted);
        // Each output is loaded and then deleted, so the second conversion finds no file from the
        // first.
        out[stamp] = QImage(r.outputPath);
        QFile::remove(r.outputPath);
    }
    QVERIFY(!out[0].isNull() && out[0].size() == out[1].size());
    // Different images mean the stamp was drawn on the HEIC result.
    QVERIFY(out[0] != out[1]);
}

QTEST_MAIN(tst_ConvertFile)
#include "tst_ConvertFile.moc"

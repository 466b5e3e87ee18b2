// Each output format written through the kit, then read by an independent reader
// (ImageMagick identify): sampling factors, interlace, quality, compression, depth, colours.
#include "engine/kit/ImageKit.h"

#include <QtTest>

namespace
{

// findExecutable returns an empty string when identify is not on PATH; initTestCase skips the
// whole test then.
QString identifyProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("identify"));
}

// identify -format <fmt> <path>; stdout trimmed, or a null string when identify failed.
QString identify(const QString& format, const QString& path)
{
    QProcess p;
    p.start(identifyProgram(), { QStringLiteral("-format"), format, path });
    // A failed start, a timeout, a crash or a non-zero exit all give a null string, so the
    // QCOMPARE that follows fails with the output shown instead of crashing.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    // Trimming drops the trailing newline, so the result can be compared with an exact string.
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// A photo-like picture: gradients with texture, many more than 256 colours.
QImage picture()
{
    // Each channel stays within 0..255 without wrapping: red reaches at most 199+6*5=229, green
    // 149+50=199, blue 199+30=229.
    QImage img(200, 150, QImage::Format_RGB32);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            img.setPixel(x, y, qRgb(x + (y % 7) * 5, y + 50, (x * y) % 200 + 30));
    return img;
}

} // namespace

// One image, built in initTestCase, is shared by every slot; each slot writes a fixed file name in
// m_dir and overwrites the file left by the row before it.
class tst_FormatsIdentify : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void jpeg_data();
    void jpeg();
    void bmpIs24BitUncompressed();
    void tiff_data();
    void tiff();
    void gifHasAtMost256Colours();
    void pngIs8BitRgb();

private:
    QTemporaryDir m_dir;
    ImageKit m_kit;
    // The value 0 means no image; initTestCase rejects it, so the save tests always get a real
    // handle.
    ImageHandle m_image = 0;
};

void tst_FormatsIdentify::initTestCase()
{
    if (identifyProgram().isEmpty())
        QSKIP("ImageMagick identify is not installed");
    QVERIFY(m_dir.isValid());
    // The kit takes the picture and returns a handle for the IK* calls; the handle stays valid for
    // the whole test case.
    m_image = m_kit.adopt(picture());
    QVERIFY(m_image);
}

// This makes 2 scan modes x 3 codes x 2 qualities = 12 rows; each downsampling code is paired with
// the factors identify must report, code 2 giving 1x1 for every component and code 0 giving 2x2
// for the first.
void tst_FormatsIdentify::jpeg_data()
{
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<int>("downSampCode");
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("sampling");
    const struct {
        int code;
        const char* factors;
    } samplings[] = { { 2, "1x1,1x1,1x1" }, { 1, "2x1,1x1,1x1" }, { 0, "2x2,1x1,1x1" } };
    for (bool progressive : { false, true })
        for (const auto& s : samplings)
            for (int q : { 30, 90 })
                QTest::newRow(qPrintable(QStringLiteral("%1 code %2 q%3")
                                             .arg(progressive ? "progressive" : "baseline")
                                             .arg(s.code)
                                             .arg(q)))
                    << progressive << s.code << q << QString::fromLatin1(s.factors);
}

void tst_FormatsIdentify::jpeg()
{
    QFETCH(bool, progressive);
    QFETCH(int, downSampCode);
    QFETCH(int, quality);
    QFETCH(QString, sampling);
    const QString path = m_dir.filePath(QStringLiteral("out.jpg"));
    QVERIFY(m_kit.IKJpegFileSave(path, m_image, progressive, quality, downSampCode));
    // The fields are format, size, sampling factors, interlace and quality; a progressive file
    // reports interlace "JPEG" and a baseline one "None", and %Q must read back the exact quality
    // requested.
    const QString out = identify(QStringLiteral("%m|%wx%h|%[jpeg:sampling-factor]|%[interlace]|%Q"), path);
    QCOMPARE(out,
        QStringLiteral("JPEG|200x150|%1|%2|%3")
            .arg(sampling, progressive ? QStringLiteral("JPEG") : QStringLiteral("None"))
            .arg(quality));
}

void tst_FormatsIdentify::bmpIs24BitUncompressed()
{
    const QString path = m_dir.filePath(QStringLiteral("out.bmp"));
    QVERIFY(m_kit.IKBmpFileSave(path, m_image));
    // BMP3 with compression None, 8 bits per channel and TrueColor means an uncompressed image
    // without a palette.
    QCOMPARE(identify(QStringLiteral("%m|%wx%h|%C|%z|%[type]"), path),
        QStringLiteral("BMP3|200x150|None|8|TrueColor"));
    // identify does not print the stored bit count; the header does (offset 28).
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The 54 bytes are the 14-byte file header plus the 40-byte info header; the 16-bit bit count
    // is at offset 28 and the 32-bit compression field follows it at 30.
    const QByteArray head = f.read(54);
    QCOMPARE(qFromLittleEndian<quint16>(head.constData() + 28), quint16(24));
    QCOMPARE(qFromLittleEndian<quint32>(head.constData() + 30), quint32(0)); // BI_RGB
}

void tst_FormatsIdentify::tiff_data()
{
    QTest::addColumn<int>("compression");
    QTest::addColumn<QString>("expected");
    // Compression codes 0 and 6 are passed straight to IKTiffFileSave, and each must come back
    // under the name identify prints.
    QTest::newRow("none") << 0 << "None";
    QTest::newRow("LZW") << 6 << "LZW";
}

void tst_FormatsIdentify::tiff()
{
    QFETCH(int, compression);
    QFETCH(QString, expected);
    const QString path = m_dir.filePath(QStringLiteral("out.tif"));
    QVERIFY(m_kit.IKTiffFileSave(path, m_image, compression));
    QCOMPARE(identify(QStringLiteral("%m|%wx%h|%C|%z|%[type]"), path),
        QStringLiteral("TIFF|200x150|%1|8|TrueColor").arg(expected));
}

void tst_FormatsIdentify::gifHasAtMost256Colours()
{
    // The GIF is written from the converted handle, not from m_image, which the other slots still
    // use.
    ImageHandle p = m_kit.IKConvertColor(m_image);
    QVERIFY(p);
    const QString path = m_dir.filePath(QStringLiteral("out.gif"));
    QVERIFY(m_kit.IKGifFileSave(path, p));
    const QStringList parts = identify(QStringLiteral("%m|%wx%h|%[type]|%k"), path).split(QLatin1Char('|'));
    QCOMPARE(parts.size(), 4);
    QCOMPARE(parts.mid(0, 3),
        (QStringList { QStringLiteral("GIF"), QStringLiteral("200x150"), QStringLiteral("Palette") }));
    // %k counts distinct colours: at most 256 fits a GIF palette, and more than 16 shows that a
    // picture with this many colours was not reduced to a tiny palette.
    QVERIFY2(parts[3].toInt() > 16 && parts[3].toInt() <= 256, qPrintable(parts[3]));
    // Only the converted handle is freed; m_image belongs to the test case.
    FreeImage(m_kit, p);
}

void tst_FormatsIdentify::pngIs8BitRgb()
{
    const QString path = m_dir.filePath(QStringLiteral("out.png"));
    QVERIFY(m_kit.IKPngFileSave(path, m_image));
    // Colour type 2: truecolour without alpha.
    QCOMPARE(
        identify(QStringLiteral("%m|%wx%h|%[png:IHDR.bit-depth-orig]|%[png:IHDR.color-type-orig]"), path),
        QStringLiteral("PNG|200x150|8|2"));
}

QTEST_MAIN(tst_FormatsIdentify)
#include "tst_FormatsIdentify.moc"

// Every decoder says why it could not open a file, the limit a refusal names is the one in
// force, and a library's message reaches the summary as one line.
#include "engine/kit/BmpCodec.h"
#include "engine/kit/FailureReason.h"
#include "engine/kit/HeifDecoder.h"
#include "engine/kit/JpegCodec.h"
#include "engine/kit/PngDecoder.h"
#include "engine/kit/TiffDecoder.h"
#include "engine/kit/WebpDecoder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>

namespace
{

// Builds a request that carries only the byte limit and passes the path to the decoder named by
// kind. Any kind other than the five named falls through to the BMP decoder. Only the error string
// of the result is returned.
QString decodeError(const QString& kind, const QString& path, qint64 maxBytes = ImageKit::kMaxDecodedBytes)
{
    DecodeRequest request;
    request.maxBytes = maxBytes;
    if (kind == QLatin1String("png"))
        return decodePngFile(path, request).error;
    if (kind == QLatin1String("webp"))
        return decodeWebpFile(path, request).error;
    if (kind == QLatin1String("heif"))
        return decodeHeifFile(path, request).error;
    if (kind == QLatin1String("tiff"))
        return decodeTiffFile(path, request).error;
    if (kind == QLatin1String("jpeg"))
        return decodeJpegFile(path, request).error;
    return decodeBmpFile(path, request).error;
}

} // namespace

class tst_FailureCauses : public QObject
{
    Q_OBJECT

private slots:
    void openFailureSaysWhy_data();
    void openFailureSaysWhy();
    void webpFileOverTheLimitNamesIt();
    void libraryMessageIsOneLine_data();
    void libraryMessageIsOneLine();
};

// Two rows per decoder, twelve in all, so each of the six decoders is checked for both causes.
void tst_FailureCauses::openFailureSaysWhy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("underAFile"); // the path goes through a file as if it were a folder
    for (const char* kind : { "png", "webp", "heif", "tiff", "jpeg", "bmp" }) {
        QTest::addRow("%s, missing", kind) << QString::fromLatin1(kind) << false;
        QTest::addRow("%s, not a directory", kind) << QString::fromLatin1(kind) << true;
    }
}

void tst_FailureCauses::openFailureSaysWhy()
{
    QFETCH(QString, kind);
    QFETCH(bool, underAFile);
    // The blocker file is made for both rows, but only the not-a-directory row uses it, as the
    // parent in file/photo, so the open fails with ENOTDIR rather than with a missing file.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile blocker(dir.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Root reads every file, so the causes a test can count on are these two.
    const QString path = underAFile ? dir.filePath("file/photo") : dir.filePath("absent");
    const QString error = decodeError(kind, path);
    // The missing case compares against the FailureReason translation of its message, so it holds
    // whichever translation is loaded.
    const QString expected = underAFile ? openFailureReason(ENOTDIR)
                                        : QCoreApplication::translate("FailureReason", "ﾌｧｲﾙがありません");
    QVERIFY2(error.contains(expected), qPrintable(error + QStringLiteral(" / ") + expected));
    if (underAFile)
        QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(ENOTDIR))), qPrintable(error));
}

void tst_FailureCauses::webpFileOverTheLimitNamesIt()
{
    // A WebP file larger than the whole picture limit is refused unread, and says which limit.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("big.webp");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 16 header bytes plus 3 << 20 = 3,145,728 zero bytes make a 3,145,744-byte file, larger than
    // the limit passed below.
    QByteArray bytes = QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16) + QByteArray(3 << 20, '\0');
    QCOMPARE(f.write(bytes), bytes.size());
    f.close();
    // qint64(2) << 20 is 2,097,152 bytes, which the error must print as 2 MiB, the limit passed
    // here rather than ImageKit::kMaxDecodedBytes.
    const QString error = decodeError(QStringLiteral("webp"), path, qint64(2) << 20);
    QVERIFY2(error.contains(QStringLiteral("2 MiB")), qPrintable(error));
}

void tst_FailureCauses::libraryMessageIsOneLine_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("words");
    QTest::newRow("trailing newline")
        << QByteArray("Decoder plugin generated an error: Unsupported feature\n")
        << u"Decoder plugin generated an error: Unsupported feature"_qs;
    QTest::newRow("inner newline and spaces")
        << QByteArray("Invalid input:  No 'ftyp' box\r\n(end)") << u"Invalid input: No 'ftyp' box (end)"_qs;
    QTest::newRow("blank") << QByteArray(" \n") << u"libheif"_qs;
    QTest::newRow("none") << QByteArray() << u"libheif"_qs;
}

void tst_FailureCauses::libraryMessageIsOneLine()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, words);
    // A null QByteArray becomes nullptr, so "none" checks a null message while "blank" passes
    // whitespace only; both fall back to the library name.
    QCOMPARE(libraryMessage(text.isNull() ? nullptr : text.constData(), "libheif"), words);
}

QTEST_GUILESS_MAIN(tst_FailureCauses)
#include "tst_FailureCauses.moc"

#include "BmpCodec.h"

#include "FailureReason.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>
#include <cerrno>
#include <climits>

namespace
{

// Width and height from a BITMAPINFOHEADER (or a later version), read where Qt's reader gave
// up on them: it refuses headers over 16384 x 16384 pixels, which are well-formed but too big.
QSize claimedSize(QFile& file)
{
    if (!file.seek(0))
        return QSize();
    const QByteArray head = file.read(26);
    if (head.size() < 26 || !head.startsWith("BM") || qFromLittleEndian<quint32>(head.constData() + 14) < 40)
        return QSize();
    return QSize(
        qFromLittleEndian<qint32>(head.constData() + 18), qFromLittleEndian<qint32>(head.constData() + 22));
}

// True when the file ends before the pixels its header promises. Qt's reader fills the rows a
// short file lacks and reports success, so the kit checks the length first. Only uncompressed
// rows have a length the header fixes; run-length data states its size in biSizeImage, when
// it does.
bool endsEarly(QFile& file)
{
    if (!file.seek(0))
        return false;
    const QByteArray head = file.read(38);
    if (head.size() < 26 || !head.startsWith("BM"))
        return false;
    const char* d = head.constData();
    const qint64 offset = qFromLittleEndian<quint32>(d + 10);
    const quint32 headerSize = qFromLittleEndian<quint32>(d + 14);
    qint64 width = 0, height = 0, bits = 0, compression = 0, sizeImage = 0;
    if (headerSize == 12) { // OS/2 core header
        width = qFromLittleEndian<quint16>(d + 18);
        height = qFromLittleEndian<quint16>(d + 20);
        bits = qFromLittleEndian<quint16>(d + 24);
    } else if (headerSize >= 40 && head.size() >= 38) {
        width = qAbs(qint64(qFromLittleEndian<qint32>(d + 18)));
        height = qAbs(qint64(qFromLittleEndian<qint32>(d + 22)));
        bits = qFromLittleEndian<quint16>(d + 28);
        compression = qFromLittleEndian<quint32>(d + 30);
        sizeImage = qFromLittleEndian<quint32>(d + 34);
    } else {
        return false;
    }
    qint64 pixelBytes = 0;
    if (compression == 0 || compression == 3 || compression == 6) // BI_RGB, (ALPHA)BITFIELDS
        pixelBytes = (width * bits + 31) / 32 * 4 * height;
    else if (compression == 1 || compression == 2) // BI_RLE8, BI_RLE4
        pixelBytes = sizeImage;
    return pixelBytes > 0 && offset + pixelBytes > file.size();
}

// Qt's words for a failed read, where it has more to say than "Unknown error".
QString qtWords(const QImageReader& reader)
{
    if (reader.error() == QImageReader::UnknownError)
        return QString();
    return QStringLiteral(" (%1)").arg(reader.errorString());
}

QImage readBmp(const QString& path, qint64 maxBytes, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = openFailureReason(file);
        return {};
    }
    QImageReader reader(&file, "bmp");
    reader.setDecideFormatFromContent(false);
    // Qt's own cap (128 MB in Qt 6.4) would refuse what the kit's limit allows.
    reader.setAllocationLimit(int(qMin<qint64>(maxBytes >> 20, INT_MAX)));
    // Qt reports a top-down bitmap's height as stored, negative, and an unreadable header as
    // QSize() (-1 x -1).
    QSize stored = reader.size();
    if (stored == QSize())
        stored = claimedSize(file);
    const qint64 w = qAbs(qint64(stored.width())), h = qAbs(qint64(stored.height()));
    if (w > 0 && h > 0 && w * h > maxBytes / 4) {
        error = overLimitReason(int(w), int(h), maxBytes)
            + QCoreApplication::translate("BmpCodec", " (BMP は縮小しながら読めません)");
        return {};
    }
    if (stored == QSize() || w == 0 || h == 0) {
        error = QCoreApplication::translate("BmpCodec", "BMPのﾍｯﾀﾞｰが壊れています") + qtWords(reader);
        return {};
    }
    const qint64 readerAt = file.pos(); // where Qt's reader left off after the header
    if (endsEarly(file)) {
        error = QCoreApplication::translate("BmpCodec", "BMP ﾌｧｲﾙが途中で切れています");
        return {};
    }
    if (!file.seek(readerAt)) {
        error = QCoreApplication::translate("BmpCodec", "BMPのﾃﾞｰﾀを読めません") + qtWords(reader);
        return {};
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        error = QCoreApplication::translate("BmpCodec", "BMPのﾃﾞｰﾀを読めません") + qtWords(reader);
        return {};
    }
    image = image.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        error = outOfMemoryReason(int(w), int(h));
    return image;
}

} // namespace

bool looksLikeBmp(const QByteArray& head)
{
    return head.startsWith("BM");
}

DecodedPicture decodeBmpFile(const QString& path, const DecodeRequest& request)
{
    DecodedPicture p;
    p.pixels = readBmp(path, request.maxBytes, p.error);
    p.fullWidth = p.pixels.width();
    p.fullHeight = p.pixels.height();
    return p;
}

QByteArray encodeBmp24(const QImage& rgb32, QString* reason)
{
    const auto failed = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return QByteArray();
    };
    if (rgb32.isNull() || rgb32.format() != QImage::Format_RGB32)
        return failed(QStringLiteral("not an RGB32 picture"));
    // Qt writes an RGB32 picture as 24-bit BI_RGB, bottom-up, with a 40-byte header: the
    // format asked for, byte for byte, once the resolution says 96 dpi.
    const qint64 stride = (qint64(rgb32.width()) * 3 + 3) & ~qint64(3);
    if (54 + stride * rgb32.height() > 0x7fffffffLL)
        return failed(QStringLiteral("over the 2 GiB a BMP file can hold"));
    QImage image = rgb32; // shallow: the resolution is the only change
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QByteArray out;
    QBuffer buffer(&out);
    QImageWriter writer(&buffer, "BMP");
    if (!buffer.open(QIODevice::WriteOnly) || !writer.write(image))
        return failed(writer.errorString());
    return out;
}

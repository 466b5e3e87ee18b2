#include "BmpCodec.h"

#include "FailureReason.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>
#include <cerrno>
#include <climits>
#include <cstring>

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

// Qt's words for a failed read, where it has more to say than "Unknown error".
QString qtWords(const QImageReader& reader)
{
    if (reader.error() == QImageReader::UnknownError)
        return QString();
    return QStringLiteral(" (%1)").arg(reader.errorString());
}

} // namespace

QImage decodeBmpFile(const QString& path, qint64 maxBytes, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QFileInfo::exists(path) ? QStringLiteral("ﾌｧｲﾙを開けません (%1)").arg(file.errorString())
                                        : openFailureReason(ENOENT);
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
        error = overLimitReason(int(w), int(h), maxBytes) + QStringLiteral(" (BMP は縮小しながら読めません)");
        return {};
    }
    if (stored == QSize() || w == 0 || h == 0) {
        error = QStringLiteral("BMPのﾍｯﾀﾞｰが壊れています") + qtWords(reader);
        return {};
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        error = QStringLiteral("BMPのﾃﾞｰﾀを読めません") + qtWords(reader);
        return {};
    }
    image = image.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        error = outOfMemoryReason(int(w), int(h));
    return image;
}

namespace
{

void put16(char*& p, quint16 v)
{
    qToLittleEndian(v, p);
    p += 2;
}
void put32(char*& p, quint32 v)
{
    qToLittleEndian(v, p);
    p += 4;
}

} // namespace

QByteArray encodeBmp24(const QImage& rgb32)
{
    // Written by hand: Qt's BMP writer picks the bit depth itself, and the format asked for is
    // exactly 24-bit with no compression.
    if (rgb32.isNull() || rgb32.format() != QImage::Format_RGB32)
        return {};
    const int w = rgb32.width(), h = rgb32.height();
    const qint64 stride = (qint64(w) * 3 + 3) & ~qint64(3);
    const qint64 imageBytes = stride * h;
    if (54 + imageBytes > 0x7fffffffLL)
        return {};
    QByteArray out(int(54 + imageBytes), '\0');
    char* p = out.data();
    *p++ = 'B';
    *p++ = 'M';
    put32(p, quint32(out.size()));
    put32(p, 0);
    put32(p, 54);
    put32(p, 40);
    put32(p, quint32(w));
    put32(p, quint32(h)); // positive: bottom-up rows
    put16(p, 1);
    put16(p, 24);
    put32(p, 0); // BI_RGB
    put32(p, quint32(imageBytes));
    put32(p, 3780); // 96 dpi
    put32(p, 3780);
    put32(p, 0);
    put32(p, 0);
    for (int y = 0; y < h; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(rgb32.constScanLine(h - 1 - y));
        auto* row = reinterpret_cast<unsigned char*>(out.data() + 54 + stride * y);
        for (int x = 0; x < w; ++x) {
            row[3 * x] = uchar(qBlue(in[x]));
            row[3 * x + 1] = uchar(qGreen(in[x]));
            row[3 * x + 2] = uchar(qRed(in[x]));
        }
    }
    return out;
}

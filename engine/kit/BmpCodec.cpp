#include "BmpCodec.h"

#include <QImageReader>
#include <QtEndian>
#include <cstring>

QImage decodeBmpFile(const QString& path, qint64 maxBytes)
{
    QImageReader reader(path, "bmp");
    reader.setDecideFormatFromContent(false);
    // Qt reports a top-down bitmap's height as stored, negative.
    const QSize stored = reader.size();
    const qint64 w = qAbs(qint64(stored.width())), h = qAbs(qint64(stored.height()));
    if (w == 0 || h == 0 || w * h * 4 > maxBytes)
        return {};
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_RGB32);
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

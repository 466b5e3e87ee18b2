#include "BmpCodec.h"

#include <QBuffer>
#include <QImageReader>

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

QByteArray encodeBmp24(const QImage& rgb32)
{
    if (rgb32.isNull() || rgb32.format() != QImage::Format_RGB32)
        return {};
    // Qt writes an RGB32 picture as 24-bit BI_RGB, bottom-up, with a 40-byte header: the
    // format asked for, byte for byte, once the resolution says 96 dpi.
    const qint64 stride = (qint64(rgb32.width()) * 3 + 3) & ~qint64(3);
    if (54 + stride * rgb32.height() > 0x7fffffffLL)
        return {};
    QImage image = rgb32; // shallow: the resolution is the only change
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QByteArray out;
    QBuffer buffer(&out);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "BMP"))
        return {};
    return out;
}

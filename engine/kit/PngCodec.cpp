#include "PngCodec.h"

#include "SrgbProfile.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>
#include <zlib.h>

namespace
{

QByteArray chunk(const char type[4], const QByteArray& body)
{
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), out.data());
    out.append(type, 4);
    out.append(body);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.constData() + 4), uInt(body.size() + 4));
    QByteArray tail(4, Qt::Uninitialized);
    qToBigEndian(quint32(crc), tail.data());
    return out + tail;
}

// Qt's writer knows neither chunk; they go straight after IHDR, where iCCP must be (before the
// palette and the pixels) and readers look for eXIf first.
QByteArray withChunks(QByteArray png, const OutputMetadata& meta)
{
    constexpr int kAfterIhdr = 8 + 8 + 13 + 4; // signature, IHDR header, IHDR body, CRC
    if (png.size() < kAfterIhdr || png.mid(12, 4) != "IHDR")
        return {};
    QByteArray extra;
    if (meta.srgb && !srgbIccProfile().isEmpty()) {
        // qCompress puts the length in front of the zlib stream; iCCP takes the stream alone.
        QByteArray body("sRGB", 4);
        body.append('\0').append('\0').append(qCompress(srgbIccProfile(), 9).mid(4));
        extra += chunk("iCCP", body);
    }
    if (meta.exif.size() > 6)
        extra += chunk("eXIf", exifWithoutHeader(meta.exif));
    png.insert(kAfterIhdr, extra);
    return png;
}

} // namespace

QByteArray encodePng(const QImage& image, const OutputMetadata& meta, QString* reason)
{
    const auto failed = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return QByteArray();
    };
    if (image.isNull())
        return failed(QStringLiteral("no picture"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return failed(writer.errorString());
    if (!meta.srgb && meta.exif.isEmpty())
        return bytes;
    const QByteArray tagged = withChunks(bytes, meta);
    return tagged.isEmpty() ? failed(QStringLiteral("no IHDR chunk where Qt's writer puts it")) : tagged;
}

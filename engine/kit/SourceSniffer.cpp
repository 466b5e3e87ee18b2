#include "SourceSniffer.h"

#include "RawDecoder.h"

#include <QFile>
#include <libheif/heif.h>

SourceKind sniffSourceKind(const QByteArray& head)
{
    const auto starts = [&head](const char* magic, int n) {
        return head.size() >= n && head.startsWith(QByteArray(magic, n));
    };
    if (starts("\xFF\xD8\xFF", 3))
        return SourceKind::Jpeg;
    if (starts("\x89PNG\r\n\x1A\n", 8))
        return SourceKind::Png;
    if (looksLikeRaw(head)) // before TIFF and HEIF: CR2 and CR3 begin as they do
        return SourceKind::Raw;
    if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4))
        return SourceKind::Tiff;
    if (head.size() >= 12 && starts("RIFF", 4) && head.mid(8, 4) == "WEBP")
        return SourceKind::Webp;
    if (starts("BM", 2))
        return SourceKind::Bmp;
    if (head.size() >= 12 && head.mid(4, 4) == "ftyp"
        && heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()), int(head.size()))
            == heif_filetype_yes_supported)
        return SourceKind::Heif;
    return SourceKind::Unknown;
}

SourceKind sniffSourceFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return SourceKind::Unknown;
    const SourceKind kind = sniffSourceKind(f.read(32));
    if (kind == SourceKind::Tiff && holdsCameraRaw(path))
        return SourceKind::Raw;
    return kind;
}

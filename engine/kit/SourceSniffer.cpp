/*
 * Classifies a source by its leading bytes through the codec table, giving Unknown when no codec
 * matches or the file cannot be opened.
 */
#include "SourceSniffer.h"

#include "CodecTable.h"

#include <QFile>

SourceKind sniffSourceKind(const QByteArray& head)
{
    const SourceCodec* codec = sourceCodecFor(head);
    return codec ? codec->kind : SourceKind::Unknown;
}

SourceKind sniffSourceFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return SourceKind::Unknown;
    const SourceCodec* codec = sourceCodecFor(f.read(32), path);
    return codec ? codec->kind : SourceKind::Unknown;
}

#include "engine/JpegRecompression.h"

#include "engine/kit/JxlCodec.h"
#include "engine/kit/SourceSniffer.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

QString jpegRecompressionNote(const QString& why)
{
    return QCoreApplication::translate("JpegRecompression", "JPEGの無劣化変換は使えません: %1").arg(why);
}

QString jpegRecompressionBlockers(bool stamp, bool frame, bool sharpen)
{
    QStringList why;
    if (stamp)
        why << QCoreApplication::translate("JpegRecompression", "日付を入れる");
    if (frame)
        why << QCoreApplication::translate("JpegRecompression", "枠を付ける");
    if (sharpen)
        why << QCoreApplication::translate("JpegRecompression", "輪郭強調をする");
    return why.join(QCoreApplication::translate("JpegRecompression", "、"));
}

JpegRecompression recompressJpegSource(
    const RunSettings& s, const QString& sourcePath, QSize photo, QSize output, bool stamped)
{
    JpegRecompression r;
    if (!s.output.format || s.output.format->format != OutputFormat::Jxl || !s.output.jxlRecompressJpeg
        || sniffSourceFile(sourcePath) != SourceKind::Jpeg)
        return r;
    const QString blockers = jpegRecompressionBlockers(stamped, s.frame.enabled, s.finish.sharpen);
    if (!blockers.isEmpty()) {
        r.note
            = jpegRecompressionNote(QCoreApplication::translate("JpegRecompression", "%1ため").arg(blockers));
        return r;
    }
    // The same size means no scaling, trimming or centring: the resize hands the pixels on.
    // Said without the sizes, so a run's summary counts the files under one line.
    if (photo != output) {
        r.note
            = jpegRecompressionNote(QCoreApplication::translate("JpegRecompression", "大きさが変わるため"));
        return r;
    }
    QFile file(sourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        r.note = jpegRecompressionNote(file.errorString());
        return r;
    }
    QString why;
    r.jxl = recompressJpegToJxl(file.readAll(), s.output.jxlEffort, &why);
    if (r.jxl.isEmpty())
        r.note = jpegRecompressionNote(why.isEmpty()
                ? QCoreApplication::translate("JpegRecompression", "libjxl が受け付けません")
                : why);
    return r;
}

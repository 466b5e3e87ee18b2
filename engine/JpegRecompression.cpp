#include "engine/JpegRecompression.h"

#include "engine/kit/JxlCodec.h"
#include "engine/kit/SourceSniffer.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

namespace
{

QString tr(const char* text)
{
    return QCoreApplication::translate("JpegRecompression", text);
}

} // namespace

QString jpegRecompressionNote(const QString& why)
{
    return tr("JPEGの無劣化変換は使えません: %1").arg(why);
}

QString jpegRecompressionBlockers(bool stamp, bool frame, bool sharpen)
{
    QStringList why;
    if (stamp)
        why << tr("日付を入れる");
    if (frame)
        why << tr("枠を付ける");
    if (sharpen)
        why << tr("輪郭強調をする");
    return why.join(tr("、"));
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
        r.note = jpegRecompressionNote(tr("%1ため").arg(blockers));
        return r;
    }
    // The same size means no scaling, trimming or centring: the resize hands the pixels on.
    if (photo != output) {
        r.note = jpegRecompressionNote(tr("大きさが変わるため (%1×%2 → %3×%4)")
                                           .arg(photo.width())
                                           .arg(photo.height())
                                           .arg(output.width())
                                           .arg(output.height()));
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
        r.note = jpegRecompressionNote(why.isEmpty() ? tr("libjxl が受け付けません") : why);
    return r;
}

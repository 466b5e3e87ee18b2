/*
 * Decides for each file whether a JPEG source can be stored as a JPEG XL recompression of its own
 * bytes, or says why not. recompressJpegSource first checks that the output format offers
 * fromJpeg, that the option is on and that the file sniffs as JPEG. It then checks the run-wide
 * blockers from jpegRecompressionBlockers, and then that resizing leaves the photo's size and
 * placement untouched. Only after all of that does it read the file and keep the format's result,
 * or a note.
 */
#include "engine/JpegRecompression.h"

#include "engine/kit/CodecTable.h"
#include "engine/kit/SourceSniffer.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

QString jpegRecompressionNote(const QString& why)
{
    return QCoreApplication::translate("JpegRecompression", "JPEGの無劣化変換は使えません: %1").arg(why);
}

QString jpegRecompressionBlockers(bool stamp, bool frame, bool sharpen, bool safeZone)
{
    QStringList why;
    if (stamp)
        why << QCoreApplication::translate("JpegRecompression", "日付を入れる");
    if (frame)
        why << QCoreApplication::translate("JpegRecompression", "枠を付ける");
    if (sharpen)
        why << QCoreApplication::translate("JpegRecompression", "輪郭強調をする");
    if (safeZone)
        why << QCoreApplication::translate("JpegRecompression", "セーフゾーンに収める");
    return why.join(QCoreApplication::translate("JpegRecompression", "、"));
}

JpegRecompression recompressJpegSource(
    const RunSettings& s, const QString& sourcePath, QSize photo, QSize output, bool stamped)
{
    JpegRecompression r;
    // Not asked for, or not a JPEG by content: both fields stay empty, so nothing is said and the
    // pixels are encoded as usual.
    if (!s.output.format || !s.output.format->fromJpeg || !s.output.jxlRecompressJpeg
        || sniffSourceFile(sourcePath) != SourceKind::Jpeg)
        return r;
    const QString blockers = jpegRecompressionBlockers(
        stamped, s.frame.enabled, s.finish.sharpen, s.resize.safeZone && s.resize.percent < 100);
    if (!blockers.isEmpty()) {
        r.note
            = jpegRecompressionNote(QCoreApplication::translate("JpegRecompression", "%1ため").arg(blockers));
        return r;
    }
    // The output of the photo's own size with the photo scaled to it, whole, from the corner:
    // the resize hands the pixels on (a safe zone would shrink it inside the same size).
    const ResizeSettings fit = resizeSettingsForPhoto(s.resize, photo.width(), photo.height());
    const ResizeGeometry g = computeResizeGeometry(photo.width(), photo.height(), fit.W, fit.H, fit.safeZone,
        fit.percent, fit.keep, fit.trim, fit.noEnlarge);
    // cropRect is inclusive, hence the +1. Example: a 4000x3000 photo scaled to 4000x3000 at 0,0,
    // uncropped or cropped to exactly 4000x3000, counts as unchanged.
    const bool unchanged = g.ok && QSize(g.scaledW, g.scaledH) == photo && g.x == 0 && g.y == 0
        && (!g.crop
            || QSize(g.cropRect.right - g.cropRect.left + 1, g.cropRect.bottom - g.cropRect.top + 1)
                == photo);
    // Said without the sizes, so a run's summary counts the files under one line.
    if (photo != output || !unchanged) {
        r.note
            = jpegRecompressionNote(QCoreApplication::translate("JpegRecompression", "大きさが変わるため"));
        return r;
    }
    QFile file(sourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        r.note = jpegRecompressionNote(file.errorString());
        return r;
    }
    const Encoded kept = s.output.format->fromJpeg(file.readAll(), s.output);
    r.jxl = kept.bytes;
    const QString& why = kept.reason;
    // An empty result with no reason from the format still gets a generic note, so a requested
    // recompression never falls back silently.
    if (r.jxl.isEmpty())
        r.note = jpegRecompressionNote(why.isEmpty()
                ? QCoreApplication::translate("JpegRecompression", "libjxl が受け付けません")
                : why);
    return r;
}

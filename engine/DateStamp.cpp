#include "engine/DateStamp.h"

#include "common/DateFormat.h"

#include <QDateTime>

namespace
{

// Blanks first, then the leading decimal digits; no digit gives 0.
int numberValue(const QString& field)
{
    int i = 0;
    while (i < field.size() && field.at(i) == u' ')
        ++i;
    int value = 0;
    for (; i < field.size() && field.at(i) >= u'0' && field.at(i) <= u'9'; ++i)
        value = value * 10 + (field.at(i).unicode() - u'0');
    return value;
}

// The EXIF date-time as a date and time; invalid when it does not name a real moment. Time zone
// free (UTC) so no daylight-saving gap can shift or void a local time.
QDateTime exifDateTime(const QString& t)
{
    const int year = numberValue(t.mid(0, 4));
    const int month = qMax(1, numberValue(t.mid(5, 2)));
    const int day = qMax(1, numberValue(t.mid(8, 2)));
    const int hour = numberValue(t.mid(11, 2));
    const int minute = numberValue(t.mid(14, 2));
    // QDate accepts year 0 as 1 BC; a camera never wrote it, an empty date reads as it.
    if (year < 1 || !QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, 0))
        return QDateTime();
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

} // namespace

QString GetExifDateText(const QString& exifDateTime)
{
    const QDateTime dt = ::exifDateTime(exifDateTime);
    if (!dt.isValid())
        return QString();
    // Literal separators, whatever the locale.
    return QStringLiteral("%1/%2/%3 %4:%5")
        .arg(dt.date().year(), 4, 10, QLatin1Char('0'))
        .arg(dt.date().month(), 2, 10, QLatin1Char('0'))
        .arg(dt.date().day(), 2, 10, QLatin1Char('0'))
        .arg(dt.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(dt.time().minute(), 2, 10, QLatin1Char('0'));
}

QPoint stampPosition(int Wr, int Hr, int w, int h, int posH, int posV, int marginH, int marginV)
{
    int x = 0;
    switch (posH) {
    case 0:
        x = marginH;
        break;
    case 1:
        x = (Wr - w) / 2;
        break;
    case 2:
        x = Wr - marginH - w;
        break;
    }
    int y = 0;
    switch (posV) {
    case 0:
        y = marginV;
        break;
    case 1:
        y = (Hr - h) / 2;
        break;
    case 2:
        y = Hr - marginV - h;
        break;
    }
    return QPoint(qMax(0, x), qMax(0, y));
}

StampResult DrawDateStamp(ImageKit& kit, ImageHandle image, const ExifInfo& exif, const StampSettings& s)
{
    const QDateTime dt = exifDateTime(exif.dateTime);
    if (!dt.isValid())
        return StampResult::NothingToDraw;
    const QString text = FormatDate(s.format, dt);
    if (text.isEmpty())
        return StampResult::NothingToDraw;
    ImageInfo info;
    int w = 0, h = 0;
    if (!kit.IKGetImageType(image, info) || !kit.IKGetTextExtent(s.text, text, w, h))
        return StampResult::Failed;
    const QPoint at
        = stampPosition(info.photo.width, info.photo.height, w, h, s.posH, s.posV, s.marginH, s.marginV);
    return kit.IKTextOut(image, at.x(), at.y(), s.text, text) ? StampResult::Drawn : StampResult::Failed;
}

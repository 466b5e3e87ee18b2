// Date formatting on any pattern and date, and the EXIF date reader on any text.
// Input layout: 4 bytes year, 1 month, 1 day, 1 hour, 1 minute, then the pattern (UTF-8);
// the whole input is also read as an EXIF date text.
#include "FuzzSupport.h"
#include "common/DateFormat.h"
#include "engine/DateStamp.h"

#include <QDate>
#include <QTime>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::initApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray all(reinterpret_cast<const char*>(data), int(size));
    GetExifDateText(QString::fromLatin1(all));
    const QString exifText = GetExifDateText(QString::fromUtf8(all));
    // What the reader accepts is a date the formatter must handle.
    if (!exifText.isEmpty()) {
        const QDateTime dt = QDateTime::fromString(exifText, QStringLiteral("yyyy/MM/dd HH:mm"));
        if (!dt.isValid())
            FuzzSupport::fail("GetExifDateText returned a text that is not a date");
        FormatDate(QStringLiteral("ggge年m月d日 aaaa ww q AM/PM h:nn"), dt);
    }

    if (size < 8)
        return 0;
    int32_t year;
    std::memcpy(&year, data, sizeof year);
    // Years far outside a camera's range still must not crash; keep QDate's own range.
    year %= 100000;
    const QDate date(year, data[4] % 14, data[5] % 33);
    const QTime time(data[6] % 25, data[7] % 61);
    const QString pattern = QString::fromUtf8(all.mid(8));
    FormatDate(pattern, QDateTime(date, time));
    FormatDate(pattern, QDateTime(date.isValid() ? date : QDate(2000, 1, 1), QTime(0, 0)));
    FormatDate(pattern, QDateTime());
    return 0;
}

/*
 * Finds a date's era by walking a table of era start days, oldest first, and keeping the last era
 * that began on or before the date.
 */
#include "common/JapaneseEra.h"

namespace
{

struct EraStart {
    int year, month, day;
    const char16_t* name;
    const char16_t* initial;
};

// Oldest first. The first day of each era as the calendar counts it.
constexpr EraStart kEras[] = {
    { 1868, 9, 8, u"明治", u"M" },
    { 1912, 7, 30, u"大正", u"T" },
    { 1926, 12, 25, u"昭和", u"S" },
    { 1989, 1, 8, u"平成", u"H" },
    { 2019, 5, 1, u"令和", u"R" },
};

} // namespace

JapaneseEraYear japaneseEraOf(const QDate& date)
{
    JapaneseEraYear result;
    if (!date.isValid())
        return result;
    result.year = date.year();
    for (const EraStart& era : kEras) {
        // The table is sorted, so the first start after the date ends the search. Dates before
        // 1868-09-08 keep the empty name and the Gregorian year.
        if (date < QDate(era.year, era.month, era.day))
            break;
        result.name = QString::fromUtf16(era.name);
        result.initial = QString::fromUtf16(era.initial);
        // The start year counts as 1: 2019-04-30 gives 平成 31, and 2019-05-01 gives 令和 1.
        result.year = date.year() - era.year + 1;
    }
    return result;
}

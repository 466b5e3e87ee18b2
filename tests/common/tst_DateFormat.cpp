/*
 * Tests FormatDate against fixed UTC date-times, mostly Saturday 16 June 2012 at 09:05, and checks
 * japaneseEraOf against the era names FormatDate prints. Each data function fills a QtTest table
 * row by row, and its partner slot fetches the pattern and the expected text and compares them.
 * The era and weekday tests join several tokens with '|' in one pattern, so one comparison covers
 * them all. The rows cover token matching, when mm means minutes, quoting and backslash escapes,
 * era boundaries, twelve-hour markers, week numbering and an invalid date-time.
 */
#include "common/DateFormat.h"
#include "common/JapaneseEra.h"

#include <QtTest>

namespace
{

// Seconds are always 0 here, and hour and minute default to 0.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

} // namespace

// QtTest runs each *_data slot before the test slot of the same name, then calls that slot once
// per row; invalidDateGivesEmptyText has no table.
class tst_DateFormat : public QObject
{
    Q_OBJECT

private slots:
    void offeredPatterns_data();
    void offeredPatterns();
    void tokens_data();
    void tokens();
    void eraBoundaries_data();
    void eraBoundaries();
    void twelveHourClock_data();
    void twelveHourClock();
    void weekdayAndWeek_data();
    void weekdayAndWeek();
    void invalidDateGivesEmptyText();
};

void tst_DateFormat::offeredPatterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1") << u"yyyy/mm/dd"_qs << u"2012/06/16"_qs;
    QTest::newRow("2") << u"yyyy/mm/dd  hh:nn"_qs << u"2012/06/16  09:05"_qs;
    QTest::newRow("3") << u"yyyy年mm月dd日"_qs << u"2012年06月16日"_qs;
    QTest::newRow("4") << u"yyyy年mm月dd日  hh:nn"_qs << u"2012年06月16日  09:05"_qs;
    // 2012 is year 24 of Heisei, since 1989 is year 1, so gggee gives 平成24.
    QTest::newRow("5") << u"gggee年mm月dd日"_qs << u"平成24年06月16日"_qs;
    QTest::newRow("6") << u"gggee年mm月dd日  hh:nn"_qs << u"平成24年06月16日  09:05"_qs;
    // A single g gives the era's one-letter Latin initial, H for Heisei.
    QTest::newRow("7") << u"gee年mm月dd日"_qs << u"H24年06月16日"_qs;
    QTest::newRow("8") << u"gee年mm月dd日  hh:nn"_qs << u"H24年06月16日  09:05"_qs;
}

void tst_DateFormat::offeredPatterns()
{
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(FormatDate(pattern, at(2012, 6, 16, 9, 5)), expected);
}

void tst_DateFormat::tokens_data()
{
    // All on Saturday 16 June 2012, 09:05 (day 168 of a year that began on a Sunday).
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    QTest::newRow("yy") << u"yy"_qs << u"12"_qs;
    // Single letters print without padding: month 6, day 16, hour 9, minute 5, and e the era year
    // 24.
    QTest::newRow("unpadded") << u"m/d h:n e"_qs << u"6/16 9:5 24"_qs;
    QTest::newRow("seconds") << u"s ss"_qs << u"0 00"_qs;
    // Token letters match in either case, so YYYY and GGGEE format like their lower-case forms.
    QTest::newRow("upper case") << u"YYYY/MM/DD HH:NN GGGEE"_qs << u"2012/06/16 09:05 平成24"_qs;
    QTest::newRow("mixed case") << u"Yyyy/mM/Dd"_qs << u"2012/06/16"_qs;
    QTest::newRow("gg") << u"gg"_qs << u"平"_qs;
    QTest::newRow("short weekday") << u"ddd aaa"_qs << u"土 土"_qs;
    QTest::newRow("long weekday") << u"dddd aaaa"_qs << u"土曜日 土曜日"_qs;
    // w is the weekday counted from Sunday as 1 (Saturday gives 7), ww the week of the year ((168
    // - 1) / 7 + 1 = 24), q the quarter and y the day of the year.
    QTest::newRow("w ww q y") << u"w ww q y"_qs << u"7 24 2 168"_qs;
    // Longest token first.
    QTest::newRow("yyyyy") << u"yyyyy"_qs << u"2012168"_qs;
    // yyy is yy then y, ddddd is dddd then d, gggg is ggg then g, and eee is ee then e.
    QTest::newRow("yyy") << u"yyy"_qs << u"12168"_qs;
    QTest::newRow("ddddd") << u"ddddd"_qs << u"土曜日16"_qs;
    QTest::newRow("gggg") << u"gggg"_qs << u"平成H"_qs;
    QTest::newRow("eee") << u"eee"_qs << u"2424"_qs;
    // mm means minutes only when the last token before it is an hour.
    QTest::newRow("hh:mm") << u"hh:mm"_qs << u"09:05"_qs;
    QTest::newRow("h:m") << u"h:m"_qs << u"9:5"_qs;
    QTest::newRow("date then hh:mm") << u"yyyy/mm/dd hh:mm"_qs << u"2012/06/16 09:05"_qs;
    QTest::newRow("hh時mm分") << u"hh時mm分"_qs << u"09時05分"_qs;
    QTest::newRow("quoted literal between") << u"hh\"時\"mm\"分\""_qs << u"09時05分"_qs;
    // After nn the last token is a minute, not an hour, so mm prints the month 06.
    QTest::newRow("mm after minutes") << u"hh:nn mm/dd"_qs << u"09:05 06/16"_qs;
    // Only the first mm after hh becomes minutes (05); the second follows a minute token and
    // prints the month 06.
    QTest::newRow("mm twice after hh") << u"hh:mm:mm"_qs << u"09:05:06"_qs;
    QTest::newRow("mm before hh") << u"mm/dd hh"_qs << u"06/16 09"_qs;
    // The last token before mm is the seconds token s, so mm prints the month.
    QTest::newRow("mm after seconds") << u"h:n:s mm"_qs << u"9:5:0 06"_qs;
    // Literals.
    QTest::newRow("quotes") << u"\"yyyy\"yyyy"_qs << u"yyyy2012"_qs;
    // A quoted h is literal and does not count as an hour, so the mm after it is the month.
    QTest::newRow("quoted h is no hour") << u"\"h\"mm"_qs << u"h06"_qs;
    // A backslash prints the next character as it is; a doubled backslash prints one backslash.
    QTest::newRow("backslash") << u"\\y\\m\\d\\\\ yyyy"_qs << u"ymd\\ 2012"_qs;
    // An unclosed quote makes the rest of the pattern literal.
    QTest::newRow("open quote runs to the end") << u"yyyy\"mm dd"_qs << u"2012mm dd"_qs;
    // A backslash with nothing after it prints nothing.
    QTest::newRow("trailing backslash") << u"yyyy\\"_qs << u"2012"_qs;
    QTest::newRow("other characters") << u"年 月 日・#%-.,xz"_qs << u"年 月 日・#%-.,xz"_qs;
    // Only ASCII letters are tokens: the long s and the fullwidth Y print as written.
    QTest::newRow("non-ASCII letters are not tokens") << u"ſ Ｙ"_qs << u"ſ Ｙ"_qs;
    // A single a or a double aa is not a weekday token; the weekday rows use aaa and aaaa.
    QTest::newRow("lone a is literal") << u"a aa"_qs << u"a aa"_qs;
    QTest::newRow("empty") << QString() << QString();
}

void tst_DateFormat::tokens()
{
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(FormatDate(pattern, at(2012, 6, 16, 9, 5)), expected);
}

void tst_DateFormat::eraBoundaries_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected"); // ggg|gg|g|ee|e
    // With no era, the g tokens print nothing, and ee and e both give the full Gregorian year.
    QTest::newRow("before the first era") << QDate(1850, 1, 1) << u"|||1850|1850"_qs;
    QTest::newRow("day before Meiji") << QDate(1868, 9, 7) << u"|||1868|1868"_qs;
    // The first day of an era is year 1, which ee pads to 01.
    QTest::newRow("Meiji 1") << QDate(1868, 9, 8) << u"明治|明|M|01|1"_qs;
    QTest::newRow("last day of Meiji") << QDate(1912, 7, 29) << u"明治|明|M|45|45"_qs;
    QTest::newRow("Taisho 1") << QDate(1912, 7, 30) << u"大正|大|T|01|1"_qs;
    QTest::newRow("last day of Taisho") << QDate(1926, 12, 24) << u"大正|大|T|15|15"_qs;
    QTest::newRow("Showa 1") << QDate(1926, 12, 25) << u"昭和|昭|S|01|1"_qs;
    QTest::newRow("last day of Showa") << QDate(1989, 1, 7) << u"昭和|昭|S|64|64"_qs;
    QTest::newRow("Heisei 1") << QDate(1989, 1, 8) << u"平成|平|H|01|1"_qs;
    QTest::newRow("last day of Heisei") << QDate(2019, 4, 30) << u"平成|平|H|31|31"_qs;
    QTest::newRow("Reiwa 1") << QDate(2019, 5, 1) << u"令和|令|R|01|1"_qs;
    QTest::newRow("Reiwa 8") << QDate(2026, 11, 24) << u"令和|令|R|08|8"_qs;
}

void tst_DateFormat::eraBoundaries()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    // The second check takes only the ggg field, the text before the first '|', so before Meiji it
    // expects an empty era name.
    QCOMPARE(FormatDate(u"ggg|gg|g|ee|e"_qs, QDateTime(date, QTime(12, 0), Qt::UTC)), expected);
    QCOMPARE(japaneseEraOf(date).name, expected.section(u'|', 0, 0));
}

void tst_DateFormat::twelveHourClock_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("expected");
    QTest::newRow("morning") << u"h:nn AM/PM"_qs << QTime(9, 5) << u"9:05 AM"_qs;
    // A marker switches the hour to 1 to 12: 0:30 gives 12:30 AM and 12:00 gives 12 pm.
    QTest::newRow("midnight") << u"hh:nn AM/PM"_qs << QTime(0, 30) << u"12:30 AM"_qs;
    QTest::newRow("noon") << u"hh:nn am/pm"_qs << QTime(12, 0) << u"12:00 pm"_qs;
    QTest::newRow("afternoon A/P") << u"h:nn A/P"_qs << QTime(13, 45) << u"1:45 P"_qs;
    QTest::newRow("late a/p") << u"hh:nn a/p"_qs << QTime(23, 59) << u"11:59 p"_qs;
    // The marker keeps the case of whichever half is chosen: Am before noon, pM after.
    QTest::newRow("case as written, am") << u"h Am/pM"_qs << QTime(3, 0) << u"3 Am"_qs;
    QTest::newRow("case as written, pm") << u"h Am/pM"_qs << QTime(15, 0) << u"3 pM"_qs;
    // A marker placed before the hour still makes hh a 12-hour value (15:05 gives 03), and mm
    // after hh is minutes.
    QTest::newRow("marker first") << u"AM/PM hh:mm"_qs << QTime(15, 5) << u"PM 03:05"_qs;
    QTest::newRow("no marker") << u"hh:nn"_qs << QTime(15, 5) << u"15:05"_qs;
    // A quoted marker is literal text, so the hour stays on the 24-hour clock.
    QTest::newRow("quoted marker is text") << u"hh \"AM/PM\""_qs << QTime(15, 5) << u"15 AM/PM"_qs;
}

void tst_DateFormat::twelveHourClock()
{
    QFETCH(QString, pattern);
    QFETCH(QTime, time);
    QFETCH(QString, expected);
    QCOMPARE(FormatDate(pattern, QDateTime(QDate(2012, 6, 16), time, Qt::UTC)), expected);
}

void tst_DateFormat::weekdayAndWeek_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected"); // w|ww|aaa|dddd|q|y
    // 17 June 2012 is the Sunday after day 168, so a new week, week 25, starts on it.
    QTest::newRow("Sunday") << QDate(2012, 6, 17) << u"1|25|日|日曜日|2|169"_qs;
    QTest::newRow("Monday") << QDate(2012, 6, 18) << u"2|25|月|月曜日|2|170"_qs;
    QTest::newRow("Jan 1 on Saturday") << QDate(2011, 1, 1) << u"7|1|土|土曜日|1|1"_qs;
    // 1 January 2011 is a Saturday, alone in week 1; the Sunday after it starts week 2.
    QTest::newRow("first Sunday starts week 2") << QDate(2011, 1, 2) << u"1|2|日|日曜日|1|2"_qs;
    QTest::newRow("Dec 31 of 2011") << QDate(2011, 12, 31) << u"7|53|土|土曜日|4|365"_qs;
    // 2000 is a leap year that began on a Saturday, so 31 December, day 366, falls in week 54.
    QTest::newRow("week 54 in a leap year from Saturday")
        << QDate(2000, 12, 31) << u"1|54|日|日曜日|4|366"_qs;
    QTest::newRow("Jan 1 on Sunday") << QDate(2012, 1, 1) << u"1|1|日|日曜日|1|1"_qs;
    QTest::newRow("Jan 7 on Saturday") << QDate(2012, 1, 7) << u"7|1|土|土曜日|1|7"_qs;
    QTest::newRow("Wednesday") << QDate(2012, 9, 19) << u"4|38|水|水曜日|3|263"_qs;
}

void tst_DateFormat::weekdayAndWeek()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(FormatDate(u"w|ww|aaa|dddd|q|y"_qs, QDateTime(date, QTime(8, 0), Qt::UTC)), expected);
}

void tst_DateFormat::invalidDateGivesEmptyText()
{
    // A default QDateTime is invalid, and FormatDate gives empty text for it whatever the pattern.
    QVERIFY(FormatDate(u"yyyy/mm/dd"_qs, QDateTime()).isEmpty());
}

QTEST_GUILESS_MAIN(tst_DateFormat)
#include "tst_DateFormat.moc"

#pragma once
// Date patterns of the stamp and of the date-stamp page's sample.
//
// Tokens (letters match in either case; at each position the longest token wins):
//   yyyy year, 4 digits   yy year, 2 digits   y day of the year
//   mm / m   month, 2 digits / unpadded; minutes when the last token before them is h or hh
//            (any literal text may stand between, as in "hh:mm" or "hh時mm分")
//   dd / d   day          ddd, aaa short weekday (日 … 土)   dddd, aaaa long weekday (日曜日 …)
//   hh / h   hour 0..23, or 1..12 when the pattern holds a 12-hour marker
//   nn / n   minute       ss / s   second (always 00 / 0: a stamp carries no seconds)
//   ggg era name (平成)   gg its first character (平)   g its Latin initial (H)
//   ee / e   year within the era, 2 digits / unpadded (the Gregorian year before 1868-09-08)
//   w weekday 1..7 from Sunday   ww week of the year (weeks start on Sunday; week 1 holds 1 January)
//   q quarter   AM/PM, A/P (any case) 12-hour marker, printed in the case written
//   "text" copied without the quotes   \c copies c   anything else is copied as it stands
#include <QDateTime>
#include <QString>

// The empty text for an invalid date-time.
QString FormatDate(const QString& pattern, const QDateTime& dt);

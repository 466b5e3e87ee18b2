/*
 * Turns a pattern into a list of pieces (runs of literal text and tokens) in one pass, then walks
 * those pieces against one date-time to build the text. parse() matches tokens in either ASCII
 * case against a table ordered longest first, merges neighbouring literals, and reads m or mm as
 * minutes when the token before them is an hour. FormatDate() first scans every piece for a
 * 12-hour marker, because a marker anywhere changes every hour token, even one written before it.
 * It then works out the hour, the weekday and the era once, and appends each piece's text.
 */
#include "common/DateFormat.h"

#include "common/JapaneseEra.h"

#include <vector>

namespace
{

enum class Tok {
    Literal,
    Year4,
    Year2,
    DayOfYear,
    Month2,
    Month1,
    Day2,
    Day1,
    WeekdayShort,
    WeekdayLong,
    Hour2,
    Hour1,
    Minute2,
    Minute1,
    Second2,
    Second1,
    EraName,
    EraChar,
    EraInitial,
    EraYear2,
    EraYear1,
    Weekday,
    WeekOfYear,
    Quarter,
    AmPm,
    AP,
};

// word is kept in lower case because matchesAt folds only the pattern's characters before
// comparing.
struct TokenWord {
    const char* word; // lower case, ASCII
    Tok tok;
};

// Longest first, so "dddd" is tried before "ddd", "dd" and "d".
constexpr TokenWord kWords[] = {
    { "am/pm", Tok::AmPm },
    { "yyyy", Tok::Year4 },
    { "dddd", Tok::WeekdayLong },
    { "aaaa", Tok::WeekdayLong },
    { "ddd", Tok::WeekdayShort },
    { "aaa", Tok::WeekdayShort },
    { "ggg", Tok::EraName },
    { "a/p", Tok::AP },
    { "yy", Tok::Year2 },
    { "mm", Tok::Month2 },
    { "dd", Tok::Day2 },
    { "hh", Tok::Hour2 },
    { "nn", Tok::Minute2 },
    { "ss", Tok::Second2 },
    { "gg", Tok::EraChar },
    { "ee", Tok::EraYear2 },
    { "ww", Tok::WeekOfYear },
    { "y", Tok::DayOfYear },
    { "m", Tok::Month1 },
    { "d", Tok::Day1 },
    { "h", Tok::Hour1 },
    { "n", Tok::Minute1 },
    { "s", Tok::Second1 },
    { "g", Tok::EraInitial },
    { "e", Tok::EraYear1 },
    { "w", Tok::Weekday },
    { "q", Tok::Quarter },
};

struct Piece {
    Tok tok;
    QString text; // the literal text, or the token as written (markers keep its case)
};

// ASCII-only case folding: a wider folding would turn letters such as "ſ" into tokens.
bool matchesAt(const QString& pattern, int pos, const char* word)
{
    // Fails when the pattern ends before the word does: at a trailing "yyy", "yyyy" fails and "yy"
    // matches, leaving "y".
    for (int k = 0; word[k]; ++k) {
        if (pos + k >= pattern.size())
            return false;
        const char16_t c = pattern.at(pos + k).unicode();
        const char16_t lower = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        if (lower != char16_t(word[k]))
            return false;
    }
    return true;
}

void appendLiteral(std::vector<Piece>& pieces, const QString& text)
{
    // Merging keeps one Literal piece per run, so unmatched "ab" becomes one piece "ab".
    if (!pieces.empty() && pieces.back().tok == Tok::Literal)
        pieces.back().text += text;
    else
        pieces.push_back({ Tok::Literal, text });
}

std::vector<Piece> parse(const QString& pattern)
{
    std::vector<Piece> pieces;
    bool afterHour = false; // the last token was h or hh; literals in between do not count
    int i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        if (c == u'"') {
            // An unclosed quote makes the rest of the pattern literal: end becomes the size, and i
            // = size + 1 ends the loop.
            const int close = pattern.indexOf(u'"', i + 1);
            const int end = close < 0 ? pattern.size() : close;
            appendLiteral(pieces, pattern.mid(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        if (c == u'\\') {
            // A trailing backslash copies nothing; i moves past the end and the loop stops.
            if (i + 1 < pattern.size())
                appendLiteral(pieces, pattern.mid(i + 1, 1));
            i += 2;
            continue;
        }
        const TokenWord* found = nullptr;
        // The first hit in the longest-first table wins, so "dddd" never splits into "ddd" and
        // "d".
        for (const TokenWord& w : kWords) {
            if (matchesAt(pattern, i, w.word)) {
                found = &w;
                break;
            }
        }
        if (!found) {
            appendLiteral(pieces, QString(c));
            ++i;
            continue;
        }
        const int len = int(qstrlen(found->word));
        Tok tok = found->tok;
        // Only the parse path that ends here sets afterHour; literals leave it alone. So in
        // "hh時mm分", "mm" becomes Minute2, while in "mm/dd" it stays Month2.
        if (afterHour && tok == Tok::Month2)
            tok = Tok::Minute2;
        else if (afterHour && tok == Tok::Month1)
            tok = Tok::Minute1;
        // Any other token clears the flag, so in "h d m" the "m" is a month.
        afterHour = (tok == Tok::Hour2 || tok == Tok::Hour1);
        // The token keeps its written case, which AmPm and AP print back.
        pieces.push_back({ tok, pattern.mid(i, len) });
        i += len;
    }
    return pieces;
}

QString twoDigits(int v)
{
    // Pads to at least two digits but never cuts: 5 gives "05", and 123 stays "123".
    return QString::number(v).rightJustified(2, u'0');
}

// Indexed by sunday0, so index 0 is Sunday.
const char16_t* const kWeekdayShort[7] = { u"日", u"月", u"火", u"水", u"木", u"金", u"土" };
const char16_t* const kWeekdayLong[7]
    = { u"日曜日", u"月曜日", u"火曜日", u"水曜日", u"木曜日", u"金曜日", u"土曜日" };

} // namespace

QString FormatDate(const QString& pattern, const QDateTime& dt)
{
    if (!dt.isValid())
        return QString();
    const QDate date = dt.date();
    const QTime time = dt.time();
    const std::vector<Piece> pieces = parse(pattern);

    bool twelveHour = false;
    // The whole list is checked first, so "AM/PM h" and "h AM/PM" both give a 12-hour h.
    for (const Piece& p : pieces)
        twelveHour = twelveHour || p.tok == Tok::AmPm || p.tok == Tok::AP;
    int hour = time.hour();
    if (twelveHour) {
        // 0 becomes 12, 13 becomes 1, and 12 stays 12.
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }
    // Taken from the 24-hour clock, not from the folded hour.
    const bool pm = time.hour() >= 12;
    const int sunday0 = date.dayOfWeek() % 7; // Qt counts Monday 1 .. Sunday 7
    const JapaneseEraYear era = japaneseEraOf(date);

    QString out;
    for (const Piece& p : pieces) {
        switch (p.tok) {
        case Tok::Literal:
            out += p.text;
            break;
        case Tok::Year4:
            // Pads short years: 800 prints "0800".
            out += QString::number(date.year()).rightJustified(4, u'0');
            break;
        case Tok::Year2:
            // 2024 prints "24".
            out += twoDigits(date.year() % 100);
            break;
        case Tok::DayOfYear:
            out += QString::number(date.dayOfYear());
            break;
        case Tok::Month2:
            out += twoDigits(date.month());
            break;
        case Tok::Month1:
            out += QString::number(date.month());
            break;
        case Tok::Day2:
            out += twoDigits(date.day());
            break;
        case Tok::Day1:
            out += QString::number(date.day());
            break;
        case Tok::WeekdayShort:
            out += QString::fromUtf16(kWeekdayShort[sunday0]);
            break;
        case Tok::WeekdayLong:
            out += QString::fromUtf16(kWeekdayLong[sunday0]);
            break;
        case Tok::Hour2:
            out += twoDigits(hour);
            break;
        case Tok::Hour1:
            out += QString::number(hour);
            break;
        case Tok::Minute2:
            out += twoDigits(time.minute());
            break;
        case Tok::Minute1:
            out += QString::number(time.minute());
            break;
        case Tok::Second2:
            // Prints zero whatever the seconds of dt.
            out += QStringLiteral("00");
            break;
        case Tok::Second1:
            out += QStringLiteral("0");
            break;
        case Tok::EraName:
            out += era.name;
            break;
        case Tok::EraChar:
            // Empty before the first era, when the name is empty.
            out += era.name.left(1);
            break;
        case Tok::EraInitial:
            out += era.initial;
            break;
        case Tok::EraYear2:
            // Before the first era, era.year is the Gregorian year, so 1850 prints "1850".
            out += twoDigits(era.year);
            break;
        case Tok::EraYear1:
            out += QString::number(era.year);
            break;
        case Tok::Weekday:
            out += QString::number(sunday0 + 1);
            break;
        case Tok::WeekOfYear: {
            const int jan1Sunday0 = QDate(date.year(), 1, 1).dayOfWeek() % 7;
            // The offset counts the days of the first partial week. If 1 January is a Wednesday
            // (3), then 5 January gives (4 + 3) / 7 + 1 = 2, because the Sunday starts week 2.
            out += QString::number((date.dayOfYear() - 1 + jan1Sunday0) / 7 + 1);
            break;
        }
        case Tok::Quarter:
            // April gives (3) / 3 + 1 = 2.
            out += QString::number((date.month() - 1) / 3 + 1);
            break;
        case Tok::AmPm:
            // "am/pm" written as "am/PM" prints "am" before noon and "PM" from noon on.
            out += pm ? p.text.mid(3, 2) : p.text.left(2);
            break;
        case Tok::AP:
            out += pm ? p.text.mid(2, 1) : p.text.left(1);
            break;
        }
    }
    return out;
}

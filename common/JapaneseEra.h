#pragma once
// The Japanese calendar eras, kept in one table so that a new era is one line.
#include <QDate>
#include <QString>

struct JapaneseEraYear {
    QString name; // full era name ("平成"); empty before the first era of the table
    QString initial; // one-letter Latin initial ("H"); empty before the first era
    int year = 0; // year within the era from 1; the Gregorian year before the first era
};

// The era a calendar day falls in. An invalid date gives an empty name and year 0.
JapaneseEraYear japaneseEraOf(const QDate& date);

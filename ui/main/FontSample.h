#pragma once
// The stamp font as the date-stamp page describes and draws it.
#include <QFont>
#include <QString>

struct Settings;

// "name，style，size pt" with full-width commas; the style is 標準, 太字, 斜体 or "太字 斜体";
// the size in general number format (9, 10.5).
QString fontDescription(const QString& name, bool bold, bool italic, double points);

// The stamp font of the record; an empty name keeps the platform's default typeface and a
// size of 0 or less keeps the default size (a font cannot be drawn at 0 points).
QFont sampleFont(const Settings& s);

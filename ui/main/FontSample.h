#pragma once
// The stamp font as the date-stamp page describes and draws it.
#include <QFont>
#include <QString>

struct Settings;

// "name，style，size pt" with full-width commas; the style is 標準, 太字, 斜体 or "太字 斜体";
// the size in general number format (9, 10.5).
QString fontDescription(const QString& name, bool bold, bool italic, double points);

// The stamp font of the record, looked up as the stamp looks it up (engine stampFont: the same
// name, substitutions and style), at the record's point size; a size of 0 or less keeps the
// default size (a font cannot be drawn at 0 points).
QFont sampleFont(const Settings& s);

// The installed family that draws the stamp: "IPAGothic" for a preset's "ＭＳ ゴシック".
QString drawnFamily(const Settings& s);

// The font the font dialog opens on: the drawn family (a dialog given a name it does not list
// would open on another family), the record's style and size.
QFont fontDialogStart(const Settings& s);

// Takes the dialog's answer into the record. An answer that shows the face the dialog opened on
// changes nothing; a family that draws as the stored name does keeps the stored name, so
// confirming the dialog untouched never rewrites "ＭＳ ゴシック" or its style.
void takeChosenFont(Settings& s, const QFont& chosen);

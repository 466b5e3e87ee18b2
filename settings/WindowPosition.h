#pragma once
// The window position file: programFolder()/<executable base name>.ini, one section per window
// ("Main", "Progress", "SelectFolder", "Preview") with Top and Left in twips (1/1440 inch). No widgets
// here: the window passes its sizes in and applies the returned position itself.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace WindowPosition
{

QString filePath();

// Twips per pixel at a logical dpi (15 at 96 dpi).
double twipsPerPixel(double logicalDpi);

// One axis in twips: storedTwips when it is 1 or more, else the centred position.
int centredTwips(int storedTwips, int screenPx, int windowPx, double logicalDpi);

// Where a window goes, in pixels. A stored value of 1 twip or more is used as read (even off
// the screen); below 1 the axis is centred: (screen - window) in twips rounded halves to even,
// halved toward zero, 0 when negative.
QPoint restoredPosition(
    int storedTopTwips, int storedLeftTwips, QSize screenPx, QSize windowPx, double logicalDpi);

// Reads Top then Left of `section` and returns restoredPosition() for them.
QPoint restore(const QString& section, QSize screenPx, QSize windowPx, double logicalDpi);

// The same on a screen that stands at screenPx.topLeft() of the desktop: a centred axis is
// centred on that screen; a stored value is a desktop coordinate, as store() wrote it.
QPoint restore(const QString& section, const QRect& screenPx, QSize windowPx, double logicalDpi);

// Writes Top then Left (twips, whole numbers as plain digits) of `section`; the file and the
// section are created when missing, other sections stay as they were. Returns false when a
// write failed (callers may ignore it: a lost position is not reported).
bool store(const QString& section, QPoint positionPx, double logicalDpi);

// A window the user sizes keeps its size too: Width and Height (twips) beside Top and Left,
// all four written in one replacement of the file.
bool store(const QString& section, QPoint positionPx, QSize sizePx, double logicalDpi);

// Width and Height of `section` in pixels; invalid when either is missing or below 1 twip.
QSize restoreSize(const QString& section, double logicalDpi);

} // namespace WindowPosition

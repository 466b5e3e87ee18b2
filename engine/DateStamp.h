#pragma once
// The date stamp: the photo's EXIF shooting date, formatted with the user's pattern and drawn
// on the composed picture (after compositing, before sharpening).
#include "engine/kit/ImageKit.h"

#include <QPoint>
#include <QString>

struct StampSettings {
    QString format; // date pattern (see FormatDate)
    TextInfo text; // font, size and colour
    int posH = 0, posV = 0; // 0 left/top, 1 centre, 2 right/bottom
    int marginH = 0, marginV = 0; // pixels from the chosen edge (the run copies the record's)
};

// "2012:06:16 09:05:41" -> "2012/06/16 09:05" (month/day 00 become 01). Each field is read as
// leading digits after blanks (none gives 0). Empty when the text is not a valid calendar date
// and time (year 0000, month 13, day 32, hour 24, an empty or blank text).
QString GetExifDateText(const QString& exifDateTime);

// Top-left corner, in pixels, of a w x h text on a Wr x Hr picture. Centring ignores the
// margins; halves drop toward zero; a negative coordinate becomes 0; an unknown position gives 0.
QPoint stampPosition(int Wr, int Hr, int w, int h, int posH, int posV, int marginH, int marginV);

enum class StampResult {
    Drawn,
    NothingToDraw, // no or invalid date, or an empty stamp text: the photo goes out as it is
    Failed, // the kit could not measure or draw the text; the failure reason says why
};

// Draws the stamp for exif's date on image in place.
StampResult DrawDateStamp(ImageKit& kit, ImageHandle image, const ExifInfo& exif, const StampSettings& s);

#pragma once
// Output names from a pattern of tokens, made of characters every file system can hold.
//
//   {title}          the source's title (the name before its first ".")
//   {date}           the shooting date as yyyymmdd; {date:PATTERN} in any FormatDate pattern
//                    ("{date:gggee年mm月dd日}" included); empty when the date is not known
//   {counter}        the source's place in the list, 1, 2, ...; {counter:N} zero-padded to N digits
//   {folder}         the source's subfolder below the source folder ("2024/06" -> "2024_06"),
//                    empty for a photo at the top
// Anything else, an unknown "{...}" included, is copied as typed.
#include <QDateTime>
#include <QString>

class ImageKit;

struct NameFacts {
    QString title;
    QString folder; // relative, "/"-separated; empty at the top
    QDateTime shot; // invalid: not known
    int counter = 1;
};

// An empty pattern or "{title}" alone: the output keeps the source's title exactly, as every
// preset before patterns did.
bool isTitlePattern(const QString& pattern);
bool patternUsesDate(const QString& pattern);

// The pattern filled in and made safe (SafeFileName).
QString ExpandNamePattern(const QString& pattern, const NameFacts& facts);

// Control characters and \ / : * ? " < > | become "_", trailing dots and blanks go, a device
// name (CON, NUL, COM1...) gets a "_" in front, and the name is cut to 180 UTF-8 bytes at a
// character boundary, leaving room for a number, an extension and the temporary file's suffix.
// Never empty ("_").
QString SafeFileName(const QString& name);

// The name numbering could have made this one from: trailing "_<digits>" parts removed
// ("a_2_3" -> "a"). Every candidate of "add a number" for a name shares it with the name.
QString NumberingStem(const QString& name);

// "dir/a.jpg" with extension ".jpg" and n = 2 -> "dir/a_2.jpg".
QString NumberedPath(const QString& path, const QString& extension, int n);

// The source's subfolder inside the source folder ("2024/06/a.jpg" -> "2024/06"; "a.jpg" -> "").
QString SourceSubfolder(const QString& sourceName);

// The shooting date as a wall-clock time (carried as Qt::UTC, never converted): the EXIF date
// of a JPEG (markers only, no decode) or a camera RAW (LibRaw's metadata), else the file's
// modification time on the local clock.
QDateTime ShootingDate(const ImageKit& kit, const QString& sourcePath);

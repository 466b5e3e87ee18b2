#pragma once
// What a source file holds, read from its first bytes rather than its name, so a PNG named
// .heic is read as the PNG it is and a text file named .webp fails cleanly.
#include <QByteArray>
#include <QString>

enum class SourceKind { Unknown, Jpeg, Bmp, Png, Tiff, Webp, Heif, Jxl, Raw };

// From the first 32 bytes (or fewer) of a file.
SourceKind sniffSourceKind(const QByteArray& head);
// Reads the first bytes of the file (and, for what begins as a TIFF, asks whether it is a
// camera RAW); Unknown when it cannot be read.
SourceKind sniffSourceFile(const QString& path);

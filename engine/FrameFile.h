#pragma once
// The frame bitmap of a run: the file the frame list shows for a title, and its load with the
// reason a failure leaves naming the file.
#include "engine/kit/ImageKit.h"

#include <QString>

// The file of the Frame folder below programFolder that the frame list shows under title,
// with its real name: "UPPER.BMP" for UPPER, "flower.spring.bmp" for flower. Where several
// files share the title, title + ".bmp" itself wins, else the first listed. With no listed
// file the path is title + ".bmp" in that folder, so a failure names the file expected; an
// empty title (no frame chosen, or an empty list) gives an empty path.
QString FrameFilePath(const QString& programFolder, const QString& title);

// IKBmpFileLoad of the frame; on failure the reason names the frame file, or says that no
// frame is chosen when framePath is empty.
ImageHandle LoadFrameBitmap(ImageKit& kit, const QString& framePath);

#pragma once
// Pictures, settings and colour checks shared by the batch-run tests.
#include "engine/BatchRun.h"
#include "settings/Settings.h"

#include <QColor>
#include <QImage>
#include <QSize>

namespace BatchRunFixtures
{

inline const QColor kRed(230, 20, 20);
inline const QColor kGreen(20, 200, 20);
inline const QColor kBlue(20, 20, 230);

// Writes a w x h picture of one colour; the ending picks the encoder.
inline bool makePicture(ImageKit& kit, const QString& path, const QColor& c, int w = 64, int h = 48)
{
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(c);
    const ImageHandle handle = kit.adopt(img);
    const bool ok = path.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive)
        ? kit.IKBmpFileSave(path, handle)
        : kit.IKJpegFileSave(path, handle, false, 95, 2);
    kit.IKFreeMemory(handle);
    return ok;
}

// The centre colour and size of a JPEG output, decoded by the kit.
struct Decoded {
    QSize size;
    QColor centre;
};
inline Decoded decode(ImageKit& kit, const QString& path)
{
    Decoded d;
    const ImageHandle h = kit.IKJpegFileLoad(path);
    if (h == 0)
        return d;
    const QImage img = kit.toQImage(h);
    kit.IKFreeMemory(h);
    d.size = img.size();
    d.centre = img.pixelColor(img.width() / 2, img.height() / 2);
    return d;
}

inline bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

inline Settings smallJpegSettings(const QString& in, const QString& out, bool overWrite)
{
    Settings s;
    s.kihon.InportFolder = in;
    s.kihon.ExportFolder = out;
    s.kihon.OverWrite = overWrite ? 1 : 0;
    s.kihon.NewWidth = 32;
    s.kihon.NewHeight = 24;
    s.type.Type = 0;
    s.type.JpegQuality = 95;
    s.backImage.IsSafeZone = 0;
    return s;
}

// The colour a file name stands for in the tests below ("r" red, "g" green, "b" blue).
inline QColor colourOf(const QString& code)
{
    return code == QLatin1String("r") ? kRed : code == QLatin1String("g") ? kGreen : kBlue;
}

} // namespace BatchRunFixtures

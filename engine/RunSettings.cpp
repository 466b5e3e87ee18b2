/*
 * Turns the settings record into the values a batch run uses. fromSettings maps the record's
 * integer flags to bools, picks the background colour, clamps the safe zone, rounds the font size
 * and opacity, and builds the frame bitmap's path. resize() and output() then copy their groups of
 * those values into the resize step's and the writer's settings.
 */
#include "engine/RunSettings.h"

#include "common/Rounding.h"

#include <QtGlobal>

namespace
{

// Choice 1 gives 1, choice 2 gives 0, and 0 or any out-of-range value gives 2.
int downSampCodeFor(int choice)
{
    // The choices are listed from no down-sampling up; the encoder counts the other way.
    switch (choice) {
    case 1:
        return 1;
    case 2:
        return 0;
    default:
        return 2;
    }
}

} // namespace

RunSettings RunSettings::fromSettings(const Settings& s, const QString& programFolder)
{
    RunSettings r;
    if (const OutputFormat* format = outputFormatForType(s.type.Type))
        r.formatKey = QLatin1String(format->key);
    r.width = s.kihon.NewWidth;
    r.height = s.kihon.NewHeight;
    r.keep = s.kihon.Keep != 0;
    r.trim = s.kihon.Trimming != 0;
    r.jpegQuality = s.type.JpegQuality;
    r.downSampCode = downSampCodeFor(s.type.JpegDownSamp);

    // BackColor 1 is black, 2 is the record's own RGB, and any other value is white.
    switch (s.backImage.BackColor) {
    case 1:
        r.backRed = r.backGreen = r.backBlue = 0;
        break;
    case 2:
        r.backRed = s.backImage.Red;
        r.backGreen = s.backImage.Green;
        r.backBlue = s.backImage.Blue;
        break;
    default:
        r.backRed = r.backGreen = r.backBlue = 255;
        break;
    }
    r.isSafeZone = s.backImage.IsSafeZone != 0;
    // Out-of-range percentages are pulled in: 30 becomes 50 and 120 becomes 100.
    r.safeZone = qBound(50, s.backImage.SafeZone, 100);

    const Settings::TimeStamp& t = s.timeStamp;
    r.isTimeStamp = t.IsTimeStamp != 0;
    r.stamp.format = t.Format;
    r.stamp.text.fontName = t.FontName;
    r.stamp.text.pointSize = roundHalfEven(t.FontSize);
    r.stamp.text.bold = t.FontBold;
    r.stamp.text.italic = t.FontItalic;
    r.stamp.text.color = t.FontColor;
    r.stamp.posH = t.PosH;
    r.stamp.posV = t.PosV;
    r.stamp.marginH = t.MarginH;
    r.stamp.marginV = t.MarginV;

    r.isFrame = s.frame.IsFrame != 0;
    r.frameSize = s.frame.FrameSize != 0;
    // JoinFolderAndName adds "/" only if programFolder lacks one, so "app" and "app/" both give
    // "app/Frame/<Frame>.bmp".
    r.framePath
        = JoinFolderAndName(programFolder, QStringLiteral("Frame/")) + s.frame.Frame + QStringLiteral(".bmp");
    // Trans 50 gives 127.5, which rounds half to even as 128; Trans 100 gives 255.
    r.opacity = roundHalfEven(s.frame.Trans * 255.0 / 100.0);
    r.keyRed = s.frame.Red;
    r.keyGreen = s.frame.Green;
    r.keyBlue = s.frame.Blue;

    r.isHokan = s.other.IsHokan != 0;
    r.isSharp = s.other.IsSharp != 0;
    r.sharp = s.other.Sharp;

    r.inportFolder = s.kihon.InportFolder;
    r.exportFolder = s.kihon.ExportFolder;
    // Only exactly 1 counts here, whereas the flags above take any nonzero value.
    r.overWrite = s.kihon.OverWrite == 1;
    r.modernSources = s.mivora.ModernSources == 1;
    return r;
}

ResizeSettings RunSettings::resize() const
{
    ResizeSettings f;
    f.W = width;
    f.H = height;
    f.safeZone = isSafeZone;
    f.percent = safeZone;
    f.interpolate = isHokan;
    f.red = backRed;
    f.green = backGreen;
    f.blue = backBlue;
    f.keep = keep;
    f.trim = trim;
    return f;
}

// Only the folder, format key, JPEG settings and overwrite flag are filled; every other option
// keeps its default.
OutputOptions RunSettings::output() const
{
    OutputOptions o;
    o.exportFolder = exportFolder;
    o.formatKey = formatKey;
    o.jpegQuality = jpegQuality;
    o.downSampCode = downSampCode;
    o.overWrite = overWrite;
    return o;
}

/*
 * Turns one settings record into the RunSettings a run uses, group by group: resizing, output,
 * time stamp, frame and finishing. Values whose range the key table knows are clamped again with
 * that table's min and max. Choices become the engine's enums and codes, and fractional values are
 * rounded. The record is only read, and the result is a new value.
 */
#include "runsetup/RunSettingsFromRecord.h"

#include "common/Rounding.h"
#include "engine/FrameFile.h"
#include "settings/SettingsFields.h"

#include <QtGlobal>

namespace
{

// Example: choice 0 (1x1) falls to the default and gives 2, choice 2 (2x2) gives 0, and any value
// outside 0..2 also gives 2.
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

RunSettings runSettingsFromRecord(const Settings& s, const QString& programFolder)
{
    RunSettings r;
    r.inportFolder = s.kihon.InportFolder;
    r.modernSources = s.mivora.ModernSources == 1;
    r.subfolders = s.mivora.Subfolders == 1;
    r.rawEmbeddedPreview = s.mivora.RawEmbeddedPreview == 1;

    ResizeSettings& fit = r.resize;
    fit.W = s.kihon.NewWidth;
    fit.H = s.kihon.NewHeight;
    // Keep and Trimming count any non-zero value as on, whereas OverWrite and the Mivora flags
    // need exactly 1: a stored 2 turns Keep on but leaves Subfolders off.
    fit.keep = s.kihon.Keep != 0;
    fit.trim = s.kihon.Trimming != 0;
    // BackColor 1 is black and 2 takes the stored Red/Green/Blue; 0, or any other value, gives
    // white.
    switch (s.backImage.BackColor) {
    case 1:
        fit.red = fit.green = fit.blue = 0;
        break;
    case 2:
        fit.red = s.backImage.Red;
        fit.green = s.backImage.Green;
        fit.blue = s.backImage.Blue;
        break;
    default:
        fit.red = fit.green = fit.blue = 255;
        break;
    }
    fit.safeZone = s.backImage.IsSafeZone != 0;
    const SettingsField& zone = settingsField(SettingKey::SafeZone);
    // Clamped to the SafeZone row's range of 50..100, so a stored 30 becomes 50.
    fit.percent = qBound(zone.min, s.backImage.SafeZone, zone.max);
    fit.interpolate = s.other.IsHokan != 0;
    // Clamped before the cast, so the cast only ever sees 0, 1 or 2.
    fit.sizeMode = static_cast<SizeMode>(qBound(0, s.mivora.SizeMode, 2));
    fit.side = s.mivora.SideLength;
    fit.noEnlarge = s.mivora.NoEnlarge == 1;

    OutputOptions& out = r.output;
    out.exportFolder = s.kihon.ExportFolder;
    out.format = outputCodecForType(s.type.Type);
    out.quality = s.type.JpegQuality;
    out.downSampCode = downSampCodeFor(s.type.JpegDownSamp);
    out.overWrite = s.kihon.OverWrite == 1;
    // The one Subfolders key sets both the reading side (r.subfolders) and the output side.
    out.subfolders = s.mivora.Subfolders == 1;
    out.namePattern = s.mivora.NamePattern;
    out.addNumber = s.mivora.AddNumber == 1;
    const SettingsField& metadata = settingsField(SettingKey::Metadata);
    out.metadata = static_cast<MetadataPolicy>(qBound(metadata.min, s.mivora.Metadata, metadata.max));
    out.webpLossless = s.mivora.WebpLossless == 1;
    const SettingsField& speed = settingsField(SettingKey::AvifSpeed);
    out.avifSpeed = qBound(speed.min, s.mivora.AvifSpeed, speed.max);
    const SettingsField& effort = settingsField(SettingKey::JxlEffort);
    out.jxlEffort = qBound(effort.min, s.mivora.JxlEffort, effort.max);
    out.jxlLossless = s.mivora.JxlLossless == 1;
    out.jxlRecompressJpeg = s.mivora.JxlRecompressJpeg == 1;

    const Settings::TimeStamp& t = s.timeStamp;
    r.stamp.enabled = t.IsTimeStamp != 0;
    StampSettings& look = r.stamp.look;
    look.format = t.Format;
    look.text.fontName = t.FontName;
    look.text.pointSize = roundHalfEven(t.FontSize);
    look.text.bold = t.FontBold;
    look.text.italic = t.FontItalic;
    look.text.color = t.FontColor;
    look.posH = t.PosH;
    look.posV = t.PosV;
    look.marginH = t.MarginH;
    look.marginV = t.MarginV;

    r.frame.enabled = s.frame.IsFrame != 0;
    r.frame.takeFrameSize = s.frame.FrameSize != 0;
    r.frame.path = FrameFilePath(programFolder, s.frame.Frame);
    // Trans is a percent and the opacity runs 0..255: 40 gives 40 * 255 / 100 = 102, and 100 gives
    // 255.
    r.frame.opacity = roundHalfEven(s.frame.Trans * 255.0 / 100.0);
    r.frame.keyRed = s.frame.Red;
    r.frame.keyGreen = s.frame.Green;
    r.frame.keyBlue = s.frame.Blue;

    r.finish.sharpen = s.other.IsSharp != 0;
    r.finish.sharpness = s.other.Sharp;
    return r;
}

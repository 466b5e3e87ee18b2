#pragma once
// The example preset: every section and key in the order a save writes them (our own [Mivora]
// section last), with the example
// values (C:\Photo folders, 640 x 480, "ＭＳ ゴシック" 9 pt), as CP932 bytes with CRLF.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>

namespace testutil
{

inline const char* const kExamplePresetLines[] = {
    "[Kihon]",
    "InportFolder=C:\\Photo\\Inport",
    "ExportFolder=C:\\Photo\\Export",
    "OverWrite=0",
    "NewWidth=640",
    "NewHeight=480",
    "Fix43=1",
    "Keep=1",
    "Trimming=1",
    "[Type]",
    "Type=0",
    "JpegQuality=100",
    "JpegDownSamp=0",
    "[BackImage]",
    "BackColor=0",
    "Red=255",
    "Green=255",
    "Blue=255",
    "IsSafeZone=1",
    "SafeZone=80",
    "[TimeStamp]",
    "IsTimeStamp=0",
    "Format=yyyy/mm/dd",
    "FontName=\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E", // "ＭＳ ゴシック" in CP932
    "FontBold=0",
    "FontItalic=0",
    "FontSize=900",
    "FontColor=0",
    "PosH=2",
    "PosV=2",
    "MarginH=20",
    "MarginV=20",
    "[Frame]",
    "IsFrame=0",
    "Frame=",
    "Trans=100",
    "IsTrans=1",
    "Red=255",
    "Green=255",
    "Blue=255",
    "FrameSize=1",
    "[Other]",
    "IsHokan=1",
    "IsSharp=0",
    "Sharp=10",
    "[Mivora]",
    "ModernSources=0",
    "Subfolders=0",
    "SizeMode=0",
    "SideLength=1600",
    "NoEnlarge=0",
    "NamePattern={title}",
    "AddNumber=0",
    "Metadata=0",
    "WebpLossless=0",
    "AvifSpeed=9",
    "JxlEffort=7",
    "JxlLossless=0",
    "JxlRecompressJpeg=0",
    "RawEmbeddedPreview=0",
};

// The example preset; `replace` swaps whole lines ("Type=0" -> "Type=9"), and a null
// replacement drops the line.
inline QByteArray examplePreset(const QList<QPair<QByteArray, QByteArray>>& replace = {})
{
    QByteArray out;
    for (const char* line : kExamplePresetLines) {
        QByteArray l(line);
        for (const auto& r : replace)
            if (l == r.first)
                l = r.second;
        if (!l.isNull())
            out += l + "\r\n";
    }
    return out;
}

// The example preset with values set by key; a key that stands in two sections (Red, Green,
// Blue) takes the value in both.
inline QByteArray examplePresetWithValues(const QHash<QByteArray, QByteArray>& values)
{
    QByteArray out;
    for (const char* line : kExamplePresetLines) {
        QByteArray l(line);
        const int eq = l.indexOf('=');
        if (eq >= 0 && values.contains(l.left(eq)))
            l = l.left(eq + 1) + values.value(l.left(eq));
        out += l + "\r\n";
    }
    return out;
}

} // namespace testutil

#pragma once
// The settings record: every value of one preset, a plain value in six groups named after the
// preset file's sections, each field named after its key. The main window owns the one live
// record; presets load and save it; the batch run only reads it.
#include <QString>

struct Settings {
    struct Kihon {
        QString InportFolder;   // source folder (path)
        QString ExportFolder;   // target folder (path)
        int OverWrite = 0;      // flag: 1 = never replace an existing output file
        int NewWidth = 5000;    // output width, pixels, 1..5000
        int NewHeight = 5000;   // output height, pixels, 1..5000
        int Fix43 = 1;          // flag: couple width and height 4:3 while editing
        int Keep = 1;           // flag: keep the photo's aspect ratio
        int Trimming = 1;       // flag: with Keep, fill and cut instead of fit
    } kihon;

    struct Type {
        int Type = 0;           // choice 0..6: JPEG, progressive JPEG, BMP, TIFF, TIFF LZW, GIF, PNG
        int JpegQuality = 100;  // 0..100
        int JpegDownSamp = 0;   // choice 0..2: 1x1, 2x1, 2x2
    } type;

    struct BackImage {
        int BackColor = 0;      // choice 0..2: white, black, custom (Red, Green, Blue)
        int Red = 255;          // 0..255
        int Green = 255;
        int Blue = 255;
        int IsSafeZone = 1;     // flag
        int SafeZone = 80;      // percent of the output area, 50..100
    } backImage;

    struct TimeStamp {
        int IsTimeStamp = 0;    // flag
        QString Format = QStringLiteral("yyyy/mm/dd");
        QString FontName;       // typeface; empty until set (the platform default)
        bool FontBold = false;
        bool FontItalic = false;
        double FontSize = 9.0;  // points, up to two decimals
        int FontColor = 0;      // packed red + green*256 + blue*65536
        int PosH = 2;           // choice 0..2: left, centre, right
        int PosV = 2;           // choice 0..2: top, centre, bottom
        int MarginH = 20;       // pixels, 0..999
        int MarginV = 20;       // pixels, 0..999
    } timeStamp;

    struct Frame {
        int IsFrame = 0;        // flag
        QString Frame;          // title of the chosen frame bitmap in the Frame folder
        int Trans = 100;        // opacity, percent 0..100
        int Red = 255;          // transparent (key) colour of the frame bitmap, 0..255 each
        int Green = 255;
        int Blue = 255;
        int FrameSize = 1;      // flag: output takes the frame bitmap's size
    } frame;

    struct Other {
        int IsHokan = 1;        // flag: interpolate when scaling
        int IsSharp = 0;        // flag
        int Sharp = 10;         // 0..100
    } other;

    // Keys of our own, after the six sections above.
    struct Mivora {
        int ModernSources = 0;  // flag: also read HEIC/HEIF/AVIF/WebP/PNG/TIFF, colour profiles to sRGB
    } mivora;
};

// The eight offered date patterns, in list order; the first is the default.
extern const char16_t* const kOfferedDatePatterns[8];

#pragma once
// The settings record: every value of one preset, a plain value in six groups named after the
// preset file's sections, each field named after its key. The main window owns the one live
// record; presets load and save it; the batch run only reads it.
#include <QString>

struct Settings {
    // Every field at its table row's initial value (settings/SettingsFields.cpp).
    Settings();

    struct Kihon {
        QString InportFolder; // source folder (path)
        QString ExportFolder; // target folder (path)
        int OverWrite; // flag: 1 = never replace an existing output file
        int NewWidth; // output width, pixels
        int NewHeight; // output height, pixels
        int Fix43; // flag: couple width and height 4:3 while editing
        int Keep; // flag: keep the photo's aspect ratio
        int Trimming; // flag: with Keep, fill and cut instead of fit
    } kihon;

    struct Type {
        int Type; // an OutputFormat, as stored (settings/OutputFormat.h)
        int JpegQuality;
        int JpegDownSamp; // choice: 1x1, 2x1, 2x2
    } type;

    struct BackImage {
        int BackColor; // choice: white, black, custom (Red, Green, Blue)
        int Red;
        int Green;
        int Blue;
        int IsSafeZone; // flag
        int SafeZone; // percent of the output area
    } backImage;

    struct TimeStamp {
        int IsTimeStamp; // flag
        QString Format;
        QString FontName; // typeface; empty until set (the platform default)
        bool FontBold;
        bool FontItalic;
        double FontSize; // points, up to two decimals
        int FontColor; // packed red + green*256 + blue*65536
        int PosH; // choice: left, centre, right
        int PosV; // choice: top, centre, bottom
        int MarginH; // pixels
        int MarginV; // pixels
    } timeStamp;

    struct Frame {
        int IsFrame; // flag
        QString Frame; // title of the chosen frame bitmap in the Frame folder
        int Trans; // opacity, percent
        int Red; // transparent (key) colour of the frame bitmap
        int Green;
        int Blue;
        int FrameSize; // flag: output takes the frame bitmap's size
    } frame;

    struct Other {
        int IsHokan; // flag: interpolate when scaling
        int IsSharp; // flag
        int Sharp;
    } other;

    // Keys of our own, after the six sections above.
    struct Mivora {
        int ModernSources; // flag: also read HEIC/HEIF/AVIF/WebP/PNG/TIFF, colour profiles to sRGB
        int Subfolders; // flag: also convert the source's subfolders, mirrored under the target
        int SizeMode; // choice: the W x H box, long side SideLength, short side SideLength
        int SideLength; // pixels, for the long- and short-side modes
        int NoEnlarge; // flag: never scale a photo up
        QString NamePattern; // output name with tokens ({title}, {date:...}, {counter:N}, {folder})
        int AddNumber; // flag: an output name already taken gets "_2", "_3"... (nothing is replaced)
        int Metadata; // 0 none, 1 the source's EXIF without location, 2 all of it (MetadataPolicy)
        int WebpLossless; // flag: WebP output keeps every pixel
        int AvifSpeed; // 0 (slowest, smallest) ..9 (fastest)
        int JxlEffort; // 1 (fastest) ..9 (smallest)
        int JxlLossless; // flag: JPEG XL output keeps every pixel
        int JxlRecompressJpeg; // flag: a JPEG whose pixels stay as they are keeps its own coefficients
        int RawEmbeddedPreview; // flag: a camera RAW gives its own JPEG preview when large enough
    } mivora;
};

// The eight offered date patterns, in list order; the first is the default.
extern const char16_t* const kOfferedDatePatterns[8];

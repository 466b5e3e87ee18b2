#pragma once
// The output formats. The values are what a preset stores under [Type] Type, so they never
// change; a new format takes the next value.
enum class OutputFormat : int {
    Jpeg = 0,
    ProgressiveJpeg = 1,
    Bmp = 2,
    Tiff = 3,
    TiffLzw = 4,
    Gif = 5,
    Png = 6,
    Webp = 7,
    Avif = 8,
    Jxl = 9,
};

inline constexpr int kOutputFormatCount = 10;

inline constexpr bool isJpeg(OutputFormat f)
{
    return f == OutputFormat::Jpeg || f == OutputFormat::ProgressiveJpeg;
}

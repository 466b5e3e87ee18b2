#include "settings/SettingsFields.h"

#include "settings/OutputFormat.h"

#include <QByteArray>

const char16_t* const kOfferedDatePatterns[8] = {
    u"yyyy/mm/dd",
    u"yyyy/mm/dd  hh:nn",
    u"yyyy年mm月dd日",
    u"yyyy年mm月dd日  hh:nn",
    u"gggee年mm月dd日",
    u"gggee年mm月dd日  hh:nn",
    u"gee年mm月dd日",
    u"gee年mm月dd日  hh:nn",
};

namespace
{

using K = SettingKey;
using IntRef = int* (*)(Settings&);
using TextRef = QString* (*)(Settings&);

constexpr int code(K id)
{
    return 1001 + static_cast<int>(id);
}

// Flag, Choice, Integer, Color. A missing key takes the initial value unless told otherwise.
SettingsField number(
    K id, const char* section, const char* key, FieldKind kind, int min, int max, int initial, IntRef ref)
{
    return { id, section, key, kind, min, max, initial, initial, nullptr, ref, nullptr, nullptr, nullptr,
        nullptr, code(id) };
}

// The output size: before any preset the largest picture; a preset must name it.
SettingsField size(K id, const char* key, int missing, IntRef ref)
{
    SettingsField f = number(id, "Kihon", key, FieldKind::Integer, 1, 5000, 5000, ref);
    f.missing = missing;
    f.required = true;
    return f;
}

// One of our own number keys: text that holds no number is an error, as for the sizes, instead
// of the platform's 0 (an empty SideLength would make 1 x 1 pictures, AvifSpeed= the slowest).
SettingsField own(SettingsField f)
{
    f.numberOnly = true;
    return f;
}

SettingsField flag(K id, const char* section, const char* key, int initial, IntRef ref)
{
    return number(id, section, key, FieldKind::Flag, 0, 1, initial, ref);
}

SettingsField text(
    K id, const char* section, const char* key, FieldKind kind, const char16_t* initial, TextRef ref)
{
    return { id, section, key, kind, 0, 0, 0, 0, initial, nullptr, ref, nullptr, nullptr, nullptr, code(id) };
}

SettingsField boolean(K id, const char* section, const char* key, bool* (*ref)(Settings&))
{
    return { id, section, key, FieldKind::Bool, 0, 1, 0, 0, nullptr, nullptr, nullptr, ref, nullptr, nullptr,
        code(id) };
}

std::vector<SettingsField> makeFields()
{
    std::vector<SettingsField> f;
    f.push_back(text(K::InportFolder, "Kihon", "InportFolder", FieldKind::Folder, u"",
        [](Settings& s) { return &s.kihon.InportFolder; }));
    f.push_back(text(K::ExportFolder, "Kihon", "ExportFolder", FieldKind::Folder, u"",
        [](Settings& s) { return &s.kihon.ExportFolder; }));
    f.push_back(flag(K::OverWrite, "Kihon", "OverWrite", 0, [](Settings& s) { return &s.kihon.OverWrite; }));
    f.push_back(size(K::NewWidth, "NewWidth", 640, [](Settings& s) { return &s.kihon.NewWidth; }));
    f.push_back(size(K::NewHeight, "NewHeight", 480, [](Settings& s) { return &s.kihon.NewHeight; }));
    f.push_back(flag(K::Fix43, "Kihon", "Fix43", 1, [](Settings& s) { return &s.kihon.Fix43; }));
    f.push_back(flag(K::Keep, "Kihon", "Keep", 1, [](Settings& s) { return &s.kihon.Keep; }));
    f.push_back(flag(K::Trimming, "Kihon", "Trimming", 1, [](Settings& s) { return &s.kihon.Trimming; }));

    f.push_back(number(K::Type, "Type", "Type", FieldKind::Choice, 0, kOutputFormatCount - 1,
        static_cast<int>(OutputFormat::Jpeg), [](Settings& s) { return &s.type.Type; }));
    f.push_back(number(K::JpegQuality, "Type", "JpegQuality", FieldKind::Integer, 0, 100, 100,
        [](Settings& s) { return &s.type.JpegQuality; }));
    f.push_back(number(K::JpegDownSamp, "Type", "JpegDownSamp", FieldKind::Choice, 0, 2, 0,
        [](Settings& s) { return &s.type.JpegDownSamp; }));

    f.push_back(number(K::BackColor, "BackImage", "BackColor", FieldKind::Choice, 0, 2, 0,
        [](Settings& s) { return &s.backImage.BackColor; }));
    f.push_back(number(K::BackRed, "BackImage", "Red", FieldKind::Integer, 0, 255, 255,
        [](Settings& s) { return &s.backImage.Red; }));
    f.push_back(number(K::BackGreen, "BackImage", "Green", FieldKind::Integer, 0, 255, 255,
        [](Settings& s) { return &s.backImage.Green; }));
    f.push_back(number(K::BackBlue, "BackImage", "Blue", FieldKind::Integer, 0, 255, 255,
        [](Settings& s) { return &s.backImage.Blue; }));
    f.push_back(flag(
        K::IsSafeZone, "BackImage", "IsSafeZone", 1, [](Settings& s) { return &s.backImage.IsSafeZone; }));
    f.push_back(number(K::SafeZone, "BackImage", "SafeZone", FieldKind::Integer, 50, 100, 80,
        [](Settings& s) { return &s.backImage.SafeZone; }));

    f.push_back(flag(
        K::IsTimeStamp, "TimeStamp", "IsTimeStamp", 0, [](Settings& s) { return &s.timeStamp.IsTimeStamp; }));
    f.push_back(text(K::Format, "TimeStamp", "Format", FieldKind::Format, kOfferedDatePatterns[0],
        [](Settings& s) { return &s.timeStamp.Format; }));
    f.push_back(text(K::FontName, "TimeStamp", "FontName", FieldKind::FontName, u"",
        [](Settings& s) { return &s.timeStamp.FontName; }));
    f.push_back(
        boolean(K::FontBold, "TimeStamp", "FontBold", [](Settings& s) { return &s.timeStamp.FontBold; }));
    f.push_back(boolean(
        K::FontItalic, "TimeStamp", "FontItalic", [](Settings& s) { return &s.timeStamp.FontItalic; }));
    f.push_back({ K::FontSize, "TimeStamp", "FontSize", FieldKind::FontSize, 0, 0, 900, 900, nullptr, nullptr,
        nullptr, nullptr, [](Settings& s) { return &s.timeStamp.FontSize; }, nullptr, code(K::FontSize) });
    f.push_back(number(K::FontColor, "TimeStamp", "FontColor", FieldKind::Color, 0, 0xFFFFFF, 0,
        [](Settings& s) { return &s.timeStamp.FontColor; }));
    f.push_back(number(K::PosH, "TimeStamp", "PosH", FieldKind::Choice, 0, 2, 2,
        [](Settings& s) { return &s.timeStamp.PosH; }));
    f.push_back(number(K::PosV, "TimeStamp", "PosV", FieldKind::Choice, 0, 2, 2,
        [](Settings& s) { return &s.timeStamp.PosV; }));
    f.push_back(number(K::MarginH, "TimeStamp", "MarginH", FieldKind::Integer, 0, 999, 20,
        [](Settings& s) { return &s.timeStamp.MarginH; }));
    f.push_back(number(K::MarginV, "TimeStamp", "MarginV", FieldKind::Integer, 0, 999, 20,
        [](Settings& s) { return &s.timeStamp.MarginV; }));

    f.push_back(flag(K::IsFrame, "Frame", "IsFrame", 0, [](Settings& s) { return &s.frame.IsFrame; }));
    f.push_back(text(
        K::Frame, "Frame", "Frame", FieldKind::FrameTitle, u"", [](Settings& s) { return &s.frame.Frame; }));
    f.push_back(number(K::Trans, "Frame", "Trans", FieldKind::Integer, 0, 100, 100,
        [](Settings& s) { return &s.frame.Trans; }));
    f.push_back({ K::IsTrans, "Frame", "IsTrans", FieldKind::Constant, 0, 0, 0, 0, nullptr, nullptr, nullptr,
        nullptr, nullptr, "1", code(K::IsTrans) });
    f.push_back(number(K::FrameRed, "Frame", "Red", FieldKind::Integer, 0, 255, 255,
        [](Settings& s) { return &s.frame.Red; }));
    f.push_back(number(K::FrameGreen, "Frame", "Green", FieldKind::Integer, 0, 255, 255,
        [](Settings& s) { return &s.frame.Green; }));
    f.push_back(number(K::FrameBlue, "Frame", "Blue", FieldKind::Integer, 0, 255, 255,
        [](Settings& s) { return &s.frame.Blue; }));
    f.push_back(flag(K::FrameSize, "Frame", "FrameSize", 1, [](Settings& s) { return &s.frame.FrameSize; }));

    f.push_back(flag(K::IsHokan, "Other", "IsHokan", 1, [](Settings& s) { return &s.other.IsHokan; }));
    f.push_back(flag(K::IsSharp, "Other", "IsSharp", 0, [](Settings& s) { return &s.other.IsSharp; }));
    f.push_back(number(K::Sharp, "Other", "Sharp", FieldKind::Integer, 0, 100, 10,
        [](Settings& s) { return &s.other.Sharp; }));

    // Our own keys: a missing key means the behaviour of a preset written before them.
    f.push_back(own(flag(K::ModernSources, "Mivora", "ModernSources", 0,
        [](Settings& s) { return &s.mivora.ModernSources; })));
    f.push_back(own(
        flag(K::Subfolders, "Mivora", "Subfolders", 0, [](Settings& s) { return &s.mivora.Subfolders; })));
    f.push_back(own(number(K::SizeMode, "Mivora", "SizeMode", FieldKind::Choice, 0, 2, 0,
        [](Settings& s) { return &s.mivora.SizeMode; })));
    f.push_back(own(number(K::SideLength, "Mivora", "SideLength", FieldKind::Integer, 1, 5000, 1600,
        [](Settings& s) { return &s.mivora.SideLength; })));
    f.push_back(
        own(flag(K::NoEnlarge, "Mivora", "NoEnlarge", 0, [](Settings& s) { return &s.mivora.NoEnlarge; })));
    f.push_back(text(K::NamePattern, "Mivora", "NamePattern", FieldKind::Text, u"{title}",
        [](Settings& s) { return &s.mivora.NamePattern; }));
    f.push_back(
        own(flag(K::AddNumber, "Mivora", "AddNumber", 0, [](Settings& s) { return &s.mivora.AddNumber; })));
    f.push_back(own(number(K::Metadata, "Mivora", "Metadata", FieldKind::Choice, 0, 2, 0,
        [](Settings& s) { return &s.mivora.Metadata; })));
    f.push_back(own(flag(
        K::WebpLossless, "Mivora", "WebpLossless", 0, [](Settings& s) { return &s.mivora.WebpLossless; })));
    f.push_back(own(number(K::AvifSpeed, "Mivora", "AvifSpeed", FieldKind::Integer, 0, 9, 9,
        [](Settings& s) { return &s.mivora.AvifSpeed; })));
    f.push_back(own(flag(K::RawEmbeddedPreview, "Mivora", "RawEmbeddedPreview", 0,
        [](Settings& s) { return &s.mivora.RawEmbeddedPreview; })));

    for (size_t i = 0; i < f.size(); ++i)
        Q_ASSERT(static_cast<size_t>(f[i].id) == i); // settingsField() indexes by key
    return f;
}

} // namespace

const std::vector<SettingsField>& settingsFields()
{
    static const std::vector<SettingsField> fields = makeFields();
    return fields;
}

const SettingsField& settingsField(SettingKey key)
{
    return settingsFields()[static_cast<size_t>(key)];
}

const SettingsField* findSettingsField(const char* section, const char* key)
{
    for (const SettingsField& f : settingsFields()) {
        if (qstricmp(f.section, section) == 0 && qstricmp(f.key, key) == 0)
            return &f;
    }
    return nullptr;
}

int unstorableValueErrorCode(const SettingsField& field)
{
    return field.errorCode + 1000;
}

int writeFailedErrorCode(const SettingsField& field)
{
    return field.errorCode + 2000;
}

Settings::Settings()
{
    for (const SettingsField& f : settingsFields()) {
        if (f.intRef)
            *f.intRef(*this) = f.initial;
        else if (f.textRef)
            *f.textRef(*this) = QString::fromUtf16(f.initialText);
        else if (f.boolRef)
            *f.boolRef(*this) = f.initial != 0;
        else if (f.doubleRef)
            *f.doubleRef(*this) = f.initial / 100.0;
    }
}

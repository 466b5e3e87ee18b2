/*
 * Builds the key table once, on first use, and serves it to the rest of the program. Helper
 * functions make each row from its key, section, name, range and initial value, and each kind's
 * reference type is checked at compile time. makeFields lists the rows in SettingKey order, so a
 * key's enum value is its index. Lookup is by index (settingsField) or by name
 * (findSettingsField), error codes derive from each row's code, and the Settings constructor walks
 * the table to give every field its initial value.
 */
#include "settings/SettingsFields.h"

#include "common/Overloaded.h"
#include "settings/OutputFormat.h"

#include <QByteArray>

// The first entry is the Format row's initial text, so reordering the list changes the Format a
// new record starts with.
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

// A key's load error code is its enum position plus 1001: InportFolder (position 0) reports 1001
// and NewWidth (position 3) reports 1004.
constexpr int code(K id)
{
    return 1001 + static_cast<int>(id);
}

// Every row is made here: the reference's type is the kind's (FieldRefOf), so a row whose
// reference does not fit its kind does not compile.
template <FieldKind Kind>
SettingsField row(K id, const char* section, const char* key, int min, int max, int initial,
    const char16_t* initialText, typename FieldRefOf<Kind>::type ref)
{
    // The braced order follows SettingsField's members. initial is passed twice, as the value
    // before any preset and as the value for a missing key; size() overwrites the second
    // afterwards. required and numberOnly keep their false defaults.
    return { id, section, key, Kind, min, max, initial, initial, initialText, ref, code(id) };
}

// Flag, Choice, Integer, Color. A missing key takes the initial value unless told otherwise.
template <FieldKind Kind>
SettingsField number(K id, const char* section, const char* key, int min, int max, int initial, IntRef ref)
{
    return row<Kind>(id, section, key, min, max, initial, nullptr, ref);
}

// The output size: before any preset the largest picture; a preset must name it.
SettingsField size(K id, const char* key, int missing, IntRef ref)
{
    // The range is 1..5000 and the initial value is 5000; `missing` then takes the value passed
    // in, 640 for NewWidth and 480 for NewHeight.
    SettingsField f = number<FieldKind::Integer>(id, "Kihon", key, 1, 5000, 5000, ref);
    f.missing = missing;
    f.required = true;
    return f;
}

// One of our own number keys: text that holds no number is an error, as for the sizes, instead
// of the platform's 0 (an empty SideLength would make 1 x 1 pictures, AvifSpeed= the slowest).
SettingsField own(SettingsField f)
{
    // Only this flag changes; the range, initial and missing values stay as the wrapped row made
    // them.
    f.numberOnly = true;
    return f;
}

SettingsField flag(K id, const char* section, const char* key, int initial, IntRef ref)
{
    // Flags always span 0..1; only the initial value differs from row to row.
    return number<FieldKind::Flag>(id, section, key, 0, 1, initial, ref);
}

template <FieldKind Kind>
SettingsField text(K id, const char* section, const char* key, const char16_t* initial, TextRef ref)
{
    // Text rows keep min, max and initial at 0; their starting value comes from initialText.
    return row<Kind>(id, section, key, 0, 0, 0, initial, ref);
}

SettingsField boolean(K id, const char* section, const char* key, BoolRef ref)
{
    // Bool rows take no initial argument: they start at 0, which the Settings constructor turns
    // into false.
    return row<FieldKind::Bool>(id, section, key, 0, 1, 0, nullptr, ref);
}

std::vector<SettingsField> makeFields()
{
    // Rows must be pushed in exact SettingKey order, because settingsField() indexes the vector by
    // key; the loop at the end asserts this.
    std::vector<SettingsField> f;
    f.push_back(text<FieldKind::Folder>(
        K::InportFolder, "Kihon", "InportFolder", u"", [](Settings& s) { return &s.kihon.InportFolder; }));
    f.push_back(text<FieldKind::Folder>(
        K::ExportFolder, "Kihon", "ExportFolder", u"", [](Settings& s) { return &s.kihon.ExportFolder; }));
    f.push_back(flag(K::OverWrite, "Kihon", "OverWrite", 0, [](Settings& s) { return &s.kihon.OverWrite; }));
    f.push_back(size(K::NewWidth, "NewWidth", 640, [](Settings& s) { return &s.kihon.NewWidth; }));
    f.push_back(size(K::NewHeight, "NewHeight", 480, [](Settings& s) { return &s.kihon.NewHeight; }));
    f.push_back(flag(K::Fix43, "Kihon", "Fix43", 1, [](Settings& s) { return &s.kihon.Fix43; }));
    f.push_back(flag(K::Keep, "Kihon", "Keep", 1, [](Settings& s) { return &s.kihon.Keep; }));
    f.push_back(flag(K::Trimming, "Kihon", "Trimming", 1, [](Settings& s) { return &s.kihon.Trimming; }));

    // Type spans every output format, 0 to kOutputFormatCount - 1 (0..9), so a new format widens
    // the range through that constant.
    f.push_back(number<FieldKind::Choice>(K::Type, "Type", "Type", 0, kOutputFormatCount - 1,
        static_cast<int>(OutputFormat::Jpeg), [](Settings& s) { return &s.type.Type; }));
    f.push_back(number<FieldKind::Integer>(
        K::JpegQuality, "Type", "JpegQuality", 0, 100, 100, [](Settings& s) { return &s.type.JpegQuality; }));
    f.push_back(number<FieldKind::Choice>(
        K::JpegDownSamp, "Type", "JpegDownSamp", 0, 2, 0, [](Settings& s) { return &s.type.JpegDownSamp; }));

    f.push_back(number<FieldKind::Choice>(
        K::BackColor, "BackImage", "BackColor", 0, 2, 0, [](Settings& s) { return &s.backImage.BackColor; }));
    f.push_back(number<FieldKind::Integer>(
        K::BackRed, "BackImage", "Red", 0, 255, 255, [](Settings& s) { return &s.backImage.Red; }));
    f.push_back(number<FieldKind::Integer>(
        K::BackGreen, "BackImage", "Green", 0, 255, 255, [](Settings& s) { return &s.backImage.Green; }));
    f.push_back(number<FieldKind::Integer>(
        K::BackBlue, "BackImage", "Blue", 0, 255, 255, [](Settings& s) { return &s.backImage.Blue; }));
    f.push_back(flag(
        K::IsSafeZone, "BackImage", "IsSafeZone", 1, [](Settings& s) { return &s.backImage.IsSafeZone; }));
    // SafeZone starts at 80 within 50..100; runSettingsFromRecord clamps with this same row's
    // range.
    f.push_back(number<FieldKind::Integer>(K::SafeZone, "BackImage", "SafeZone", 50, 100, 80,
        [](Settings& s) { return &s.backImage.SafeZone; }));

    f.push_back(flag(
        K::IsTimeStamp, "TimeStamp", "IsTimeStamp", 0, [](Settings& s) { return &s.timeStamp.IsTimeStamp; }));
    f.push_back(text<FieldKind::Format>(K::Format, "TimeStamp", "Format", kOfferedDatePatterns[0],
        [](Settings& s) { return &s.timeStamp.Format; }));
    f.push_back(text<FieldKind::FontName>(
        K::FontName, "TimeStamp", "FontName", u"", [](Settings& s) { return &s.timeStamp.FontName; }));
    f.push_back(
        boolean(K::FontBold, "TimeStamp", "FontBold", [](Settings& s) { return &s.timeStamp.FontBold; }));
    f.push_back(boolean(
        K::FontItalic, "TimeStamp", "FontItalic", [](Settings& s) { return &s.timeStamp.FontItalic; }));
    // FontSize is held in hundredths: the initial 900 becomes 9.0 points in the Settings
    // constructor.
    f.push_back(row<FieldKind::FontSize>(K::FontSize, "TimeStamp", "FontSize", 0, 0, 900, nullptr,
        [](Settings& s) { return &s.timeStamp.FontSize; }));
    f.push_back(number<FieldKind::Color>(K::FontColor, "TimeStamp", "FontColor", 0, 0xFFFFFF, 0,
        [](Settings& s) { return &s.timeStamp.FontColor; }));
    f.push_back(number<FieldKind::Choice>(
        K::PosH, "TimeStamp", "PosH", 0, 2, 2, [](Settings& s) { return &s.timeStamp.PosH; }));
    f.push_back(number<FieldKind::Choice>(
        K::PosV, "TimeStamp", "PosV", 0, 2, 2, [](Settings& s) { return &s.timeStamp.PosV; }));
    f.push_back(number<FieldKind::Integer>(
        K::MarginH, "TimeStamp", "MarginH", 0, 999, 20, [](Settings& s) { return &s.timeStamp.MarginH; }));
    f.push_back(number<FieldKind::Integer>(
        K::MarginV, "TimeStamp", "MarginV", 0, 999, 20, [](Settings& s) { return &s.timeStamp.MarginV; }));

    f.push_back(flag(K::IsFrame, "Frame", "IsFrame", 0, [](Settings& s) { return &s.frame.IsFrame; }));
    f.push_back(text<FieldKind::FrameTitle>(
        K::Frame, "Frame", "Frame", u"", [](Settings& s) { return &s.frame.Frame; }));
    f.push_back(number<FieldKind::Integer>(
        K::Trans, "Frame", "Trans", 0, 100, 100, [](Settings& s) { return &s.frame.Trans; }));
    // IsTrans has no field in the record: its ConstantText "1" is the text written for the key,
    // and the Settings constructor skips it.
    f.push_back(
        row<FieldKind::Constant>(K::IsTrans, "Frame", "IsTrans", 0, 0, 0, nullptr, ConstantText { "1" }));
    f.push_back(number<FieldKind::Integer>(
        K::FrameRed, "Frame", "Red", 0, 255, 255, [](Settings& s) { return &s.frame.Red; }));
    f.push_back(number<FieldKind::Integer>(
        K::FrameGreen, "Frame", "Green", 0, 255, 255, [](Settings& s) { return &s.frame.Green; }));
    f.push_back(number<FieldKind::Integer>(
        K::FrameBlue, "Frame", "Blue", 0, 255, 255, [](Settings& s) { return &s.frame.Blue; }));
    f.push_back(flag(K::FrameSize, "Frame", "FrameSize", 1, [](Settings& s) { return &s.frame.FrameSize; }));

    f.push_back(flag(K::IsHokan, "Other", "IsHokan", 1, [](Settings& s) { return &s.other.IsHokan; }));
    f.push_back(flag(K::IsSharp, "Other", "IsSharp", 0, [](Settings& s) { return &s.other.IsSharp; }));
    f.push_back(number<FieldKind::Integer>(
        K::Sharp, "Other", "Sharp", 0, 100, 10, [](Settings& s) { return &s.other.Sharp; }));

    // Our own keys: a missing key means the behaviour of a preset written before them.
    f.push_back(own(flag(K::ModernSources, "Mivora", "ModernSources", 0,
        [](Settings& s) { return &s.mivora.ModernSources; })));
    f.push_back(own(
        flag(K::Subfolders, "Mivora", "Subfolders", 0, [](Settings& s) { return &s.mivora.Subfolders; })));
    f.push_back(own(number<FieldKind::Choice>(
        K::SizeMode, "Mivora", "SizeMode", 0, 2, 0, [](Settings& s) { return &s.mivora.SizeMode; })));
    // SideLength shares the sizes' range of 1..5000 and starts at 1600.
    f.push_back(own(number<FieldKind::Integer>(K::SideLength, "Mivora", "SideLength", 1, 5000, 1600,
        [](Settings& s) { return &s.mivora.SideLength; })));
    f.push_back(
        own(flag(K::NoEnlarge, "Mivora", "NoEnlarge", 0, [](Settings& s) { return &s.mivora.NoEnlarge; })));
    // NamePattern is a Text row and is not wrapped in own(), since numberOnly concerns number
    // keys; an empty stored pattern loads as the initial {title}.
    f.push_back(text<FieldKind::Text>(K::NamePattern, "Mivora", "NamePattern", u"{title}",
        [](Settings& s) { return &s.mivora.NamePattern; }));
    f.push_back(
        own(flag(K::AddNumber, "Mivora", "AddNumber", 0, [](Settings& s) { return &s.mivora.AddNumber; })));
    f.push_back(own(number<FieldKind::Choice>(
        K::Metadata, "Mivora", "Metadata", 0, 2, 0, [](Settings& s) { return &s.mivora.Metadata; })));
    f.push_back(own(flag(
        K::WebpLossless, "Mivora", "WebpLossless", 0, [](Settings& s) { return &s.mivora.WebpLossless; })));
    f.push_back(own(number<FieldKind::Integer>(
        K::AvifSpeed, "Mivora", "AvifSpeed", 0, 9, 9, [](Settings& s) { return &s.mivora.AvifSpeed; })));
    f.push_back(own(number<FieldKind::Integer>(
        K::JxlEffort, "Mivora", "JxlEffort", 1, 9, 7, [](Settings& s) { return &s.mivora.JxlEffort; })));
    f.push_back(own(
        flag(K::JxlLossless, "Mivora", "JxlLossless", 0, [](Settings& s) { return &s.mivora.JxlLossless; })));
    f.push_back(own(flag(K::JxlRecompressJpeg, "Mivora", "JxlRecompressJpeg", 0,
        [](Settings& s) { return &s.mivora.JxlRecompressJpeg; })));
    f.push_back(own(flag(K::RawEmbeddedPreview, "Mivora", "RawEmbeddedPreview", 0,
        [](Settings& s) { return &s.mivora.RawEmbeddedPreview; })));

    // Q_ASSERT is compiled out when QT_NO_DEBUG is defined, so the order check runs only in debug
    // builds.
    for (size_t i = 0; i < f.size(); ++i)
        Q_ASSERT(static_cast<size_t>(f[i].id) == i); // settingsField() indexes by key
    return f;
}

} // namespace

const std::vector<SettingsField>& settingsFields()
{
    // Built on the first call and kept for the rest of the program; C++ runs this static
    // initialisation only once, even when several threads reach it together.
    static const std::vector<SettingsField> fields = makeFields();
    return fields;
}

const SettingsField& settingsField(SettingKey key)
{
    // Indexes by enum value with no bounds check, relying on the row order that makeFields
    // asserts.
    return settingsFields()[static_cast<size_t>(key)];
}

const SettingsField* findSettingsField(const char* section, const char* key)
{
    // A linear scan over every row with an ASCII case-insensitive compare; the pointer returned
    // points into the static table, so it stays valid.
    for (const SettingsField& f : settingsFields()) {
        if (qstricmp(f.section, section) == 0 && qstricmp(f.key, key) == 0)
            return &f;
    }
    return nullptr;
}

int unstorableValueErrorCode(const SettingsField& field)
{
    // Example: NewWidth's code 1004 gives 2004 here, and 3004 in writeFailedErrorCode.
    return field.errorCode + 1000;
}

int writeFailedErrorCode(const SettingsField& field)
{
    return field.errorCode + 2000;
}

Settings::Settings()
{
    // Each row writes its initial value through its reference, and the variant's type picks the
    // conversion: ints as they are, texts from UTF-16, bools as non-zero, doubles divided by 100.
    for (const SettingsField& f : settingsFields()) {
        std::visit(Overloaded {
                       [&](IntRef ref) { *ref(*this) = f.initial; },
                       [&](TextRef ref) { *ref(*this) = QString::fromUtf16(f.initialText); },
                       [&](BoolRef ref) { *ref(*this) = f.initial != 0; },
                       [&](DoubleRef ref) { *ref(*this) = f.initial / 100.0; },
                       [](ConstantText) {},
                   },
            f.ref);
    }
}

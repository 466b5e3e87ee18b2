#pragma once
// One table declares every preset key once: section, key, kind, range, initial and missing
// value, error code, and where the value lives in the record. The record's initial values,
// loading, saving, the window's controls and the command line read it; nothing else repeats
// these facts. A new setting is one SettingKey and one row.
#include "settings/Settings.h"

#include <QString>
#include <utility>
#include <variant>
#include <vector>

enum class FieldKind {
    Folder, // text; empty loads as program folder + "/Inport" or "/Export"
    Flag, // integer 0/1
    Choice, // integer index min..max
    Integer, // integer clamped into min..max on load
    Format, // date pattern text
    FontName, // text; empty leaves the typeface unchanged
    Bool, // stored 0/1, any non-zero loads as true
    FontSize, // points; stored as points x 100
    Color, // packed RGB integer
    FrameTitle, // text looked up in the frame list
    Constant, // written with a fixed value, never read (IsTrans)
    Text, // text stored as typed; empty loads as the row's initial text
};

// Every key, in file order. The order fixes the load error codes (1001 + position), which
// stored files and users' notes rely on: new keys go at the end.
// clang-format off
enum class SettingKey : int {
    InportFolder, ExportFolder, OverWrite, NewWidth, NewHeight, Fix43, Keep, Trimming,
    Type, JpegQuality, JpegDownSamp,
    BackColor, BackRed, BackGreen, BackBlue, IsSafeZone, SafeZone,
    IsTimeStamp, Format, FontName, FontBold, FontItalic, FontSize, FontColor, PosH, PosV, MarginH, MarginV,
    IsFrame, Frame, Trans, IsTrans, FrameRed, FrameGreen, FrameBlue, FrameSize,
    IsHokan, IsSharp, Sharp,
    // Our own keys, section [Mivora]
    ModernSources,
    Subfolders, SizeMode, SideLength, NoEnlarge, NamePattern, AddNumber,
    Metadata, WebpLossless, AvifSpeed,
    JxlEffort, JxlLossless, JxlRecompressJpeg,
    RawEmbeddedPreview,
};
// clang-format on

// Where a value lives in the record: one type per kind of value, so that a row whose reference
// does not fit its kind, or a kind no code handles, fails to compile.
using IntRef = int* (*)(Settings&);
using TextRef = QString* (*)(Settings&);
using BoolRef = bool* (*)(Settings&);
using DoubleRef = double* (*)(Settings&);
struct ConstantText {
    const char* text; // written as it is, never read
};
using FieldRef = std::variant<IntRef, TextRef, BoolRef, DoubleRef, ConstantText>;

// The reference each kind takes. A new kind without one here fails to compile in its row.
template <FieldKind Kind> struct FieldRefOf;
template <> struct FieldRefOf<FieldKind::Folder> {
    using type = TextRef;
};
template <> struct FieldRefOf<FieldKind::Flag> {
    using type = IntRef;
};
template <> struct FieldRefOf<FieldKind::Choice> {
    using type = IntRef;
};
template <> struct FieldRefOf<FieldKind::Integer> {
    using type = IntRef;
};
template <> struct FieldRefOf<FieldKind::Format> {
    using type = TextRef;
};
template <> struct FieldRefOf<FieldKind::FontName> {
    using type = TextRef;
};
template <> struct FieldRefOf<FieldKind::Bool> {
    using type = BoolRef;
};
template <> struct FieldRefOf<FieldKind::FontSize> {
    using type = DoubleRef;
};
template <> struct FieldRefOf<FieldKind::Color> {
    using type = IntRef;
};
template <> struct FieldRefOf<FieldKind::FrameTitle> {
    using type = TextRef;
};
template <> struct FieldRefOf<FieldKind::Constant> {
    using type = ConstantText;
};
template <> struct FieldRefOf<FieldKind::Text> {
    using type = TextRef;
};

struct SettingsField {
    SettingKey id;
    const char* section;
    const char* key;
    FieldKind kind;
    int min; // inclusive range for Flag, Choice, Integer, Color
    int max;
    int initial; // value before any preset (numeric kinds; FontSize in hundredths)
    int missing; // value when the key is absent (numeric kinds): the shipped default preset's
    const char16_t* initialText; // value before any preset (text kinds)
    FieldRef ref; // where the value lives: FieldRefOf<kind>
    int errorCode; // reported when this key stops a load: 1001 + position
    // A key that a preset file must hold as a number: missing or not a number stops the load
    // (the output size, where any stand-in would make pictures nobody asked for).
    bool required = false;
    // A number key whose value, when there, must hold a number: text without one stops the load
    // instead of standing for 0 (our own keys, as the sizes; a missing key takes `missing`).
    bool numberOnly = false;

    // The value in s when the field holds that type, else nullptr.
    int* intIn(Settings& s) const { return in<IntRef>(s); }
    QString* textIn(Settings& s) const { return in<TextRef>(s); }
    bool* boolIn(Settings& s) const { return in<BoolRef>(s); }
    double* doubleIn(Settings& s) const { return in<DoubleRef>(s); }

private:
    template <typename Ref> auto in(Settings& s) const -> decltype(std::declval<Ref>()(s))
    {
        const Ref* r = std::get_if<Ref>(&ref);
        return r ? (*r)(s) : nullptr;
    }
};

// Every key in file order: the six historical sections, then our own ([Mivora]).
const std::vector<SettingsField>& settingsFields();

// The row of a key.
const SettingsField& settingsField(SettingKey key);

// The field for section/key (ASCII case-insensitive), or nullptr.
const SettingsField* findSettingsField(const char* section, const char* key);

// Error codes of a save that stops at this key (docs/PRESETS.md):
// 2000 + position: the value cannot be stored in a preset (a line break, a character code
// page 932 cannot hold, a point size with no integer form); 3000 + position: writing the key
// failed (the folder does not exist or cannot be written, the disk is full).
int unstorableValueErrorCode(const SettingsField& field);
int writeFailedErrorCode(const SettingsField& field);

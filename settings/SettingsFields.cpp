#include "settings/SettingsFields.h"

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

namespace {

// Error codes: 1000 + the key's position (1..39) in file order; see docs/PRESETS.md.
constexpr int code(int position) { return 1000 + position; }

std::vector<SettingsField> makeFields()
{
    std::vector<SettingsField> f;
    f.push_back({"Kihon", "InportFolder", FieldKind::Folder, 0, 0, 0, 0,
                 nullptr, [](Settings& s) { return &s.kihon.InportFolder; }, nullptr, nullptr, nullptr, code(1)});
    f.push_back({"Kihon", "ExportFolder", FieldKind::Folder, 0, 0, 0, 0,
                 nullptr, [](Settings& s) { return &s.kihon.ExportFolder; }, nullptr, nullptr, nullptr, code(2)});
    f.push_back({"Kihon", "OverWrite", FieldKind::Flag, 0, 1, 0, 0,
                 [](Settings& s) { return &s.kihon.OverWrite; }, nullptr, nullptr, nullptr, nullptr, code(3)});
    f.push_back({"Kihon", "NewWidth", FieldKind::Integer, 1, 5000, 5000, 0,
                 [](Settings& s) { return &s.kihon.NewWidth; }, nullptr, nullptr, nullptr, nullptr, code(4)});
    f.push_back({"Kihon", "NewHeight", FieldKind::Integer, 1, 5000, 5000, 0,
                 [](Settings& s) { return &s.kihon.NewHeight; }, nullptr, nullptr, nullptr, nullptr, code(5)});
    f.push_back({"Kihon", "Fix43", FieldKind::Flag, 0, 1, 1, 0,
                 [](Settings& s) { return &s.kihon.Fix43; }, nullptr, nullptr, nullptr, nullptr, code(6)});
    f.push_back({"Kihon", "Keep", FieldKind::Flag, 0, 1, 1, 0,
                 [](Settings& s) { return &s.kihon.Keep; }, nullptr, nullptr, nullptr, nullptr, code(7)});
    f.push_back({"Kihon", "Trimming", FieldKind::Flag, 0, 1, 1, 0,
                 [](Settings& s) { return &s.kihon.Trimming; }, nullptr, nullptr, nullptr, nullptr, code(8)});
    f.push_back({"Type", "Type", FieldKind::Choice, 0, 6, 0, 0,
                 [](Settings& s) { return &s.type.Type; }, nullptr, nullptr, nullptr, nullptr, code(9)});
    f.push_back({"Type", "JpegQuality", FieldKind::Integer, 0, 100, 100, 0,
                 [](Settings& s) { return &s.type.JpegQuality; }, nullptr, nullptr, nullptr, nullptr, code(10)});
    f.push_back({"Type", "JpegDownSamp", FieldKind::Choice, 0, 2, 0, 0,
                 [](Settings& s) { return &s.type.JpegDownSamp; }, nullptr, nullptr, nullptr, nullptr, code(11)});
    f.push_back({"BackImage", "BackColor", FieldKind::Choice, 0, 2, 0, 0,
                 [](Settings& s) { return &s.backImage.BackColor; }, nullptr, nullptr, nullptr, nullptr, code(12)});
    f.push_back({"BackImage", "Red", FieldKind::Integer, 0, 255, 255, 0,
                 [](Settings& s) { return &s.backImage.Red; }, nullptr, nullptr, nullptr, nullptr, code(13)});
    f.push_back({"BackImage", "Green", FieldKind::Integer, 0, 255, 255, 0,
                 [](Settings& s) { return &s.backImage.Green; }, nullptr, nullptr, nullptr, nullptr, code(14)});
    f.push_back({"BackImage", "Blue", FieldKind::Integer, 0, 255, 255, 0,
                 [](Settings& s) { return &s.backImage.Blue; }, nullptr, nullptr, nullptr, nullptr, code(15)});
    f.push_back({"BackImage", "IsSafeZone", FieldKind::Flag, 0, 1, 1, 0,
                 [](Settings& s) { return &s.backImage.IsSafeZone; }, nullptr, nullptr, nullptr, nullptr, code(16)});
    f.push_back({"BackImage", "SafeZone", FieldKind::Integer, 50, 100, 80, 0,
                 [](Settings& s) { return &s.backImage.SafeZone; }, nullptr, nullptr, nullptr, nullptr, code(17)});
    f.push_back({"TimeStamp", "IsTimeStamp", FieldKind::Flag, 0, 1, 0, 0,
                 [](Settings& s) { return &s.timeStamp.IsTimeStamp; }, nullptr, nullptr, nullptr, nullptr, code(18)});
    f.push_back({"TimeStamp", "Format", FieldKind::Format, 0, 0, 0, 0,
                 nullptr, [](Settings& s) { return &s.timeStamp.Format; }, nullptr, nullptr, nullptr, code(19)});
    f.push_back({"TimeStamp", "FontName", FieldKind::FontName, 0, 0, 0, 0,
                 nullptr, [](Settings& s) { return &s.timeStamp.FontName; }, nullptr, nullptr, nullptr, code(20)});
    f.push_back({"TimeStamp", "FontBold", FieldKind::Bool, 0, 1, 0, 0,
                 nullptr, nullptr, [](Settings& s) { return &s.timeStamp.FontBold; }, nullptr, nullptr, code(21)});
    f.push_back({"TimeStamp", "FontItalic", FieldKind::Bool, 0, 1, 0, 0,
                 nullptr, nullptr, [](Settings& s) { return &s.timeStamp.FontItalic; }, nullptr, nullptr, code(22)});
    f.push_back({"TimeStamp", "FontSize", FieldKind::FontSize, 0, 0, 900, 0,
                 nullptr, nullptr, nullptr, [](Settings& s) { return &s.timeStamp.FontSize; }, nullptr, code(23)});
    f.push_back({"TimeStamp", "FontColor", FieldKind::Color, 0, 16777215, 0, 0,
                 [](Settings& s) { return &s.timeStamp.FontColor; }, nullptr, nullptr, nullptr, nullptr, code(24)});
    f.push_back({"TimeStamp", "PosH", FieldKind::Choice, 0, 2, 2, 0,
                 [](Settings& s) { return &s.timeStamp.PosH; }, nullptr, nullptr, nullptr, nullptr, code(25)});
    f.push_back({"TimeStamp", "PosV", FieldKind::Choice, 0, 2, 2, 0,
                 [](Settings& s) { return &s.timeStamp.PosV; }, nullptr, nullptr, nullptr, nullptr, code(26)});
    f.push_back({"TimeStamp", "MarginH", FieldKind::Integer, 0, 999, 20, 0,
                 [](Settings& s) { return &s.timeStamp.MarginH; }, nullptr, nullptr, nullptr, nullptr, code(27)});
    f.push_back({"TimeStamp", "MarginV", FieldKind::Integer, 0, 999, 20, 0,
                 [](Settings& s) { return &s.timeStamp.MarginV; }, nullptr, nullptr, nullptr, nullptr, code(28)});
    f.push_back({"Frame", "IsFrame", FieldKind::Flag, 0, 1, 0, 0,
                 [](Settings& s) { return &s.frame.IsFrame; }, nullptr, nullptr, nullptr, nullptr, code(29)});
    f.push_back({"Frame", "Frame", FieldKind::FrameTitle, 0, 0, 0, 0,
                 nullptr, [](Settings& s) { return &s.frame.Frame; }, nullptr, nullptr, nullptr, code(30)});
    f.push_back({"Frame", "Trans", FieldKind::Integer, 0, 100, 100, 0,
                 [](Settings& s) { return &s.frame.Trans; }, nullptr, nullptr, nullptr, nullptr, code(31)});
    f.push_back({"Frame", "IsTrans", FieldKind::Constant, 0, 0, 0, 0,
                 nullptr, nullptr, nullptr, nullptr, "1", code(32)});
    f.push_back({"Frame", "Red", FieldKind::Integer, 0, 255, 255, 0,
                 [](Settings& s) { return &s.frame.Red; }, nullptr, nullptr, nullptr, nullptr, code(33)});
    f.push_back({"Frame", "Green", FieldKind::Integer, 0, 255, 255, 0,
                 [](Settings& s) { return &s.frame.Green; }, nullptr, nullptr, nullptr, nullptr, code(34)});
    f.push_back({"Frame", "Blue", FieldKind::Integer, 0, 255, 255, 0,
                 [](Settings& s) { return &s.frame.Blue; }, nullptr, nullptr, nullptr, nullptr, code(35)});
    f.push_back({"Frame", "FrameSize", FieldKind::Flag, 0, 1, 1, 0,
                 [](Settings& s) { return &s.frame.FrameSize; }, nullptr, nullptr, nullptr, nullptr, code(36)});
    f.push_back({"Other", "IsHokan", FieldKind::Flag, 0, 1, 1, 0,
                 [](Settings& s) { return &s.other.IsHokan; }, nullptr, nullptr, nullptr, nullptr, code(37)});
    f.push_back({"Other", "IsSharp", FieldKind::Flag, 0, 1, 0, 0,
                 [](Settings& s) { return &s.other.IsSharp; }, nullptr, nullptr, nullptr, nullptr, code(38)});
    f.push_back({"Other", "Sharp", FieldKind::Integer, 0, 100, 10, 0,
                 [](Settings& s) { return &s.other.Sharp; }, nullptr, nullptr, nullptr, nullptr, code(39)});
    // Our own keys: a missing key reads as 0, the behaviour of a preset written before them.
    f.push_back({"Mivora", "ModernSources", FieldKind::Flag, 0, 1, 0, 0,
                 [](Settings& s) { return &s.mivora.ModernSources; }, nullptr, nullptr, nullptr, nullptr, code(40)});
    return f;
}

} // namespace

const std::vector<SettingsField>& settingsFields()
{
    static const std::vector<SettingsField> fields = makeFields();
    return fields;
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

#pragma once
// Presets: the whole settings record as a ".pro" INI file (CP932), one key per field in the
// order of settingsFields(). Both operations run synchronously in the caller's thread and
// never show a message; the caller reports errorCode. Error codes are listed in
// docs/PRESETS.md and in SettingsFields.h.
#include "settings/Settings.h"
#include "settings/SettingsFields.h"
#include "settings/ValueRoundTrip.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct PresetLoadContext {
    QString programFolder; // an empty folder key loads as programFolder + "/Inport" or "/Export"
    QStringList frameTitles; // the frame list; a stored Frame is selected only when listed here
    // Called right after each key (all but IsTrans) has been applied to the record, in key
    // order, also when the key left its field unchanged; the window updates that control here.
    std::function<void(const SettingsField&)> applied;
};

// Writes every key into `path`, keeping every other section and line of an existing file.
// All values are checked before the first write, so a value that would not load back as itself
// (see checkValueRoundTrip: a line break, no CP932 form, a look-alike that names no existing
// folder) stops the save with unstorableValueErrorCode() and leaves the file untouched.
// The keys are written in one replacement of the file: a write that fails returns the first
// key's writeFailedErrorCode() and leaves the file exactly as it was.
// Returns true on success; errorCode is set only on failure.
bool SavePreset(const Settings& settings, const QString& path, int& errorCode);

// Where a load stopped, for the message beside its error code.
struct PresetLoadFailure {
    const SettingsField* field = nullptr; // the key that stopped it
    bool missing = false; // the key is not in the file
    QString value; // the stored text (its first 200 bytes)
};

// Reads `path` into the record. A missing file or key is no error: the field takes its missing
// value, which for numbers is the shipped default preset's. These stop the load with that key's
// SettingsField::errorCode: a size key (NewWidth, NewHeight) that an existing file lacks or that
// holds no number; a key of our own ([Mivora]) whose value holds no number; a flag or choice
// outside its range; a text that cannot be read whole (longer than
// CPrivateProfile::kMaxValueBytes). Keys before it keep their new values, the rest stay as they
// were (a caller that must not show half a preset loads into a copy); `failure`, when given,
// names the key. Numbers are read as written (4294967296 is not 0); integers outside
// their range are clamped. A folder that does not exist but does with CP932 look-alikes swapped
// loads as that folder (LookAlikeFolder), a frame title likewise as the listed title. Returns true
// when every key was applied. The file is read once and never changed. FontSize loads as the
// stored number / 100; a size of 0 or less is kept as is (the stamp draws it at 9 points).
bool LoadPreset(Settings& settings, const QString& path, int& errorCode, const PresetLoadContext& ctx,
    PresetLoadFailure* failure = nullptr);

// For a save that stopped with an unstorableValueErrorCode(): the character of that key's value
// that stopped it, for the message; nothing for other codes.
std::optional<UnstorableCharacter> unstorableCharacter(const Settings& settings, int errorCode);

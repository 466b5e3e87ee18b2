#pragma once
// One table declares every preset key once: section, key, kind, range, initial and missing
// value, and where the value lives in the record. Loading, saving, the window's numeric
// fields and the command line read it; nothing else repeats these facts.
#include "settings/Settings.h"

#include <QString>
#include <vector>

enum class FieldKind {
    Folder,     // text; empty loads as program folder + "/Inport" or "/Export"
    Flag,       // integer 0/1
    Choice,     // integer index 0..max
    Integer,    // integer clamped into min..max on load
    Format,     // date pattern text
    FontName,   // text; empty leaves the typeface unchanged
    Bool,       // stored 0/1, any non-zero loads as true
    FontSize,   // points; stored as points x 100
    Color,      // packed RGB integer
    FrameTitle, // text looked up in the frame list
    Constant,   // written with a fixed value, never read (IsTrans)
};

struct SettingsField {
    const char* section;
    const char* key;
    FieldKind kind;
    int min;         // inclusive range for Flag, Choice, Integer, Color
    int max;
    int initial;     // value before any preset (numeric kinds)
    int missing;     // value when the key is absent (numeric kinds)
    // Where the value lives. Exactly one of these is set, matching the kind.
    int* (*intRef)(Settings&);
    QString* (*textRef)(Settings&);
    bool* (*boolRef)(Settings&);
    double* (*doubleRef)(Settings&);
    const char* constant;  // for Constant
    int errorCode;         // reported when this key stops a load (unique per key): 1001..1040
};

// The 39 keys in file order, then our own ([Mivora]).
const std::vector<SettingsField>& settingsFields();

// The field for section/key (ASCII case-insensitive), or nullptr.
const SettingsField* findSettingsField(const char* section, const char* key);

// Error codes of a save that stops at this key (docs/PRESETS.md):
// 2001..2040: the value cannot be stored in a preset (a line break, a character code page 932
// cannot hold, a point size with no integer form); 3001..3040: writing the key failed (the
// folder does not exist or cannot be written, the disk is full).
int unstorableValueErrorCode(const SettingsField& field);
int writeFailedErrorCode(const SettingsField& field);

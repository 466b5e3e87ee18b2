#pragma once
// Whether a text saved in a preset loads back as the same value. The file holds CP932, which
// cannot store some characters at all and stores a few under a look-alike's code (〜 comes back
// as ～); a folder path still comes back when the folder it names exists (the load looks it up
// with look-alikes swapped), and a frame title when the frame list holds it.
#include "settings/SettingsFields.h"

#include <QString>
#include <optional>

struct UnstorableCharacter {
    QString character; // the first character that stops the save (a line break, a NUL too)
    QString readsBackAs; // what a load would give instead; empty when it cannot be stored at all
};

// Nothing when `text`, saved under `field`, loads back as itself; otherwise the character that
// keeps it from doing so.
std::optional<UnstorableCharacter> checkValueRoundTrip(const SettingsField& field, const QString& text);

// Must not compile: a row's reference has its kind's type, so a number key cannot point at text.
#include "settings/SettingsFields.h"

FieldRefOf<FieldKind::Integer>::type wrongRow = [](Settings& s) { return &s.kihon.InportFolder; };

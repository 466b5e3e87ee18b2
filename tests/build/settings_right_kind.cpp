// Must compile: the same probe with the kind's own type, so the failing one fails for the kind.
#include "settings/SettingsFields.h"

FieldRefOf<FieldKind::Integer>::type rightRow = [](Settings& s) { return &s.kihon.NewWidth; };

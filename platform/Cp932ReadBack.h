#pragma once
// The one part of the look-alike table each system's code page side supplies.
#include <QHash>

namespace Cp932
{

// Every BMP character that, stored as CP932 and read back through this system's converter,
// comes back as another character: the character, and what comes back.
QHash<char16_t, char16_t> changedByReadBack();

} // namespace Cp932

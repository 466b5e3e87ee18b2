#pragma once
// The causes of a failed write that users can act on, named alike on every system; each
// system's TemporaryFile maps its own error codes onto them.
#include <QString>

enum class WriteFault { Other, NoSpace, Quota, ReadOnly, Permission, TooLarge };

// The system's own text, with the cause in the user's words in front where one is known.
QString writeFaultText(WriteFault fault, const QString& systemText);

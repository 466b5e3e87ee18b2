#pragma once
// Folder names that the preset files cannot tell apart. A few characters share one CP932 code
// with a look-alike (〜 and ～, − and －, ‖ and ∥, ¢ and ￠, ...; see Cp932::readBack), so a
// folder path stored in a preset can come back with the other character and name a folder that
// does not exist. This finds the folder that was meant.
#include <QString>

namespace LookAlikeFolder
{

// `path` when it is an existing folder or names nothing that look-alikes could change;
// otherwise the one existing folder whose path differs from it only by look-alike characters
// (each part of the path is looked up in its parent folder); otherwise `path` unchanged, also
// when two folders would match. Only the characters change: separators and every other
// character stay as they are.
QString resolve(const QString& path);

} // namespace LookAlikeFolder

#pragma once
// How this program names its temporary files: ".<name>.mivora-tmp-XXXXXX" beside the file
// they become (X: six letters or digits). The fixed part lets a later run tell its own
// leftovers from anything else in a folder.
#include <QString>

// The temporary name for a file called name, with a fresh random tail. A long name is cut
// (at a character, in the system's encoding) so the whole stays within 255 bytes.
QString temporaryName(const QString& name);

// True for a name temporaryName() could have made.
bool isTemporaryName(const QString& name);

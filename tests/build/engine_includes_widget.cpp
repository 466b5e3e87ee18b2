// Must not compile: the engine does not see the window's headers.
#include "engine/ConvertFile.h"
#include "ui/main/frmMain.h"

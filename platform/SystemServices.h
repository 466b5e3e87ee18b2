#pragma once
// The shell and registry of the system the program was built for, chosen once here so that
// main() needs no system switch.
#ifdef _WIN32
#include "platform/WinRegistry.h"
#include "platform/WinShell.h"
using SystemShell = WinShell;
using SystemRegistry = WinRegistry;
#else
#include "platform/DesktopShell.h"
#include "platform/NoRegistry.h"
using SystemShell = DesktopShell;
using SystemRegistry = NoRegistry;
#endif

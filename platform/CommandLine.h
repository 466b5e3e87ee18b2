#pragma once
// The command line as the program's text, and a console that shows the UTF-8 it prints.
#include <QStringList>

// The arguments after the program name. On Windows they come from the wide-character command
// line: argv holds them in the ANSI code page, which loses every character outside it.
QStringList commandLineArguments(int argc, char** argv);

// Makes a Windows console read what the program prints as UTF-8; elsewhere nothing to do.
void useUtf8Console();

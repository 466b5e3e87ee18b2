#pragma once
// --help and --version of the window program, answered on the terminal before any window is
// made: they must work without a display, where building the QApplication would abort.

// The exit status when the arguments ask for the help or the version (after printing it on
// stdout in the program's language), -1 when the window should open.
int answerOnTerminal(int argc, char** argv);

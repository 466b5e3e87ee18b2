#pragma once
// The program folder: presets, Frame/, Help/ and the window position file lie below it,
// without a trailing separator. A portable copy (the executable's folder is writable and holds
// the default preset: the build folder, an unpacked zip) keeps it beside the executable. An
// installed copy cannot write there, so each user gets their own folder in the XDG data
// folder, filled from the installed data. Tests point it elsewhere.
#include <QString>

// The default preset's file name, which also marks a folder as a program folder.
QString defaultPresetName();

// Where the choice looks; systemProgramFolderPlaces() asks the system, tests pass a fake tree.
struct ProgramFolderPlaces {
    QString executableFolder;
    QString installedData; // <prefix>/share/mivora beside <prefix>/bin
    QString
        userData; // $XDG_DATA_HOME/mivora, ~/.local/share/mivora when unset; %LOCALAPPDATA%\mivora on Windows
};

struct ProgramFolderChoice {
    QString folder;
    // Why the user's folder cannot be used, for the user; then folder is the installed data
    // (read-only shipped defaults). Empty when all is well.
    QString problem;
};

ProgramFolderPlaces systemProgramFolderPlaces();
// Creates the user's folder and copies into it whatever of the installed data it lacks.
ProgramFolderChoice chooseProgramFolder(const ProgramFolderPlaces& places);

// The first call chooses (once per process) from the system's places.
QString programFolder();
// The problem the choice met, empty when none; main() shows it at start.
QString programFolderProblem();
void setProgramFolder(const QString& folder); // empty chooses again on the next call
// The executable's file name without extension ("mivora"), for the window position file.
QString programBaseName();
void setProgramBaseName(const QString& name); // empty restores the real one

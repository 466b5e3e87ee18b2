#pragma once
// The program folder: the folder that holds the executable, without a trailing separator.
// Presets, Frame/, Help/ and the window position file lie below it. Tests point it elsewhere.
#include <QString>

QString programFolder();
void setProgramFolder(const QString& folder);  // empty restores the executable's folder
// The executable's file name without extension ("mivora"), for the window position file.
QString programBaseName();
void setProgramBaseName(const QString& name);  // empty restores the real one

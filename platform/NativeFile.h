#pragma once
// Opens a file for C libraries that read through stdio. The name is the program's text: on
// Windows it goes to the wide-character call, since a narrow name passes through the ANSI code
// page and loses every character outside it.
#include <QString>
#include <cstdio>

std::FILE* openNativeFile(const QString& path, const char* mode);

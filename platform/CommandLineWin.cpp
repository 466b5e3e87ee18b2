/*
 * Arguments are re-split from the wide-character command line, and console output is switched to
 * the UTF-8 code page.
 */
#include "platform/CommandLine.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

QStringList commandLineArguments(int, char**)
{
    QStringList args;
    int count = 0;
    wchar_t** list = CommandLineToArgvW(GetCommandLineW(), &count);
    // A failed split gives an empty list.
    if (!list)
        return args;
    for (int i = 1; i < count; ++i)
        args << QString::fromWCharArray(list[i]);
    LocalFree(list);
    return args;
}

void useUtf8Console()
{
    SetConsoleOutputCP(CP_UTF8);
}

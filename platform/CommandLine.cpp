/*
 * Arguments are decoded from argv's local 8-bit encoding; the console needs no setup.
 */
#include "platform/CommandLine.h"

QStringList commandLineArguments(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

void useUtf8Console() { }

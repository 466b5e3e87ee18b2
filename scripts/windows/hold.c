/* The Wine test's stand-in for another program that keeps files open without sharing them (an
 * editor, a copy still running): hold.exe STOPFILE FILE... opens each FILE with no sharing,
 * prints "held", and closes them once STOPFILE exists. */
#include <stdio.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        fputs("usage: hold.exe STOPFILE FILE...\n", stderr);
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        HANDLE h = CreateFileW(argv[i], GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        if (h == INVALID_HANDLE_VALUE) {
            fprintf(stderr, "cannot hold %ls: error %lu\n", argv[i], GetLastError());
            return 1;
        }
    }
    puts("held");
    fflush(stdout);
    while (GetFileAttributesW(argv[1]) == INVALID_FILE_ATTRIBUTES)
        Sleep(100);
    return 0; /* the handles close as the process ends */
}

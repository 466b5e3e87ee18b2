// ConvertFile on any bytes named as a .dng source, read by content ([Mivora] ModernSources):
// LibRaw's parsers, the half-size development (the harness's 64 x 48 output is small) and,
// for inputs of odd length, the embedded preview through the JPEG decoder.
#include "FuzzConvert.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    initConvertFuzzer(argc, argv, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzConvertOne(data, size, ".dng");
}

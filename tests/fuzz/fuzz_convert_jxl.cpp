// ConvertFile on any bytes named as a .jxl source, read by content ([Mivora] ModernSources).
#include "FuzzConvert.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    initConvertFuzzer(argc, argv, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzConvertOne(data, size, ".jxl");
}

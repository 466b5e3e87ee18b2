#pragma once
// ConvertFile on fuzzed bytes saved under a source name with the given extension, with every
// step switched on (64 x 48 output, date stamp, frame, sharpening, JPEG output).
#include <cstddef>
#include <cstdint>

void initConvertFuzzer(int* argc, char*** argv);
int fuzzConvertOne(const uint8_t* data, size_t size, const char* extension);

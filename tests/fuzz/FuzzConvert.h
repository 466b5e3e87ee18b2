#pragma once
// ConvertFile on fuzzed bytes saved under a source name with the given extension, with every
// step switched on (64 x 48 output, date stamp, frame, sharpening, JPEG output). Decoded
// pictures are capped at kFuzzPixelLimit pixels, so a mutated header cannot turn each input
// into a near-1 GiB allocation (the full limit is tested in the unit tests), nor a 68-byte file
// into seconds of decoding and scaling under the sanitizers.
#include <cstddef>
#include <cstdint>

// modernSources: the run reads by content with the newer decoders ([Mivora] ModernSources).
void initConvertFuzzer(int* argc, char*** argv, bool modernSources = false);
constexpr long long kFuzzPixelLimit = 1024 * 1024;
int fuzzConvertOne(const uint8_t* data, size_t size, const char* extension);

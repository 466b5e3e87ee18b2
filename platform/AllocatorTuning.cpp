#include "platform/AllocatorTuning.h"

#include <cstdlib> // defines __GLIBC__ on glibc systems

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void tuneAllocatorForLargeImages()
{
#if defined(__GLIBC__)
    // Serve large blocks from the heap rather than fresh mappings, and do not trim it after
    // every free. One arena: workers' buffers come and go in turn, and a per-thread arena is
    // capped at 64 MB, which would push 24-megapixel decodes back to fresh mappings.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024); // glibc's ceiling on 64-bit
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    mallopt(M_ARENA_MAX, 1);
#endif
}

#pragma once
// Every photo allocates and frees a few buffers of tens of megabytes. By default glibc hands
// such blocks back to the kernel at once, so the next photo faults every page in again (about
// a quarter of the CPU time of a conversion). Keeping freed memory for reuse removes that cost;
// the peak stays what one photo per worker needs. Call once at program start.
void tuneAllocatorForLargeImages();

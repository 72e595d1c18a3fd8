#include "platform/Allocator.h"

#include <malloc.h>

void KeepPictureBlocksInHeap()
{
    // Blocks up to 64 MB come from the heap; up to 256 MB of free heap is kept for reuse.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

void ReturnFreeHeapToSystem()
{
    malloc_trim(0);
}

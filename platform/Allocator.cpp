#include "platform/Allocator.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

void KeepPictureBlocksInHeap()
{
    // Blocks up to 64 MB come from the heap; up to 256 MB of free heap is kept for reuse.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    // Threads share four heaps instead of one each. Media pipelines start fresh threads
    // for every file they open (a clip's probe starts six); each new thread took a heap of
    // its own and faulted in the 40-80 MB of frames its first pictures need, which on a
    // virtual machine cost more than decoding them. Shared, the heaps stay warm.
    mallopt(M_ARENA_MAX, 4);
}

void ReturnFreeHeapToSystem()
{
    malloc_trim(0);
}

void PrepareHeapForLargeRead(size_t bytes)
{
    // Pieces below the mapping threshold come from the heap's top, one after another;
    // freed, they join its free top again, which stays below the trim threshold.
    constexpr size_t kPiece = 32 * 1024 * 1024;
    constexpr size_t kMost = 192 * 1024 * 1024;
    constexpr uintptr_t kLargePage = 2 * 1024 * 1024;
    std::vector<void*> pieces;
    for (size_t taken = 0; taken < bytes && taken < kMost; taken += kPiece) {
        void* piece = std::malloc(kPiece);
        if (!piece)
            break;
        pieces.push_back(piece);
        const auto start = reinterpret_cast<uintptr_t>(piece);
        const uintptr_t begin = (start + kLargePage - 1) & ~(kLargePage - 1);
        const uintptr_t end = (start + kPiece) & ~(kLargePage - 1);
        if (end > begin)
            ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        std::free(*it);
}

void RewritePagesInPlace(void* data, size_t bytes)
{
    if (!data || bytes == 0)
        return;
    const long page = sysconf(_SC_PAGESIZE);
    const size_t step = page > 0 ? size_t(page) : 4096;
    auto* bytePtr = static_cast<volatile unsigned char*>(data);
    // The block's first byte, then the first byte of every page after it.
    const size_t first = step - reinterpret_cast<uintptr_t>(data) % step;
    bytePtr[0] = bytePtr[0];
    for (size_t at = first; at < bytes; at += step)
        bytePtr[at] = bytePtr[at];
}

// Linked into every benchmark program: its process starts as the program's does, so the
// figures include the program's own heap set-up (large picture blocks kept in the heap).
#include "platform/Allocator.h"

namespace {
const bool g_heapSetUp = [] {
    KeepPictureBlocksInHeap();
    return true;
}();
} // namespace

// How the program's heap treats the large blocks of full-screen pictures.
#pragma once

#include <cstddef>

// A full-HD picture is 8 MB. The C library maps blocks that large afresh from the system
// each time and gives them back when freed, so every new picture of a fire or a
// transition first faults in its 2,000 pages. Kept in the heap instead, freed picture
// blocks serve the next ones at once. The threads share a few heaps, so a thread started
// for the next file finds the pages of the last one's pictures. Called once at start,
// before other threads run.
void KeepPictureBlocksInHeap();

// Gives the free pages of the heap back to the system. A large read (a script of
// thousands of cues) leaves hundreds of megabytes of its parse free in the heap, which
// the heap keeps for reuse and so the process keeps holding.
void ReturnFreeHeapToSystem();

// Readies about `bytes` of heap for a large read that is about to fill it, asking the
// system for large pages there where it gives them on request: its first touch then
// takes 2 MB at once instead of 512 faults of 4 KB, which on virtual machines costs more
// than the read. The room goes back to the heap's free space at once.
void PrepareHeapForLargeRead(size_t bytes);

// Writes every page of the block with the bytes it holds. A process the program starts
// (a fork) leaves the parent's pages shared with the child until their next write, and
// the first write of each page then faults, at 4 KB a fault; a block written ahead of
// a moment that must be quick is the program's own again at that moment.
void RewritePagesInPlace(void* data, size_t bytes);

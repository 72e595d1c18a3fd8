// How the program's heap treats the large blocks of full-screen pictures.
#pragma once

// A full-HD picture is 8 MB. The C library maps blocks that large afresh from the system
// each time and gives them back when freed, so every new picture of a fire or a
// transition first faults in its 2,000 pages. Kept in the heap instead, freed picture
// blocks serve the next ones at once. Called once at start, before other threads run.
void KeepPictureBlocksInHeap();

// Gives the free pages of the heap back to the system. A large read (a script of
// thousands of cues) leaves hundreds of megabytes of its parse free in the heap, which
// the heap keeps for reuse and so the process keeps holding.
void ReturnFreeHeapToSystem();

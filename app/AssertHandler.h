// What becomes of the toolkit's internal checks (wxASSERT and its kin) that fail.
#pragma once

#include <cstdio>

enum class AssertHandling {
    ShowBox,   // the toolkit's own box, which offers to stop the program: for developers
    Log,       // a line on the log stream, and the program goes on
};

// Release builds log: a volunteer on Sunday morning must never meet the toolkit's box,
// whose buttons can end the program in the middle of a service. Debug builds show it.
AssertHandling DefaultAssertHandling();

// Installs the handling for the whole program; the log stream (stderr when null) gets
// one line per failed check: where it failed, the condition and the toolkit's message.
void InstallAssertHandler(AssertHandling handling, std::FILE* log = nullptr);

#pragma once
#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// Points HOME, the XDG folders and the program's common data folder at a fresh
// temporary folder, so no test reads or writes the real user's files. Called by the
// test mains before anything else runs.
void IsolateFolders();

// The temporary root chosen by IsolateFolders (empty before it ran).
const std::string& TempRoot();

// A new empty folder below the temporary root, for one test.
std::string MakeTempDir(const std::string& hint = "t");

// Finds the folder of the shared fixture tools (make_mdb.py) and puts it in dir:
// $CANTIVO_SHARED_TOOLS when set, else shared/tools beside the source tree
// (<source>/../shared/tools), where CI always keeps it. Tests that need the tools assert
// on the result, so a missing tool fails them with a message naming the folder tried
// instead of letting them pass unrun.
::testing::AssertionResult FindSharedTools(std::string& dir);

// Routes wx asserts into test failures and wx logging to stderr.
void InstallWxTestHooks();

} // namespace testsupport

#pragma once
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

// The folder of the shared fixture tools (make_mdb.py): $CANTIVO_SHARED_TOOLS, else
// shared/tools beside the source tree; empty when neither exists.
std::string SharedToolsDir();

// Routes wx asserts into test failures and wx logging to stderr.
void InstallWxTestHooks();

} // namespace testsupport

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

// Routes wx asserts into test failures and wx logging to stderr.
void InstallWxTestHooks();

} // namespace testsupport

// LibreOffice as the program's converter of presentations and documents. Every conversion is one headless
// child process started from an argument vector, with a profile of the program's own in
// its private temporary folder (so a LibreOffice the user has open is neither used nor
// disturbed, and no document macros run), writing into a private output folder, and
// stopped after two minutes. Conversions run one at a time.
#pragma once

#include <wx/string.h>

#include <filesystem>
#include <functional>
#include <string>

// "soffice" on the search path with the presentation component installed beside it;
// empty otherwise. Looked up again on every call.
std::string FindOfficeProgram();

// Whether the installation can open windows (a window system plugin beside the program):
// the "nogui" packages only convert.
bool HasOfficeWindowSystem(const std::string& program);

// Makes an office profile in `folder` (a headless start that ends after its set-up) when
// it has none, and records the running version in it (see MarkOfficeProfileVersion), so
// a later start there skips the first-start work. keepGoing false stops the set-up.
bool PrepareOfficeProfileFolder(const std::string& program, const std::filesystem::path& folder,
                                const std::function<bool()>& keepGoing = {});

// The first line of "soffice --version" ("LibreOffice 7.4.7.2 40(Build:2)"): the product
// name (the words before the version) and the version's major number. False when the
// program does not answer.
bool ReadOfficeVersion(const std::string& program, wxString& productName, wxString& version, int& major);

enum class OfficeResult { Done, Failed, Cancelled, TimedOut };

// Converts `source` into `outFolder` with the filter text of "--convert-to" (for example
// "pptx" or "pdf:impress_pdf_Export:{...}"). keepGoing is asked while it runs; false stops
// the child. inFilter, when given, names the import filter ("HTML (StarWriter)" opens a
// web page as a text document). The result file is "<source stem>.<extension>" in outFolder.
OfficeResult ConvertWithOffice(const std::string& program, const std::filesystem::path& source,
                               const std::string& filter, const std::filesystem::path& outFolder,
                               const std::function<bool()>& keepGoing, int timeoutMs = 120000,
                               const std::string& inFilter = {});

// Makes the private profile in the background, so the first conversion does not pay
// for it; a conversion started meanwhile waits for it.
void PrepareOfficeProfileInBackground(const std::string& program);
// Stops a running conversion and the profile preparation, and refuses new ones (the
// program is closing). Waits for the background preparation to end.
void StopOfficeConversions();
// Lets conversions run again after StopOfficeConversions (tests).
void AllowOfficeConversions();

std::filesystem::path GetOfficeProfileFolder();

// The office runs its graphics self-tests (ten seconds and more) at every start whose
// profile does not name the running version as the last one set up, and a headless run
// never writes that down. Records `version` ("7.4") in the profile's user folder; false
// when the profile has no settings file yet or it cannot be written.
bool MarkOfficeProfileVersion(const std::filesystem::path& profileUser, const std::string& version);

// The window-free steps of start-up and shutdown: the command line, the language, the
// component check, the video control probe, the choice of the first script and the
// clean-up of old thumbnails.
#pragma once

#include "app/Services.h"
#include "modules/stagevid/StagevidInterfaces.h"

#include <wx/string.h>

#include <ctime>
#include <functional>
#include <mutex>
#include <vector>

// ---------------------------------------------------------------- command line

// Every argument, each followed by one blank except the last: an unquoted path with
// blanks arrives whole, several arguments arrive as one name.
wxString JoinCommandLine(const std::vector<wxString>& arguments);
// The name a second instance hands over: made absolute against its own working folder,
// since the running instance works in another.
wxString MakeHandoverPath(const wxString& joined, const wxString& workingFolder);

// ---------------------------------------------------------------- program folder

// The folder of the program, with a trailing separator.
wxString GetProgramFolderWithSeparator();

// ---------------------------------------------------------------- language

// Makes the language of the profile current: 10 loads the Spanish library from the
// program folder and falls back to 9 when it does not load. Returns the language.
int SelectStartupLanguage(int requested, const wxString& programFolder);
// The help file of the language, in the program folder.
wxString GetHelpFilePath(const wxString& programFolder, int language);

// ---------------------------------------------------------------- components

// Our shared libraries that must lie in the program folder, in the order they are
// checked.
const std::vector<wxString>& RequiredComponentFiles();
// The required files missing from the folder (which ends with a separator).
std::vector<wxString> FindMissingComponents(const wxString& programFolder);
wxString MissingComponentMessage(const wxString& programFolder, const wxString& file);
// Shows the message for every missing component (no icon); start-up goes on.
void CheckComponents(const wxString& programFolder);

// ---------------------------------------------------------------- video control

// Registers the video control module of the program folder when its ProgID is not
// registered to that very file, and gives the module our message boxes. False when the
// module cannot be loaded or registered.
bool RegisterOwnVideoModule(const wxString& programFolder);
// Creates the probe instance by ProgID; on failure shows "ERROR: The video library is
// not working properly. ..." once. The result of the creation.
HRESULT ProbeVideoControl();
// The program-wide probe instance and the lock the media code takes around it.
ComPtr<ICVOVideoplaybackControl>& VideoProbeInstance();
std::mutex& VideoProbeLock();

// ---------------------------------------------------------------- first script

// Results of the start page and the commands the first-script rules know.
enum : int {
    START_PAGE_OK = 1,
    START_PAGE_CANCEL = 2,
    START_PAGE_CLOSED = 8,
    ID_FILE_NEW = 57600,
    ID_FILE_MRU_FILE1 = 57616,
};
// Flags of an open request: 1 opens a new empty script when the file does not open;
// 2 also drops the first recent entry (the one just tried).
enum : int { OPEN_NEW_ON_FAILURE = 1, OPEN_DROP_RECENT_ON_FAILURE = 2 };

// A media file handed to the program becomes a cue of the open script (a new script
// first when none is open). False when the file makes no cue or no part takes cues
// yet; then it is opened as a document.
struct InsertFileSteps {
    std::function<bool(const wxString& path)> makesCue;
    std::function<bool()> hasScript;
    std::function<bool()> openNewScript;
    std::function<ServiceStatus(const wxString& path)> insertMediaFile;
};
bool InsertFileAsCue(const wxString& path, const InsertFileSteps& steps);

struct FirstScriptInputs {
    wxString commandLineFile;
    bool showStartPage = false;
    // Runs the start page: Done with its result and chosen path.
    std::function<ServiceStatus(int& result, wxString& chosenPath)> runStartPage;
    int openType = 0;
    wxString defaultPath;
    wxString firstRecentFile;
    bool ctrlDown = false;
};

struct FirstScriptChoice {
    enum Action { NewScript, OpenFile, PostCommand, Nothing } action = NewScript;
    wxString path;
    int openFlags = 0;
    int command = 0;
};

FirstScriptChoice ChooseFirstScript(const FirstScriptInputs& inputs);

// ---------------------------------------------------------------- thumbnails

// ---------------------------------------------------------------- start-up timing

// With CANTIVO_START_TIMES set, each step of the start is written to stderr as
// "start-time <step> <ms>" on the system's monotonic clock, which the start-up benchmark
// shares with the program it starts.
void NoteStartStep(const char* step);

// ---------------------------------------------------------------- shutdown timing

// With CANTIVO_EXIT_TIMES set, each step of the shutdown is written to stderr as
// "exit-time <step> <ms>", counted from the close request (for the exit benchmark).
// Safe in a signal handler.
void NoteExitRequest();
void NoteExitStep(const char* step);

// What loading and saving the options needs from other parts of the program. Each hook
// is installed by the part that provides it; an empty hook means that part is not there.
#pragma once

#include <wx/string.h>

#include <functional>

struct COptionsStorageHooks {
    // The right Ctrl key is held down (start without output windows).
    std::function<bool()> IsRightCtrlDown;
    // Rebuild the Bible version list from the Bible folder and the profile.
    std::function<void()> RefreshBibleVersions;
    // Automatic library backup is off: hide the splash and ask; true when the user
    // chooses to enable it.
    std::function<bool()> AskEnableLibraryBackup;
};

COptionsStorageHooks& GetOptionsStorageHooks();

// The cue type names used in profile keys, by cue type 0-17.
extern const char* const CueTypeKeyNames[18];

// The editor entries and their defaults: app/OutsidePrograms.h.

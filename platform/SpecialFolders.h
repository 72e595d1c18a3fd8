// The standard folders of the program, the Linux counterparts of the Windows shell
// folders. Each is recomputed on every call from the environment, has no trailing '/',
// and is empty when it cannot be obtained.
#pragma once

#include <wx/string.h>

#include <string>

// Shared by all users: $CANTIVO_COMMON_APPDATA, else $XDG_DATA_HOME, else ~/.local/share.
wxString GetCommonAppDataFolder();
// The user's roaming application data: $XDG_CONFIG_HOME, else ~/.config.
wxString GetUserAppDataFolder();
// The user's local application data: $XDG_DATA_HOME, else ~/.local/share.
wxString GetLocalAppDataFolder();
// $XDG_DOCUMENTS_DIR, else ~/Documents.
wxString GetDocumentsFolder();
// The shared (public) documents: $CANTIVO_PUBLIC_DOCUMENTS, else the documents folder.
wxString GetSharedDocumentsFolder();
// The folder of the running program file.
wxString GetProgramFolder();
// The program file's name without its extension ("cantivo" for the program). Tests may
// set a name of their own; an empty name goes back to the real one.
wxString GetExecutableName();
void SetExecutableNameOverride(const wxString& name);
// The program file named by the link of the running process, without the mark the kernel
// adds once the file was replaced.
wxString ProgramFileOfLink(const std::string& link);

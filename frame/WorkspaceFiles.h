// User workspaces on disk: named docking layouts of the main window, one XML file each
// in a folder per login name below "V4/Plugins/Workspaces/" of the user data folder.
// This part has no windows: names, folders, the file, the listing and the removal of a
// workspace's viewer settings from the registry.
#pragma once

#include <wx/string.h>

#include <vector>

struct RegistryKey;

// The commands that carry the first ten workspaces.
inline constexpr int kWorkspaceFirstCommand = 40079;
inline constexpr int kWorkspaceLastCommand = 40088;
inline constexpr int kWorkspaceCommandCount = kWorkspaceLastCommand - kWorkspaceFirstCommand + 1;

inline bool IsWorkspaceCommand(int id)
{
    return id >= kWorkspaceFirstCommand && id <= kWorkspaceLastCommand;
}

// The characters a workspace name may not hold (it names a file).
extern const wxString kWorkspaceNameForbidden;
// False for an empty name and for one holding a forbidden character.
bool IsValidWorkspaceName(const wxString& name);

// "<data folder>/V4/Plugins/Workspaces/" (with the trailing separator); empty when the
// data folder is.
wxString GetWorkspaceCommonFolder(const wxString& dataFolder);
// The common folder followed by the login name and a separator.
wxString GetWorkspaceUserFolder(const wxString& dataFolder, const wxString& loginName);
// The login name of the user running the program, usable as a folder name.
wxString GetWorkspaceLoginName();
// "<user folder><name>.xml".
wxString GetWorkspaceFilePath(const wxString& userFolder, const wxString& name);

// True when the name's last four characters, lower-cased, are ".xml".
bool HasLayoutFileExtension(const wxString& fileName);
// Copies every layout file of the source folder into the target, never over an existing
// file; nothing when either folder is missing. Returns the number copied.
int CopyLayoutFiles(const wxString& sourceFolder, const wxString& targetFolder);
// Makes the common folder, and the user folder with the common layout files copied in
// when it does not exist yet. False when the user folder is not there afterwards.
bool PrepareWorkspaceFolders(const wxString& commonFolder, const wxString& userFolder);
// The workspace names of a folder (file titles of its layout files), in name order
// without regard to case.
std::vector<wxString> ListWorkspaceNames(const wxString& userFolder);

// What a workspace file holds, in its element "Common": the docking manager's layout
// and the ids of the panes it needs (made before the layout applies).
struct WorkspaceLayout {
    wxString perspective;
    std::vector<int> paneIds;
    bool operator==(const WorkspaceLayout&) const = default;
};

// The file's text.
std::string FormatWorkspaceFile(const WorkspaceLayout& layout);
// False, with the reason naming the element, for a document that is not a workspace.
bool ParseWorkspaceFile(const std::string& bytes, WorkspaceLayout& layout, wxString* error = nullptr);
// Written through a temporary file renamed over the old one.
bool WriteWorkspaceFile(const wxString& path, const WorkspaceLayout& layout, wxString* error = nullptr);
bool ReadWorkspaceFile(const wxString& path, WorkspaceLayout& layout, wxString* error = nullptr);

// Deletes, with all their subkeys, the subkeys "<name>~<viewer>" of the program's key
// whose viewer part holds no "~" (those of a workspace "<name>~b" stay). The names are
// collected first. Returns the number deleted; 0 when the key cannot be opened.
int DeleteWorkspaceSections(RegistryKey* root, const wxString& programKey, const wxString& name);

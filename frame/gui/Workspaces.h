// The user workspaces of the main window: the ten workspace commands of the Layout menu
// (40079-40088, captioned with the workspace names), Save Workspace and Delete
// Workspace, loading a workspace's layout and watching its folder so files added or
// removed outside the program show up in the menu.
#pragma once

#include "frame/gui/MainFrame.h"

#include <wx/string.h>

#include <functional>
#include <memory>

class wxArrayString;
class wxFileSystemWatcherBase;
class wxMenu;
class wxMenuBar;

// What the workspaces need of the application.
struct CWorkspaceHooks {
    // The user data folder; the workspaces live in its "V4/Plugins/Workspaces/".
    std::function<wxString()> dataFolder;
    // Drops the viewer settings the registry keeps for a deleted workspace.
    std::function<void(const wxString& name)> deleteSettings;
    // The login name of the user folder; the system's when empty.
    std::function<wxString()> loginName;
};
CWorkspaceHooks& GetWorkspaceHooks();

class CWorkspaceList : public IFrameWorkspaces {
public:
    CWorkspaceList();
    ~CWorkspaceList() override;
    CWorkspaceList(const CWorkspaceList&) = delete;
    CWorkspaceList& operator=(const CWorkspaceList&) = delete;

    // Binds the list to the menu bar (its Layout menu) and the window, and enumerates.
    void Init(wxMenuBar* menuBar, CMainFrame* frame);
    // The first ten workspaces of the user folder on the commands, the rest hidden.
    void Enumerate();

    wxString GetName(int commandId) const override;
    // The names of the shown commands in id order.
    void GetNames(wxArrayString& names) const;
    int FindId(const wxString& name) const override;
    bool LoadWorkspace(const wxString& name, int commandId) override;
    bool SaveWorkspaceFile(const wxString& name, const wxString& perspective) override;

    // Save Workspace: the dialog, then the file; the command now carrying the name, or
    // -1 (cancelled, or not among the first ten).
    int SaveCurrent();
    // The current layout saved under a name already checked; as SaveCurrent.
    int SaveAs(const wxString& name);
    // Removes the file and the registry settings of a workspace and enumerates.
    bool DeleteWorkspace(const wxString& name);

    wxString GetCommonFolder() const;
    // Made when missing, with the common folder's files copied in.
    wxString GetUserFolder() const;
    // The folder being watched; empty while nothing is.
    const wxString& GetWatchedFolder() const { return m_watchedFolder; }

private:
    wxMenu* FindLayoutMenu() const;
    void AddMenuItems();
    void Watch(const wxString& folder);
    void OnWorkspaceCommand(int commandId);
    // LoadWorkspace's work, while the window is not drawn.
    bool ApplyWorkspace(const wxString& name, int commandId);

    wxMenuBar* m_menuBar = nullptr;
    CMainFrame* m_frame = nullptr;
    std::unique_ptr<wxEvtHandler> m_watchOwner;
    std::unique_ptr<wxFileSystemWatcherBase> m_watcher;
    wxString m_watchedFolder;
    bool m_watchPending = false;
    bool m_enumeratePending = false;
};

// Makes the main window's workspace list and its commands (40079-40088, 34952, 34951).
CWorkspaceList* InstallWorkspaces(CMainFrame* frame);

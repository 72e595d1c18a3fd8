/*
 * Keeps the workspace commands of the Layout menu in step with the files of the user folder, and
 * loads, saves and deletes those files. The menu itself is the table of names: Enumerate lists the
 * folder and rebuilds the items, and GetName and FindId read the captions back, so a new file has
 * a command only after Enumerate. Init must come first, as it stores the menu bar and window the
 * rest works on. Changes in the folder come back through Watch, which queues another Enumerate.
 * Loading goes from the command through LoadWorkspace to ApplyWorkspace, which rebuilds the panes.
 */
#include "frame/gui/Workspaces.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "frame/WorkspaceFiles.h"
#include "frame/gui/ViewerPanes.h"
#include "frame/gui/WorkspaceDialogs.h"

#include <wx/arrstr.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/fswatcher.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/wupdlock.h>

#include <algorithm>

namespace {

constexpr int kSimpleCommand = 40058;
constexpr int kSaveCommand = 34952;
constexpr int kDeleteCommand = 34951;
constexpr int kPlaceholderOptions = 15;
constexpr int kViewerPaneOptions = PaneNoHideable | PaneHasMenuButton;
constexpr int kDeckPaneOptions = PaneNoHideable;

// A menu caption shows "&" only when it is doubled.
wxString MenuCaption(const wxString& name)
{
    // "Rock & Pop" becomes "Rock && Pop"; GetItemLabelText turns it back in GetName, so FindId can
    // compare with the plain file name.
    wxString caption = name;
    caption.Replace("&", "&&");
    return caption;
}

// The pane ids of the window's docking layout, in id order.
std::vector<int> DockedPaneIds(wxAuiManager& manager)
{
    std::vector<int> ids;
    wxAuiPaneInfoArray& panes = manager.GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i) {
        long id = 0;
        // "Pane12" gives 12; "Pane0", "PaneX" and names without the prefix are left out.
        if (panes[i].name.StartsWith("Pane") && panes[i].name.Mid(4).ToLong(&id) && id > 0)
            ids.push_back(static_cast<int>(id));
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

CWorkspaceHooks& GetWorkspaceHooks()
{
    static CWorkspaceHooks hooks;
    return hooks;
}

CWorkspaceList::CWorkspaceList() = default;

CWorkspaceList::~CWorkspaceList()
{
    // m_watcher is declared after m_watchOwner and so is destroyed before it; the handler it sends
    // events to outlives it.
    if (m_watcher)
        m_watcher->RemoveAll();
}

wxString CWorkspaceList::GetCommonFolder() const
{
    const CWorkspaceHooks& hooks = GetWorkspaceHooks();
    return GetWorkspaceCommonFolder(hooks.dataFolder ? hooks.dataFolder() : wxString());
}

wxString CWorkspaceList::GetUserFolder() const
{
    const CWorkspaceHooks& hooks = GetWorkspaceHooks();
    const wxString data = hooks.dataFolder ? hooks.dataFolder() : wxString();
    wxString login = hooks.loginName ? hooks.loginName() : wxString();
    // The login stands for one folder level; a name with a slash, "." or ".." would lead to
    // another folder and is replaced like an empty one.
    if (login.empty() || login.Contains("/") || login == "." || login == "..")
        login = GetWorkspaceLoginName();
    const wxString user = GetWorkspaceUserFolder(data, login);
    // An empty result means the folders could not be prepared: loading, saving and deleting then
    // give up, and Watch stops watching.
    return PrepareWorkspaceFolders(GetWorkspaceCommonFolder(data), user) ? user : wxString();
}

wxMenu* CWorkspaceList::FindLayoutMenu() const
{
    wxMenu* menu = nullptr;
    if (!m_menuBar || !m_menuBar->FindItem(MapCommandId(kSimpleCommand), &menu))
        return nullptr;
    return menu;
}

void CWorkspaceList::AddMenuItems()
{
    wxMenu* menu = FindLayoutMenu();
    if (!menu || menu->FindChildItem(MapCommandId(kSaveCommand)))
        return;
    menu->AppendSeparator();
    // The workspace commands go in before Save Workspace as the folder lists them.
    menu->Append(MapCommandId(kSaveCommand), LoadResString(kSaveCommand));
    menu->Append(MapCommandId(kDeleteCommand), LoadResString(kDeleteCommand));
}

void CWorkspaceList::Init(wxMenuBar* menuBar, CMainFrame* frame)
{
    m_menuBar = menuBar;
    m_frame = frame;
    // Before Enumerate, which places the workspace items at the position of Save Workspace.
    AddMenuItems();
    if (frame) {
        // The binding covers one range of toolkit ids, so MapCommandId has to keep the ten
        // commands in an unbroken run; the handler maps the id back before use.
        frame->Bind(
            wxEVT_MENU, [this](wxCommandEvent& event) { OnWorkspaceCommand(UnmapCommandId(event.GetId())); },
            MapCommandId(kWorkspaceFirstCommand), MapCommandId(kWorkspaceLastCommand));
        frame->Bind(
            wxEVT_UPDATE_UI,
            [this](wxUpdateUIEvent& event) {
                event.Check(m_frame && m_frame->GetCurrentLayout() == UnmapCommandId(event.GetId()));
            },
            MapCommandId(kWorkspaceFirstCommand), MapCommandId(kWorkspaceLastCommand));
        frame->Bind(
            wxEVT_MENU,
            [this](wxCommandEvent&) {
                // The result is -1 when the dialog was cancelled or the name got no command. The
                // layout is switched before SaveAllViewers, so the viewer settings are saved with
                // the new workspace as the current one.
                const int id = SaveCurrent();
                if (id >= 1 && m_frame) {
                    m_frame->SetCurrentLayout(id);
                    SaveAllViewers();
                }
            },
            MapCommandId(kSaveCommand));
        frame->Bind(
            wxEVT_MENU,
            [this](wxCommandEvent&) {
                CWorkspaceDeleteDialog dialog(this, GetUserFolder(), m_frame);
                dialog.ShowModal();
            },
            MapCommandId(kDeleteCommand));
        frame->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); }, MapCommandId(kSaveCommand));
        // Enumerate fills the commands from the first without gaps, so an empty first name means
        // there is nothing to delete.
        frame->Bind(
            wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(!GetName(kWorkspaceFirstCommand).empty()); },
            MapCommandId(kDeleteCommand));
        // The folder watcher needs a running event loop; it starts at the first idle time.
        frame->Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
            event.Skip();
            if (!m_watchPending || !wxEventLoopBase::GetActive())
                return;
            m_watchPending = false;
            // Lists again besides starting the watch, so files changed since Init are picked up
            // too.
            Enumerate();
        });
    }
    Enumerate();
}

void CWorkspaceList::Enumerate()
{
    wxMenu* menu = FindLayoutMenu();
    if (!menu)
        return;
    // The workspace shown is known by its name: files added or removed move the others
    // to other commands, and the layout saved at exit must not go into another's file.
    const int current = m_frame ? m_frame->GetCurrentLayout() : -1;
    // Read before the old items are destroyed, as the list keeps the names nowhere but in the
    // menu.
    const wxString currentName = IsWorkspaceCommand(current) ? GetName(current) : wxString();
    const wxString folder = GetUserFolder();
    const std::vector<wxString> names = ListWorkspaceNames(folder);
    for (int id = kWorkspaceFirstCommand; id <= kWorkspaceLastCommand; ++id)
        if (menu->FindChildItem(MapCommandId(id)))
            menu->Destroy(MapCommandId(id));
    // Taken after the removal, which shifts Save Workspace up. With Save at 5 and three names,
    // they go in at 5, 6 and 7 and Save ends at 8.
    size_t position = menu->GetMenuItemCount();
    menu->FindChildItem(MapCommandId(kSaveCommand), &position);
    const size_t shown = std::min<size_t>(names.size(), kWorkspaceCommandCount);
    for (size_t i = 0; i < shown; ++i)
        menu->InsertCheckItem(position + i, MapCommandId(kWorkspaceFirstCommand + static_cast<int>(i)),
                              MenuCaption(names[i]));
    // If the current workspace was 40081 and a new file is listed before it, it is now 40082 and
    // the window is told so. A name no longer among the commands falls back to the active layout.
    if (!currentName.empty()) {
        const int id = FindId(currentName);
        m_frame->SetCurrentLayout(id > 0 ? id : m_frame->GetActiveLayout());
    }
    Watch(folder);
}

void CWorkspaceList::Watch(const wxString& folder)
{
    if (folder == m_watchedFolder && (m_watcher || folder.empty()))
        return;
    if (!wxEventLoopBase::GetActive()) {
        // Asked again at the first idle time.
        m_watchPending = true;
        return;
    }
    if (!m_watchOwner) {
        m_watchOwner = std::make_unique<wxEvtHandler>();
        m_watchOwner->Bind(wxEVT_FSWATCHER, [this](wxFileSystemWatcherEvent& event) {
            if (event.IsError() || !m_frame || m_enumeratePending)
                return;
            // A save writes a temporary file and renames it: one listing for the lot.
            m_enumeratePending = true;
            // Deferred to the event loop, so that Enumerate, which may call RemoveAll on the
            // watcher, does not run inside the watcher's own event.
            m_frame->CallAfter([this] {
                // Cleared first, so a change that arrives during the listing queues another.
                m_enumeratePending = false;
                Enumerate();
            });
        });
    }
    if (!m_watcher) {
        m_watcher = std::make_unique<wxFileSystemWatcher>();
        m_watcher->SetOwner(m_watchOwner.get());
    }
    m_watcher->RemoveAll();
    m_watchedFolder.clear();
    if (folder.empty())
        return;
    // Noted only on success; after a failure m_watchedFolder stays empty and the next Enumerate
    // tries again.
    if (m_watcher->Add(wxFileName::DirName(folder), wxFSW_EVENT_CREATE | wxFSW_EVENT_DELETE | wxFSW_EVENT_RENAME))
        m_watchedFolder = folder;
}

wxString CWorkspaceList::GetName(int commandId) const
{
    if (!IsWorkspaceCommand(commandId) || !m_menuBar)
        return wxString();
    const wxMenuItem* item = m_menuBar->FindItem(MapCommandId(commandId));
    return item ? item->GetItemLabelText() : wxString();
}

void CWorkspaceList::GetNames(wxArrayString& names) const
{
    for (int id = kWorkspaceFirstCommand; id <= kWorkspaceLastCommand; ++id)
        if (const wxString name = GetName(id); !name.empty())
            names.push_back(name);
}

int CWorkspaceList::FindId(const wxString& name) const
{
    if (!m_menuBar)
        return -1;
    // The FindItem test matters for an empty name: GetName is empty for a missing item too and
    // would match it.
    for (int id = kWorkspaceFirstCommand; id <= kWorkspaceLastCommand; ++id)
        if (m_menuBar->FindItem(MapCommandId(id)) && GetName(id) == name)
            return id;
    return -1;
}

void CWorkspaceList::OnWorkspaceCommand(int commandId)
{
    const wxString name = GetName(commandId);
    if (!name.empty())
        LoadWorkspace(name, commandId);
}

bool CWorkspaceList::LoadWorkspace(const wxString& name, int commandId)
{
    if (!m_frame)
        return false;
    bool loaded = false;
    {
        // Every docking update and every tool bar that is sized would draw the window
        // at once; it is drawn once, when the whole layout stands.
        wxWindowUpdateLocker frozen(m_frame);
        loaded = ApplyWorkspace(name, commandId);
    }
    // The locker is gone by now, so the window can draw; Update paints at once instead of waiting
    // for the next paint event.
    m_frame->Refresh();
    m_frame->Update();
    return loaded;
}

bool CWorkspaceList::ApplyWorkspace(const wxString& name, int commandId)
{
    // The window is laid out once, when the whole layout stands.
    CViewerPaneUpdates updates;
    // The viewers of the layout being left keep their settings; then they go.
    SaveAllViewers();
    CloseAllViewerPanes();
    // Set before any pane is made, because new viewers look up their settings by the current
    // layout.
    m_frame->SetCurrentLayout(commandId);

    WorkspaceLayout layout;
    wxString error;
    const wxString folder = GetUserFolder();
    // The tests run left to right: no path is built from a forbidden name or an empty folder.
    if (!IsValidWorkspaceName(name) || folder.empty() ||
        !ReadWorkspaceFile(GetWorkspaceFilePath(folder, name), layout, &error)) {
        wxLogDebug("Workspace \"%s\" not loaded: %s", name, error);
        return false;
    }

    // The panes the layout names are made first, so the layout finds them; viewers read
    // their settings of this workspace.
    std::vector<int> created;
    // Panes already docked are reused and stay out of created, so a refused perspective closes
    // only what this call made.
    for (int pane : layout.paneIds) {
        if (m_frame->FindDockingPane(pane))
            continue;
        const bool viewer = IsViewerPaneId(pane);
        if (m_frame->CreatePane(pane, viewer ? DockRight : DockLeft, 0, viewer ? kViewerPaneOptions : kDeckPaneOptions))
            created.push_back(pane);
    }
    if (!m_frame->ApplyPerspective(layout.perspective)) {
        wxLogDebug("Workspace \"%s\" not loaded: its layout is not one of this window's", name);
        for (int pane : created) {
            if (IsViewerPaneId(pane))
                CloseViewerPane(m_frame->FindDockingPane(pane), true);
            else
                m_frame->ClosePane(pane);
        }
        return false;
    }
    RefreshViewerPanes();
    // A holder the layout did not bring is made here, hidden and disabled; one that is already
    // docked is left as it is.
    for (int holder : {PaneRightHolder, PaneLeftHolder}) {
        if (m_frame->FindDockingPane(holder))
            continue;
        if (wxAuiPaneInfo* info =
                m_frame->CreatePane(holder, holder == PaneRightHolder ? DockRight : DockLeft, 0, kPlaceholderOptions)) {
            info->Hide();
            if (wxWindow* window = m_frame->GetPane(holder))
                window->Disable();
        }
    }
    updates.UpdateNow(m_frame->GetDockingPaneManager());
    return true;
}

bool CWorkspaceList::SaveWorkspaceFile(const wxString& name, const wxString& perspective)
{
    if (!m_frame || !IsValidWorkspaceName(name))
        return false;
    const wxString folder = GetUserFolder();
    if (folder.empty())
        return false;
    wxAuiManager& manager = m_frame->GetDockingPaneManager();
    WorkspaceLayout layout;
    // An empty perspective means the window's present one; a given string is written as it is. The
    // pane ids come from the window in both cases.
    layout.perspective = perspective.empty() ? m_frame->SavePerspective() : perspective;
    layout.paneIds = DockedPaneIds(manager);
    wxString error;
    if (!WriteWorkspaceFile(GetWorkspaceFilePath(folder, name), layout, &error)) {
        wxLogDebug("Workspace \"%s\" not saved: %s", name, error);
        return false;
    }
    return true;
}

int CWorkspaceList::SaveCurrent()
{
    CWorkspaceSaveDialog dialog(GetUserFolder(), m_frame);
    if (dialog.ShowModal() != wxID_OK)
        return -1;
    return SaveAs(dialog.GetName());
}

int CWorkspaceList::SaveAs(const wxString& name)
{
    if (!SaveWorkspaceFile(name, wxString()))
        return -1;
    // The new file has a command only after this listing. As an eleventh workspace it may have
    // none: the file is saved and the result is still -1.
    Enumerate();
    return FindId(name);
}

bool CWorkspaceList::DeleteWorkspace(const wxString& name)
{
    const wxString folder = GetUserFolder();
    if (!IsValidWorkspaceName(name) || folder.empty())
        return false;
    const wxString path = GetWorkspaceFilePath(folder, name);
    const bool removed = !wxFileName::Exists(path) || wxRemoveFile(path);
    // Before the settings go, so that with the file removed the window has already left this
    // workspace as its current layout.
    Enumerate();
    if (GetWorkspaceHooks().deleteSettings)
        GetWorkspaceHooks().deleteSettings(name);
    return removed;
}

CWorkspaceList* InstallWorkspaces(CMainFrame* frame)
{
    if (!frame)
        return nullptr;
    // A second call returns the first list; another Init would bind the handlers twice.
    if (auto* existing = dynamic_cast<CWorkspaceList*>(frame->GetWorkspaces()))
        return existing;
    auto list = std::make_unique<CWorkspaceList>();
    CWorkspaceList* raw = list.get();
    frame->SetWorkspaces(std::move(list));
    raw->Init(frame->GetMenuBar(), frame);
    return raw;
}

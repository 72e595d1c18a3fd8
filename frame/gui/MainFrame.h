// The program's one top-level window: menu bar, the "Standard" tool bar, the "Panic
// Buttons" play bar, the status bar, and the docking panes around the script view.
// Panes are made by id from the pane table; each pane class registers its maker when it
// exists, and an id whose class is not there gives no pane.
#pragma once

#include "frame/PaneTabGroups.h"
#include "frame/gui/CustomizeBars.h"
#include "frame/gui/FrameDockArt.h"
#include "frame/gui/SongViews.h"

#include <wx/aui/framemanager.h>
#include <wx/docview.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class wxAuiToolBar;
class wxBitmapBundle;
class wxMenu;
class CCVBar;
class wxAuiToolBarEvent;
class wxComboBox;
class wxChoice;

// Opens a script or file in the main window (path and open flags); posted by the
// first-script rules and by the hand-over from a second start. The application handles it.
wxDECLARE_EVENT(EVT_OPEN_SCRIPT, wxCommandEvent);
inline constexpr int ID_OPEN_SCRIPT_MESSAGE = 0x5F6;
// Opens a built-in item in the cue properties box; the event's id is the edit command.
wxDECLARE_EVENT(EVT_EDIT_BUILT_IN_ITEM, wxCommandEvent);
inline constexpr int ID_EDIT_BUILT_IN_ITEM_MESSAGE = 0x43C;
// Builds the panes and their layout; posted once start-up ended and after a monitor change.
wxDECLARE_EVENT(EVT_RESTORE_LAYOUT, wxCommandEvent);
inline constexpr int ID_RESTORE_LAYOUT_MESSAGE = 0x469;
// Re-lays the panes after the display mode changed: the standard arrangement with new
// pane windows.
wxDECLARE_EVENT(EVT_RELAYOUT_PANES, wxCommandEvent);
inline constexpr int ID_RELAYOUT_PANES_MESSAGE = 0x7EC;
// A song of the library changed (the event's int: its record): the lyric cues of that
// song are brought up to date.
wxDECLARE_EVENT(EVT_SONG_RECORD_CHANGED, wxCommandEvent);
inline constexpr int ID_SONG_RECORD_CHANGED_MESSAGE = 0x8BD1;
// Told to a pane's window when its docking pane is closed (decks act on it).
wxDECLARE_EVENT(EVT_DOCKING_PANE_CLOSED, wxCommandEvent);

// Pane ids of the window.
enum MainFramePaneId : int {
    PaneElements = 273,
    PanePlayBox = 289,
    PaneRightHolder = 374,
    PaneLeftHolder = 379,
    PaneFirstViewer = 4900,
    PaneLastViewer = 4999,
    PaneText = 5005,
    PaneSongs = 5013,
    PaneBibles = 5014,
    PaneFiles = 5015,
    PaneCues = 5016,
    PaneWeb = 5018,
    PaneQuiver = 5020,
    PaneTextMessage = 5021,
};

// Docking directions of CreatePane.
enum PaneDirection : int { DockLeft = 0, DockRight = 1, DockTop = 2, DockBottom = 3 };

// Pane options: 1 no close button, 2 no auto-hide, 4 not floatable, 8 no caption, 16 a
// menu button on the caption (the pane's menu), 32 not to be moved to another dock.
enum PaneOption : int {
    PaneNoCloseable = 1,
    PaneNoHideable = 2,
    PaneNoFloatable = 4,
    PaneNoCaption = 8,
    PaneHasMenuButton = 16,
    PaneNoDockable = 32,
};

// The command bars the customize sheet works on.
enum class CommandBar { Standard, PanicButtons };
// The layouts: 0 "Simple", 1 "Standard"; user workspaces are 40079-40088.
enum FrameLayout : int { LayoutSimple = 0, LayoutStandard = 1 };

// Makes the window of a pane class as a child of the frame (id = pane id).
using PaneFactory = std::function<wxWindow*(wxWindow* parent, int paneId)>;
// A pane class takes the ids it serves; registering again replaces the maker.
void RegisterPaneClass(int firstId, int lastId, PaneFactory factory);
void UnregisterPaneClass(int firstId, int lastId);
// The maker of an id's class, or null: ids outside the pane table and ids whose class
// has not registered.
const PaneFactory* GetPaneRuntimeClass(int paneId);
// Title string id and default size of a pane; false for ids without a title entry (the
// placeholders and the play box succeed with no title and size 0).
bool GetPaneInfo(int paneId, int& titleId, wxSize& size, const wxRect& controlDisplay);

// Where a saved window rectangle goes on the control display at start.
wxRect PlaceFrameRect(const wxRect& saved, const wxRect& controlDisplay);
// The top-left corner that keeps a rectangle on the target display: unchanged when its
// corner lies on the target, moved by the difference of corners when it lies on another
// monitor, its bottom-right corner on the target's when it lies on none.
wxPoint FitRectToTarget(const wxRect& rect, const std::vector<wxRect>& monitors, const wxRect& target);

// The user workspaces as the window uses them; the workspace list installs itself.
class IFrameWorkspaces {
public:
    virtual ~IFrameWorkspaces() = default;
    // The name carried by a workspace command (40079-40088); empty when none.
    virtual wxString GetName(int commandId) const = 0;
    // The command carrying the name; -1 when none.
    virtual int FindId(const wxString& name) const = 0;
    // Loads the workspace's file; false, the docking layout unchanged, when it cannot.
    virtual bool LoadWorkspace(const wxString& name, int commandId) = 0;
    // Writes the layout (the current one when empty) to the workspace's file.
    virtual bool SaveWorkspaceFile(const wxString& name, const wxString& perspective) = 0;
};

class CMainFrame : public wxDocParentFrame {
public:
    CMainFrame(wxDocManager* manager, const wxString& title);
    ~CMainFrame() override;

    // Posts a request to open a file with the given flags.
    void PostOpenScript(const wxString& path, int flags);
    // Posts the song-change pass for a library record, and the pane re-layout.
    void PostSongRecordChanged(int record);
    void PostRelayoutPanes();
    // The standard arrangement with new windows for the docked panes (0x7EC).
    void OnRelayoutPanes();
    // Restores the window when minimised and brings it to the front.
    void BringToFront();
    // The status-bar field of a pane id, -1 when the bar has no such pane.
    int FindStatusPane(int paneId) const;

    // ---- Panes
    wxWindow* CreatePaneObject(int paneId);
    // The docking pane, made when it does not exist yet; null when the id has no
    // class or the pane existed before.
    wxAuiPaneInfo* CreatePane(int paneId, int direction, int neighbour, int options);
    // The pane's window (also the windows registered by their parts), or null.
    wxWindow* GetPane(int paneId) const;
    void RegisterPane(int paneId, wxWindow* window);
    void UnregisterPane(int paneId);
    bool IsPaneOpen(int paneId) const;
    // The pane's caption, docked or floating (there also the floating frame's title).
    void SetPaneTitle(int paneId, const wxString& title);
    void ShowPaneIfClosed(int paneId);
    void ClosePane(int paneId);
    // Shows the pane and makes it a tab of the target pane's group, in front (floats it
    // without a target; a closed target only lends it its place).
    void AttachPaneTo(int paneId, int targetId);
    // Brings a pane to the front of its tab group; a pane of no group is left as it is.
    void SelectPaneTab(int paneId);
    const CPaneTabGroups& GetTabGroups() const { return m_tabs; }
    // The pane's menu at a screen point, as its menu button or a right click on its caption
    // opens it: the pane's window is asked for its context menu there.
    void ShowPaneMenu(int paneId, const wxPoint& screenPoint);
    bool HasMenuButton(int paneId) const { return m_menuButtonPanes.count(paneId) != 0; }
    void CollapseHolder(int paneId);
    // The pane's docking record, or null.
    wxAuiPaneInfo* FindDockingPane(int paneId);
    CFrameDockManager& GetDockingPaneManager() { return m_manager; }

    // ---- Layouts
    void ApplyArrangement(int layout, bool saveCurrent);
    int GetActiveLayout() const { return m_activeLayout; }
    int GetCurrentLayout() const { return m_currentLayout; }
    wxString GetCurrentWorkspaceName() const;
    // 0, 1 or the command id of the user workspace shown.
    void SetCurrentLayout(int layout) { m_currentLayout = layout; }
    // Applies a docking layout of this window with its tab groups; false when it is not
    // one. A layout saved before panes had tab groups applies as it stands.
    bool ApplyPerspective(const wxString& perspective);
    // The docking layout with the tab groups.
    wxString SavePerspective();
    void SetWorkspaces(std::unique_ptr<IFrameWorkspaces> workspaces) { m_workspaces = std::move(workspaces); }
    IFrameWorkspaces* GetWorkspaces() const { return m_workspaces.get(); }
    // Builds the panes and restores the saved layout (message 0x469).
    void RestoreLayout();
    // Saves the layout (the one given, else the current one) and the bars to the
    // registry profile when the window goes.
    void SaveLayout(const wxString& perspective = wxString());
    bool IsLayoutRestored() const { return m_layoutRestored; }
    // Keeps the window and its floating panes on the control display.
    void FitToMonitors();

    // ---- The script view in the middle
    void SetScriptViewWindow(wxWindow* window);
    wxWindow* GetScriptViewWindow() const { return m_scriptView; }
    // "Cantivo 4", or "Cantivo 4 - <script title>".
    void ShowScriptTitle(const wxString& scriptTitle);
    // The view mode saved with the layout (1 full, 0 compact); the script view answers.
    void SetViewModeSource(std::function<int()> source) { m_viewMode = std::move(source); }

    // ---- Play bar
    // "Now Playing": a slot (any pointer) with its title moves to the top when added,
    // leaves when removed.
    void UpdateNowPlaying(bool add, void* slot, const wxString& title);
    void* GetNowPlayingSelection() const;
    wxChoice* FindPlaybackModeControl() const { return m_playbackMode; }
    wxComboBox* GetNowPlayingControl() const { return m_nowPlaying; }
    void SelectPlaybackMode(int mode);
    wxAuiToolBar* GetPlayBar() const { return m_playBar; }
    wxAuiToolBar* GetStandardBar() const { return m_toolBar; }
    // A panic button's insert command (33171-33197, 33364-33369, 51980-51982).
    void InsertBuiltInCue(int command);

    // ---- Command bars (the customize sheet's operations)
    wxAuiToolBar* GetCommandBar(CommandBar bar) const { return bar == CommandBar::Standard ? m_toolBar : m_playBar; }
    // The bar's commands in order (separators and menus as above).
    std::vector<int> GetBarCommands(CommandBar bar) const;
    // Adds a command at the end of the bar; false when it is there already or has no
    // place on a bar.
    bool AddBarCommand(CommandBar bar, int command);
    // Puts a command before the tool at `index` (the end past the last): one already on
    // the bar moves there, a user menu leaves the other bar, kBarNewMenu makes a menu.
    // False when nothing changed.
    bool InsertBarCommand(CommandBar bar, int command, int index);
    // The tool at `from` goes before the tool at `to` (the end past the last).
    bool MoveBarCommand(CommandBar bar, int from, int to);
    // A separator before the tool at `index`; false at the bar's start or next to one.
    bool InsertBarSeparator(CommandBar bar, int index);
    bool RemoveBarCommand(CommandBar bar, int command);
    // The entry at `index` (a separator too) leaves the bar.
    bool RemoveBarEntry(CommandBar bar, int index);
    // The Standard bar gets its first set of buttons back; the play bar keeps only the
    // four panic buttons.
    void ResetBar(CommandBar bar);
    // The user's menus: a title and commands, separators and menus of the user's own
    // (kBarNewMenu makes one where it is put; a menu moved in leaves its bar or menu, and
    // goes neither into itself nor into a menu inside it); the same operations as those
    // of a bar, with indexes into the menu.
    wxString GetUserMenuTitle(int menu) const;
    bool RenameUserMenu(int menu, const wxString& title);
    std::vector<int> GetUserMenuCommands(int menu) const;
    bool InsertUserMenuCommand(int menu, int command, int index);
    bool MoveUserMenuCommand(int menu, int from, int to);
    bool RemoveUserMenuCommand(int menu, int command);
    // A separator before the entry at `index`; false at the menu's start or end or next
    // to one.
    bool InsertUserMenuSeparator(int menu, int index);
    bool RemoveUserMenuEntry(int menu, int index);
    // The user's menus on the bars and those inside them, each before its own.
    std::vector<int> GetUserMenus() const;
    // The menu as its button on a bar drops it down.
    wxMenu* BuildUserMenu(int menu) const;
    const CommandBarOptions& GetCommandBarOptions() const { return m_barOptions; }
    void SetCommandBarOptions(const CommandBarOptions& options);
    // The bars' commands, the user's menus and the options under "CommandBars" in the
    // registry profile.
    void SaveCommandBars();
    void LoadCommandBars();

private:
    void BuildMenuBar(wxDocManager* manager);
    void BuildToolBars();
    void BuildStatusBar();
    wxStatusBar* OnCreateStatusBar(int number, long style, wxWindowID id, const wxString& name) override;
    void FillPlaybackModes();
    void CreateDefaultPanes();
    bool LoadSavedLayout(const wxString& name);
    void OnRestoreLayoutEvent(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnIdleIndicators(wxIdleEvent& event);
    void OnPaneCommand(wxCommandEvent& event);
    void OnUpdatePaneCommand(wxUpdateUIEvent& event);
    void OnLayoutCommand(wxCommandEvent& event);
    void OnUpdateLayoutCommand(wxUpdateUIEvent& event);
    void OnUnmappedCommand(wxCommandEvent& event);
    void OnInsertBuiltInCue(wxCommandEvent& event);
    void OnPanicDropDown(wxAuiToolBarEvent& event);
    void BindMenuFallbacks();
    void EnableImportPopup();
    void ApplyBarCommands(CommandBar bar, const std::vector<int>& commands);
    // Puts a command's button at the bar's end without laying the bar out again.
    bool PutOnBar(CommandBar bar, int command);
    // Takes the tool off the bar: a menu's button goes, a control of the bar is hidden.
    void TakeOffBar(wxAuiToolBar* tools, int index);
    void RefitBar(wxAuiToolBar* tools);
    CCVBar* Bar(CommandBar bar) const;
    // A command's picture at the bars' icon size (the play bar draws its own).
    wxBitmapBundle BarPicture(int command) const;
    wxString BarTip(int command, const wxString& name) const;
    void ApplyBarOptions();
    // The menu leaves the bars.
    void TakeUserMenuOffBars(int menu);
    // Whether a command may stand in a user's menu: one with a name, or a menu bar popup.
    bool UserMenuAccepts(int command) const;
    void OnActivateFrame(wxActivateEvent& event);
    void OnContextMenuFrame(wxContextMenuEvent& event);
    void OnEditBuiltInCue(wxCommandEvent& event);
    void OnSongRecordChanged(wxCommandEvent& event);
    void OnRefreshSongLists(wxCommandEvent& event);
    void OnIconizeFrame(wxIconizeEvent& event);
    void OnSizeFrame(wxSizeEvent& event);
    void OnDockingPaneClose(wxAuiManagerEvent& event);
    void OnDockingPaneActivated(wxAuiManagerEvent& event);
    // The caption of a pane: its group's tabs when it is the one shown, its menu button.
    PaneCaptionLook GetCaptionLook(const wxAuiPaneInfo& pane) const;
    // The pane takes the docking place (and size) of the group's pane shown so far.
    static void TakeGroupPlace(wxAuiPaneInfo& pane, const wxAuiPaneInfo& place);
    // The pane leaves its tab group; when it was the one shown, the next tab shows in its
    // place. The pane itself stays as it is.
    void LeaveTabGroup(int paneId);
    // A tab being closed remembers a pane of its group, to come back to that group.
    void RememberClosedTab(int paneId);
    // A shown tab dragged to another place, or hidden, has left its group: the next tab
    // takes the group's place. True when a group changed.
    bool KeepTabGroupsInStep();
    // A placeholder gives way to a pane docked on its side and comes back, collapsed,
    // when its side is empty.
    void UpkeepPlaceholders(int paneId);
    // Where floating panes go: the client area below the menu bar and the top tool bars
    // (screen coordinates).
    wxRect GetFloatingArea() const;
    // A floating pane gets a place inside that area, at most its size.
    void PlaceFloatingPane(wxAuiPaneInfo& pane);
    // Floating panes with no place of their own, or over the menu bar or the tool bars,
    // are moved into the area, except those the user dragged there. True when one moved.
    bool KeepFloatingPanesOffTheBars();
    // The window moved or changed its size (the window manager framing it, the user):
    // once it rests, the floating panes are kept off the bars again.
    void FollowFrameRectangle();

    CFrameDockManager m_manager;
    CPaneTabGroups m_tabs;
    std::map<int, int> m_closedTabs;
    std::set<int> m_menuButtonPanes;
    wxTimer m_frameMoved;
    // Floating panes the user dragged since the program last placed them, by name.
    std::set<wxString> m_panesPlacedByUser;
    std::map<int, wxWindow*> m_panes;
    std::vector<int> m_statusPanes;
    wxAuiToolBar* m_toolBar = nullptr;
    wxAuiToolBar* m_playBar = nullptr;
    wxComboBox* m_nowPlaying = nullptr;
    wxChoice* m_playbackMode = nullptr;
    wxWindow* m_scriptView = nullptr;
    std::function<int()> m_viewMode;
    int m_activeLayout = LayoutStandard;
    int m_currentLayout = LayoutStandard;
    bool m_layoutRestored = false;
    bool m_layoutSaved = false;
    bool m_indicators[3] = {false, false, false};
    std::unique_ptr<IFrameWorkspaces> m_workspaces;
    CUserMenuSet m_userMenus;
    CommandBarOptions m_barOptions;
    // The tips of the bars' tools as made, before the options shorten them.
    std::map<int, wxString> m_toolTips;
};

// 62000: the script view's window; -1: the active deck; any other id: the main window's
// pane of that id. None when the window is not there.
wxWindow* FindPaneWindowIn(int id, const CMainFrame* frame, wxWindow* scriptView, wxWindow* activeDeck);

class CSPFileDialog;

// The document manager of the program: one script at a time, ten recent files. File New
// and File Open ask the cue properties box to close first; the file dialog is the
// program's script dialog.
class CMyDocManager : public wxDocManager {
public:
    CMyDocManager();
    wxFileHistory* OnCreateFileHistory() override;

    // The script file dialog: open or save, the title string, extra dialog flags. The
    // file name goes in and comes out; true only for OK. The last script folder is the
    // start folder and takes the chosen file's folder.
    static bool DoPromptFileName(wxString& fileName, unsigned titleId, long flags, bool openDialog,
                                 wxWindow* parent = nullptr);
    // The dialog DoPromptFileName shows, not yet shown.
    static std::unique_ptr<CSPFileDialog> MakeScriptFileDialog(const wxString& fileName, unsigned titleId, long flags,
                                                               bool openDialog, wxWindow* parent);
    // Installs the script dialog as the save-name prompt of every script document.
    static void InstallSaveNamePrompt();

    void OnFileNewCommand(wxCommandEvent& event);
    void OnFileOpenCommand(wxCommandEvent& event);
    // A script that cannot be read is found out before the open one is closed: the
    // user keeps the script in front of them, unchanged.
    wxDocument* CreateDocument(const wxString& path, long flags = 0) override;

    // Adds the template of the program's scripts (document CQuilletDoc, view CReportView):
    // a script is named by any of the script extensions, the XML one and the two older
    // binary ones, in any letter case.
    static void AddScriptTemplate(wxDocManager& manager);
};

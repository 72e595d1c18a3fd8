#include "frame/gui/MainFrame.h"

#include "controls/gui/CommandPictures.h"
#include "frame/gui/MainFrameParts.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/SmallControls.h"
#include "frame/BuiltInCueCommands.h"
#include "frame/CommandPrompts.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainMenu.h"
#include "frame/gui/PlayBar.h"
#include "frame/gui/ReportView.h"
#include "frame/gui/TesselPane.h"
#include "frame/gui/ViewerPanes.h"
#include "platform/gui/LockKeys.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/aui/auibar.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

#include <algorithm>

wxDEFINE_EVENT(EVT_OPEN_SCRIPT, wxCommandEvent);
wxDEFINE_EVENT(EVT_EDIT_BUILT_IN_ITEM, wxCommandEvent);
wxDEFINE_EVENT(EVT_RESTORE_LAYOUT, wxCommandEvent);
wxDEFINE_EVENT(EVT_RELAYOUT_PANES, wxCommandEvent);
wxDEFINE_EVENT(EVT_SONG_RECORD_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(EVT_DOCKING_PANE_CLOSED, wxCommandEvent);

using namespace mainframe;

// ---------------------------------------------------------------- pane table

void RegisterPaneClass(int firstId, int lastId, PaneFactory factory)
{
    for (int id = firstId; id <= lastId; ++id)
        PaneClasses()[id] = factory;
}

void UnregisterPaneClass(int firstId, int lastId)
{
    for (int id = firstId; id <= lastId; ++id)
        PaneClasses().erase(id);
}

const PaneFactory* GetPaneRuntimeClass(int paneId)
{
    if (!FindPaneEntry(paneId))
        return nullptr;
    const auto it = PaneClasses().find(PaneClassId(paneId));
    return it == PaneClasses().end() || !it->second ? nullptr : &it->second;
}

bool GetPaneInfo(int paneId, int& titleId, wxSize& size, const wxRect& controlDisplay)
{
    const PaneTableEntry* entry = FindPaneEntry(paneId);
    if (!entry || IsViewerPane(paneId))
        return false;
    titleId = entry->titleId;
    if (entry->titleId == 0) {
        // Only the placeholders and the play box answer without a title.
        if (paneId != PaneRightHolder && paneId != PaneLeftHolder && paneId != PanePlayBox)
            return false;
        size = wxSize(0, 0);
        return true;
    }
    // The Quiver pane and the message box take the size of their forms.
    size = paneId == PaneQuiver || paneId == PaneTextMessage
               ? wxSize(150, 150)
               : wxSize(controlDisplay.width / 5, controlDisplay.height / 2);
    return true;
}

wxRect PlaceFrameRect(const wxRect& saved, const wxRect& display)
{
    if (saved.IsEmpty() && saved.x == 0 && saved.y == 0)
        return display;
    wxRect r = saved;
    if (r.width < display.width && r.height < display.height) {
        if (!display.Contains(r.GetTopLeft()))
            r.SetPosition(display.GetTopLeft());
        if (!display.Contains(r.GetBottomRight()))
            r.SetPosition(display.GetBottomRight() - wxSize(r.width - 1, r.height - 1));
    }
    return r;
}

wxPoint FitRectToTarget(const wxRect& rect, const std::vector<wxRect>& monitors, const wxRect& target)
{
    const wxPoint corner = rect.GetTopLeft();
    if (target.Contains(corner))
        return corner;
    for (const wxRect& monitor : monitors)
        if (monitor.Contains(corner))
            return corner + (target.GetTopLeft() - monitor.GetTopLeft());
    return target.GetBottomRight() - wxSize(rect.width - 1, rect.height - 1);
}

wxWindow* FindPaneWindowIn(int id, const CMainFrame* frame, wxWindow* scriptView, wxWindow* activeDeck)
{
    if (id == 62000)
        return scriptView;
    if (id == -1)
        return activeDeck;
    return frame ? frame->GetPane(id) : nullptr;
}

// Initialised here rather than by the toolkit's constructor, which would make the recent
// file list before this class's own (OnCreateFileHistory) could be called.
CMyDocManager::CMyDocManager() : wxDocManager(0, false)
{
    Initialize();
    SetMaxDocsOpen(1);
    Bind(wxEVT_MENU, &CMyDocManager::OnFileNewCommand, this, wxID_NEW);
    Bind(wxEVT_MENU, &CMyDocManager::OnFileOpenCommand, this, wxID_OPEN);
    // Save, Save As and Print stay enabled, also for a script that has not changed.
    for (int id : {wxID_SAVE, wxID_SAVEAS, wxID_PRINT})
        Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); }, id);
}

namespace {

// The recent files of the File menu stand where the menu was built with them, before its
// last separator and "Exit"; the toolkit's list would add each new one at the menu's end.
class CRecentFileHistory : public wxFileHistory {
public:
    using wxFileHistory::wxFileHistory;

    void AddFileToHistory(const wxString& file) override
    {
        wxFileHistory::AddFileToHistory(file);
        for (wxList::compatibility_iterator node = GetMenus().GetFirst(); node; node = node->GetNext())
            KeepBeforeExit(*static_cast<wxMenu*>(node->GetData()));
    }

private:
    void KeepBeforeExit(wxMenu& menu) const
    {
        std::vector<wxMenuItem*> entries;
        for (size_t i = 0; i < GetCount(); ++i)
            if (wxMenuItem* item = menu.FindItem(GetBaseId() + static_cast<int>(i)))
                entries.push_back(menu.Remove(item));
        // The separator the toolkit put before the first entry it added at the end.
        while (menu.GetMenuItemCount() > 0 && menu.FindItemByPosition(menu.GetMenuItemCount() - 1)->IsSeparator())
            menu.Destroy(menu.FindItemByPosition(menu.GetMenuItemCount() - 1));
        size_t at = menu.GetMenuItemCount();
        while (at > 0 && !menu.FindItemByPosition(at - 1)->IsSeparator())
            --at;
        at = at > 0 ? at - 1 : menu.GetMenuItemCount();
        for (wxMenuItem* item : entries)
            menu.Insert(at++, item);
    }
};

} // namespace

wxFileHistory* CMyDocManager::OnCreateFileHistory()
{
    return new CRecentFileHistory(10);
}

// ---------------------------------------------------------------- creation

CMainFrame::CMainFrame(wxDocManager* manager, const wxString& title)
    : wxDocParentFrame(manager, nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(1024, 700), wxDEFAULT_FRAME_STYLE,
                       "Cantivo30")
{
    CFrameHooks& hooks = GetFrameHooks();
    SetTitle(hooks.productTitle);
    const wxRect display = ControlDisplayRect();
    const wxRect saved = hooks.savedFrameRect ? hooks.savedFrameRect() : wxRect();
    SetSize(PlaceFrameRect(saved, display));

    // GTK opens the menu bar on F10, which is Play Next here.
    g_object_set(gtk_settings_get_default(), "gtk-menu-bar-accel", "", nullptr);

    m_manager.SetManagedWindow(this);
    m_manager.SetFlags(wxAUI_MGR_DEFAULT | wxAUI_MGR_ALLOW_ACTIVE_PANE | wxAUI_MGR_LIVE_RESIZE);
    m_manager.SetArtProvider(new CFrameDockArt([this](const wxAuiPaneInfo& pane) { return GetCaptionLook(pane); }));
    m_manager.onTabClicked = [this](wxAuiPaneInfo& pane, int tab) {
        if (const CPaneTabGroups::Group* group = m_tabs.Find(PaneIdOf(pane)); group && tab < int(group->panes.size()))
            SelectPaneTab(group->panes[size_t(tab)]);
    };
    m_manager.onPaneMenu = [this](wxAuiPaneInfo& pane, int tab, const wxPoint& screen) {
        int id = PaneIdOf(pane);
        if (const CPaneTabGroups::Group* group = m_tabs.Find(id); group && tab >= 0 && tab < int(group->panes.size()))
            id = group->panes[size_t(tab)];
        // The menu opens once the click is done with: its command may close the pane.
        CallAfter([this, id, screen] { ShowPaneMenu(id, screen); });
    };
    m_manager.canDropOnCaption = [](const wxAuiPaneInfo& pane, const wxAuiPaneInfo& target) {
        // The play box and the placeholders keep their places; bars are no panes.
        const auto tabbable = [](int id) {
            return id > 0 && id != PanePlayBox && id != PaneLeftHolder && id != PaneRightHolder;
        };
        return tabbable(PaneIdOf(pane)) && tabbable(PaneIdOf(target));
    };
    m_manager.onDroppedOnCaption = [this](const wxString& pane, const wxString& target) {
        AttachPaneTo(PaneIdOf(m_manager.GetPane(pane)), PaneIdOf(m_manager.GetPane(target)));
    };
    // Where the user drags a floating pane, it stays, over the bars too.
    m_manager.onFloatingPaneDragged = [this](const wxString& pane) { m_panesPlacedByUser.insert(pane); };

    BuildMenuBar(manager);
    BuildToolBars();
    BuildStatusBar();
    LoadCommandBars();
    if (!GetFrameOptions().ShowStatusBar)
        GetStatusBar()->Hide();
    m_manager.Update();

    Bind(EVT_RESTORE_LAYOUT, &CMainFrame::OnRestoreLayoutEvent, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdleIndicators, this);
    // The firing keys work wherever the focus is inside the main window.
    Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& event) {
        if (!TranslateFunctionKey(event))
            event.Skip();
    });
    for (const auto& [command, pane] : kPaneCommands) {
        Bind(wxEVT_MENU, &CMainFrame::OnPaneCommand, this, MapCommandId(command));
        Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdatePaneCommand, this, MapCommandId(command));
    }
    for (int command : {40058, 40041}) {
        Bind(wxEVT_MENU, &CMainFrame::OnLayoutCommand, this, MapCommandId(command));
        Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateLayoutCommand, this, MapCommandId(command));
    }
    for (const auto& [first, last] : {std::pair{33171, 33197}, std::pair{33364, 33369}, std::pair{51980, 51982}})
        Bind(wxEVT_MENU, &CMainFrame::OnInsertBuiltInCue, this, MapCommandId(first), MapCommandId(last));
    // The status bar tells what the command under the pointer does; the window's own
    // handling would look for the text on the menu bar's items only, and popups opened
    // from the bars are not there.
    Bind(wxEVT_MENU_HIGHLIGHT, [this](wxMenuEvent& event) {
        const int id = event.GetMenuId();
        DoGiveHelp(id == wxID_SEPARATOR || id == wxID_NONE ? wxString() : GetCommandPrompt(UnmapCommandId(id)), true);
    });
    Bind(wxEVT_ACTIVATE, &CMainFrame::OnActivateFrame, this);
    Bind(EVT_EDIT_BUILT_IN_ITEM, &CMainFrame::OnEditBuiltInCue, this);
    Bind(EVT_SONG_RECORD_CHANGED, &CMainFrame::OnSongRecordChanged, this);
    Bind(EVT_SONG_LIBRARY_CHANGED, &CMainFrame::OnRefreshSongLists, this);
    Bind(EVT_RELAYOUT_PANES, [this](wxCommandEvent&) { OnRelayoutPanes(); });
    Bind(wxEVT_ICONIZE, &CMainFrame::OnIconizeFrame, this);
    Bind(wxEVT_SIZE, &CMainFrame::OnSizeFrame, this);
    Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
        event.Skip();
        FollowFrameRectangle();
    });
    m_frameMoved.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (KeepFloatingPanesOffTheBars())
            m_manager.Update();
    });
    m_manager.Bind(wxEVT_AUI_PANE_CLOSE, &CMainFrame::OnDockingPaneClose, this);
    m_manager.Bind(wxEVT_AUI_PANE_ACTIVATED, &CMainFrame::OnDockingPaneActivated, this);
    Bind(wxEVT_CONTEXT_MENU, &CMainFrame::OnContextMenuFrame, this);
    // The monitors are read again, and the window goes back onto the control display.
    Bind(wxEVT_DISPLAY_CHANGED, [this](wxDisplayChangedEvent& event) {
        event.Skip();
        if (GetFrameHooks().displayChanged)
            GetFrameHooks().displayChanged();
        if (m_layoutRestored)
            FitToMonitors();
    });
    // Dialogs post the program's own ids; they go on under the toolkit's.
    Bind(wxEVT_MENU, &CMainFrame::OnUnmappedCommand, this, command_ids_detail::kFirstShifted,
         command_ids_detail::kLastShifted);
    InstallViewerCommands(this);
    BindMenuFallbacks();
    EnableImportPopup();
    // The Standard bar's own menu opens the customize sheet (the play bar has none).
    m_toolBar->Bind(wxEVT_AUITOOLBAR_RIGHT_CLICK, [this](wxAuiToolBarEvent&) {
        wxMenu menu;
        menu.Append(MapCommandId(9123), LoadResString(9123));
        m_toolBar->PopupMenu(&menu);
    });
}

CMainFrame::~CMainFrame()
{
    // The viewer panes name their settings' section by the workspace of this window,
    // which is no longer there when the toolkit destroys the children.
    std::function<void(wxWindow*)> saveViewers = [&](wxWindow* window) {
        for (wxWindow* child : window->GetChildren()) {
            if (auto* viewer = dynamic_cast<CPaneViewer*>(child))
                viewer->SaveRecordNow();
            else
                saveViewers(child);
        }
    };
    saveViewers(this);
    m_manager.onTabClicked = nullptr;
    m_manager.onPaneMenu = nullptr;
    m_manager.canDropOnCaption = nullptr;
    m_manager.onDroppedOnCaption = nullptr;
    m_manager.onFloatingPaneDragged = nullptr;
    m_manager.UnInit();
}

void CMainFrame::BuildMenuBar(wxDocManager* manager)
{
    wxMenuBar* bar = BuildMainMenuBar(manager);
    SetMenuBar(bar);
}

void CMainFrame::BuildToolBars()
{
    const long style = wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_HORZ_LAYOUT;
    m_toolBar = new CCVBar(this, wxID_ANY, 0, style);
    ResetBar(CommandBar::Standard);
    m_manager.AddPane(m_toolBar, wxAuiPaneInfo()
                                     .Name("Standard")
                                     .Caption(LoadResString(41917))
                                     .ToolbarPane()
                                     .Top()
                                     .Row(0)
                                     .Position(0));

    auto* playBar = new CPlayBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, style | wxAUI_TB_TEXT);
    m_playBar = playBar;
    const auto nameOf = [](int stringId) { return wxMenuItem::GetLabelText(LoadResString(stringId)); };
    // Only the panic buttons show their names under them; the other names are tips.
    const auto addButton = [&](int command, int stringId) {
        m_playBar->AddTool(MapCommandId(command), wxString(), BarPicture(command), nameOf(stringId));
    };
    addButton(32783, 32783);
    addButton(32791, 32791);
    addButton(32782, 32782);
    m_playBar->AddSeparator();
    for (int command : CPlayBar::kPanicCommands) {
        const wxString label = nameOf(command);
        m_playBar->AddTool(MapCommandId(command), label, BarPicture(command), label);
    }
    // Logo, Black and Bars carry the menu of the cues their slot can take.
    for (int command : {8976, 8977, 8978})
        m_playBar->SetToolDropDown(MapCommandId(command), true);
    m_playBar->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &CMainFrame::OnPanicDropDown, this);
    m_playBar->AddSeparator();
    m_playbackMode = new wxChoice(m_playBar, MapCommandId(34783), wxDefaultPosition, wxSize(FromDIP(110), -1));
    m_playBar->AddControl(m_playbackMode);
    m_playbackMode->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        const int mode = event.GetSelection();
        if (mode >= 0 && mode < static_cast<int>(std::size(kPlaybackCommands))) {
            auto* command = new wxCommandEvent(wxEVT_MENU, MapCommandId(kPlaybackCommands[mode]));
            command->SetEventObject(this);
            wxQueueEvent(GetEventHandler(), command);
        }
    });
    m_playBar->AddSeparator();
    m_playBar->AddControl(new wxStaticText(m_playBar, MapCommandId(33314), LoadResString(41916)));
    m_nowPlaying = new wxComboBox(m_playBar, MapCommandId(CPlayBar::kNowPlayingCommand), wxString(),
                                  wxDefaultPosition, wxSize(FromDIP(150), -1), 0, nullptr, wxCB_READONLY);
    m_playBar->AddControl(m_nowPlaying);
    m_playBar->AddSeparator();
    addButton(32815, 64960);
    addButton(32813, 64961);
    addButton(32811, 64962);
    m_playBar->AddSeparator();
    addButton(34787, 64963);
    addButton(34785, 64964);
    addButton(34786, 64965);
    m_playBar->AddSeparator();
    // The position display of the "Now Playing" medium; the bar's refresh timer moves it.
    const auto addTime = [&](int command, int tipId) {
        const wxString zero = FormatDurationMs(0);
        const int width = std::max(FromDIP(60), m_playBar->GetTextExtent(zero).x + FromDIP(6));
        auto* text = new wxStaticText(m_playBar, MapCommandId(command), zero, wxDefaultPosition, wxSize(width, -1),
                                      wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
        text->SetToolTip(LoadResString(tipId));
        m_playBar->AddControl(text);
    };
    addTime(CPlayBar::kElapsedCommand, 64966);
    auto* position = new wxSlider(m_playBar, MapCommandId(CPlayBar::kPositionCommand), 0, 0, 1, wxDefaultPosition,
                                  wxSize(FromDIP(70), -1));
    position->SetToolTip(LoadResString(64355));
    m_playBar->AddControl(position);
    playBar->SetPositionSlider(position);
    addTime(CPlayBar::kRemainingCommand, 64967);
    m_playBar->Realize();
    m_manager.AddPane(m_playBar, wxAuiPaneInfo()
                                     .Name("PanicButtons")
                                     .Caption(LoadResString(41918))
                                     .ToolbarPane()
                                     .Top()
                                     .Row(0)
                                     .Position(1)
                                     .TopDockable()
                                     .BottomDockable()
                                     .LeftDockable(false)
                                     .RightDockable(false));
    FillPlaybackModes();
    SelectPlaybackMode(GetFrameOptions().PlayBackMode);
}

void CMainFrame::BuildStatusBar()
{
    m_statusPanes = {0, kStatusIndicators[0], kStatusIndicators[1], kStatusIndicators[2], 1001};
    wxStatusBar* bar = CreateStatusBar(static_cast<int>(m_statusPanes.size()), wxSTB_DEFAULT_STYLE);
    bar->SetMinHeight(25);
    const int indicator = FromDIP(40);
    const int widths[] = {-1, indicator, indicator, indicator + FromDIP(6), FromDIP(150)};
    SetStatusWidths(static_cast<int>(std::size(widths)), widths);
}

wxStatusBar* CMainFrame::OnCreateStatusBar(int number, long style, wxWindowID id, const wxString& name)
{
    // The status progress sets its title without painting it at once (app/gui/AppServicesGui).
    auto* bar = new CStatusBarPaintLater(this, id, style, name);
    bar->SetFieldsCount(number);
    return bar;
}

void CMainFrame::FillPlaybackModes()
{
    m_playbackMode->Clear();
    for (int command : kPlaybackCommands) {
        wxString text = LoadResString(command).BeforeFirst('\t');
        text.Replace("&", "");
        m_playbackMode->Append(text);
    }
}

void CMainFrame::SelectPlaybackMode(int mode)
{
    if (m_playbackMode)
        m_playbackMode->SetSelection(mode < 0 || mode >= static_cast<int>(m_playbackMode->GetCount()) ? 0 : mode);
}

// ---------------------------------------------------------------- requests

void CMainFrame::PostOpenScript(const wxString& path, int flags)
{
    auto* event = new wxCommandEvent(EVT_OPEN_SCRIPT, ID_OPEN_SCRIPT_MESSAGE);
    event->SetString(path);
    event->SetInt(flags);
    wxQueueEvent(this, event);
}

void CMainFrame::BringToFront()
{
    if (IsIconized())
        Iconize(false);
    if (!IsShown())
        Show();
    Raise();
    RequestUserAttention();
}

int CMainFrame::FindStatusPane(int paneId) const
{
    const auto it = std::find(m_statusPanes.begin(), m_statusPanes.end(), paneId);
    return it == m_statusPanes.end() || !GetStatusBar() ? -1 : static_cast<int>(it - m_statusPanes.begin());
}

void CMainFrame::OnUnmappedCommand(wxCommandEvent& event)
{
    const int mapped = MapCommandId(event.GetId());
    if (mapped == event.GetId()) {
        event.Skip();
        return;
    }
    wxCommandEvent command(wxEVT_MENU, mapped);
    command.SetEventObject(this);
    ProcessWindowEvent(command);
}

void CMainFrame::InsertBuiltInCue(int command)
{
    const PanicInsertEntry* entry = FindPanicInsertCommand(command);
    if (entry && GetFrameHooks().insertBuiltInCue)
        GetFrameHooks().insertBuiltInCue(entry->slot, entry->insertCommand);
}

void CMainFrame::OnInsertBuiltInCue(wxCommandEvent& event)
{
    InsertBuiltInCue(UnmapCommandId(event.GetId()));
}

void CMainFrame::OnPanicDropDown(wxAuiToolBarEvent& event)
{
    const int button = UnmapCommandId(event.GetId());
    const int slot = button == 8976 ? 0 : button == 8977 ? 1 : button == 8978 ? 2 : -1;
    if (!event.IsDropDownClicked() || slot < 0) {
        event.Skip();
        return;
    }
    // Menu items carry their place in the list: some of the commands have no toolkit id.
    const std::vector<PanicInsertEntry> entries = PanicInsertCommandsOfSlot(slot);
    wxMenu menu;
    for (size_t i = 0; i < entries.size(); ++i)
        menu.Append(static_cast<int>(i) + 1, LoadResString(static_cast<unsigned>(entries[i].insertCommand)));
    const int chosen = m_playBar->GetPopupMenuSelectionFromUser(menu, m_playBar->GetToolRect(event.GetId()).GetBottomLeft());
    if (chosen >= 1 && chosen <= static_cast<int>(entries.size()))
        InsertBuiltInCue(entries[static_cast<size_t>(chosen) - 1].command);
}

void CMainFrame::OnActivateFrame(wxActivateEvent& event)
{
    event.Skip();
    CFrameHooks& hooks = GetFrameHooks();
    // Escape must reach the program while it is active, also in a full-screen output.
    if (hooks.enableEscapeHotKey)
        hooks.enableEscapeHotKey(event.GetActive(), 8);
    const CFrameOptions options = GetFrameOptions();
    if (event.GetActive() && options.UseMouseAsRemote && options.PlayBackMode == 5)
        if (CReportView* view = CReportView::GetScriptView())
            view->SetMouseCapture(true);
    if (event.GetActive() && hooks.frameActivated)
        hooks.frameActivated();
}

void CMainFrame::PostSongRecordChanged(int record)
{
    auto* event = new wxCommandEvent(EVT_SONG_RECORD_CHANGED, ID_SONG_RECORD_CHANGED_MESSAGE);
    event->SetInt(record);
    wxQueueEvent(GetEventHandler(), event);
}

void CMainFrame::PostRelayoutPanes()
{
    wxQueueEvent(GetEventHandler(), new wxCommandEvent(EVT_RELAYOUT_PANES, ID_RELAYOUT_PANES_MESSAGE));
}

void CMainFrame::OnEditBuiltInCue(wxCommandEvent& event)
{
    // The event carries the edit command; its long value the keyed item's index. Only
    // Logo, Black, Bars and the keyed items are built-in items.
    const int command = UnmapCommandId(event.GetId());
    static constexpr int kBuiltInEditCommands[] = {33236, 32817, 32819, 33232, 33233, 33234, 33235};
    if (std::find(std::begin(kBuiltInEditCommands), std::end(kBuiltInEditCommands), command) ==
        std::end(kBuiltInEditCommands))
        return;
    if (GetFrameHooks().editBuiltInCue)
        GetFrameHooks().editBuiltInCue(command, static_cast<int>(event.GetExtraLong()));
    else
        ShowMessageBoxId(kCuePropertiesNotAvailableId, MB_OK | MB_ICONINFORMATION);
}

void CMainFrame::OnSongRecordChanged(wxCommandEvent& event)
{
    if (GetFrameHooks().songRecordChanged)
        GetFrameHooks().songRecordChanged(event.GetInt());
}

void CMainFrame::OnRefreshSongLists(wxCommandEvent& event)
{
    if (GetFrameHooks().songSourcesChangedForCueBox)
        GetFrameHooks().songSourcesChangedForCueBox();
    RefreshSongViews(event.GetInt(), int(event.GetExtraLong()));
}

void CMainFrame::OnIconizeFrame(wxIconizeEvent& event)
{
    event.Skip();
    // The output windows go with a minimised main window and come back with it.
    if (GetFrameHooks().frameIconized)
        GetFrameHooks().frameIconized(event.IsIconized());
}

void CMainFrame::OnSizeFrame(wxSizeEvent& event)
{
    event.Skip();
    FollowFrameRectangle();
    if (GetFrameHooks().frameResized)
        GetFrameHooks().frameResized();
}

void CMainFrame::OnRelayoutPanes()
{
    wxBusyCursor wait;
    // Songs are not synchronised while the panes are made again.
    struct SynchronizeOff {
        std::function<int(int)>& exchange = GetFrameHooks().exchangeSynchronize;
        int kept = exchange ? exchange(2) : 0;
        ~SynchronizeOff()
        {
            if (exchange)
                exchange(kept);
        }
    } synchronizeOff;
    ApplyArrangement(LayoutStandard, false);
    // Every docked pane gets a new window made for the new screens.
    std::vector<int> renewed;
    for (const auto& [id, window] : m_panes) {
        const wxAuiPaneInfo* info = id < 5022 ? FindDockingPane(id) : nullptr;
        if (info && info->window == window)
            renewed.push_back(id);
    }
    for (int id : renewed) {
        wxWindow* old = m_panes[id];
        m_panes.erase(id);
        wxWindow* fresh = CreatePaneObject(id);
        if (!fresh) {
            m_panes[id] = old;
            continue;
        }
        wxAuiPaneInfo* info = FindDockingPane(id);
        info->Window(fresh);
        if (info->IsFloating() && info->frame) {
            // A floating pane's window sits in its own small frame, laid out by that frame:
            // the frame goes with the old window, and the layout makes a new one for the new.
            wxWindow* floating = info->frame;
            info->frame = nullptr;
            floating->Destroy();
        } else {
            old->Destroy();
        }
    }
    m_manager.Update();
    // The Text pane, in its new window, starts a new quick text cue.
    if (wxWindow* text = GetPane(PaneText)) {
        wxCommandEvent newText(wxEVT_MENU, MapCommandId(kTesselNewCue));
        newText.SetEventObject(this);
        text->GetEventHandler()->ProcessEvent(newText);
    }
}

void CMainFrame::OnDockingPaneClose(wxAuiManagerEvent& event)
{
    event.Skip();
    if (!event.GetPane() || !event.GetPane()->window)
        return;
    // The close button of a group's caption closes the tab shown; the next one takes
    // its place.
    RememberClosedTab(PaneIdOf(*event.GetPane()));
    LeaveTabGroup(PaneIdOf(*event.GetPane()));
    wxWindow* window = event.GetPane()->window;
    wxCommandEvent closed(EVT_DOCKING_PANE_CLOSED, window->GetId());
    closed.SetInt(3);
    closed.SetEventObject(this);
    window->GetEventHandler()->ProcessEvent(closed);
}

void CMainFrame::OnDockingPaneActivated(wxAuiManagerEvent& event)
{
    event.Skip();
    // A pane dragged to another dock is activated on the way: the placeholders follow.
    if (event.GetPane() && event.GetPane()->window) {
        const int id = event.GetPane()->window->GetId();
        CallAfter([this, id] { UpkeepPlaceholders(id); });
    }
}

void CMainFrame::UpkeepPlaceholders(int paneId)
{
    const wxAuiPaneInfo* info = FindDockingPane(paneId);
    if (!info || paneId == PaneRightHolder || paneId == PaneLeftHolder)
        return;
    if (info->IsDocked() && info->dock_direction == wxAUI_DOCK_RIGHT && IsPaneOpen(PaneRightHolder))
        ClosePane(PaneRightHolder);
    if (info->IsDocked() && info->dock_direction == wxAUI_DOCK_LEFT && IsPaneOpen(PaneLeftHolder))
        ClosePane(PaneLeftHolder);
    if (IsPaneOpen(PaneRightHolder) && IsPaneOpen(PaneLeftHolder))
        return;
    const auto sideEmpty = [this](int direction) {
        const wxAuiPaneInfoArray& panes = m_manager.GetAllPanes();
        for (size_t i = 0; i < panes.GetCount(); ++i) {
            const wxAuiPaneInfo& pane = panes.Item(i);
            if (pane.IsShown() && pane.IsDocked() && pane.dock_direction == direction && !pane.IsToolbar() &&
                pane.name != PaneName(PaneRightHolder) && pane.name != PaneName(PaneLeftHolder))
                return false;
        }
        return true;
    };
    if (FindDockingPane(PaneRightHolder) && !IsPaneOpen(PaneRightHolder) && sideEmpty(wxAUI_DOCK_RIGHT))
        CollapseHolder(PaneRightHolder);
    if (FindDockingPane(PaneLeftHolder) && !IsPaneOpen(PaneLeftHolder) && sideEmpty(wxAUI_DOCK_LEFT))
        CollapseHolder(PaneLeftHolder);
}

void CMainFrame::OnContextMenuFrame(wxContextMenuEvent& event)
{
    const CFrameOptions options = GetFrameOptions();
    // The mouse is the presenter's remote: its right button plays, it opens no menu.
    if (options.UseMouseAsRemote && options.PlayBackMode == 5)
        return;
    event.Skip();
}

void CMainFrame::OnIdleIndicators(wxIdleEvent& event)
{
    event.Skip();
    if (KeepTabGroupsInStep())
        m_manager.Update();
    wxStatusBar* bar = GetStatusBar();
    if (!bar || !bar->IsShown())
        return;
    // The toolkit's key state asks the X server (a round trip each, three per idle turn,
    // holding up the paints that follow a fired cue); the keymap's lock state needs none.
    const LockKeyState locks = GetLockKeyState();
    const bool states[] = {locks.capsLock, locks.numLock, locks.scrollLock};
    for (int i = 0; i < 3; ++i) {
        const bool on = states[i];
        if (on != m_indicators[i] || bar->GetStatusText(i + 1).empty() == on) {
            m_indicators[i] = on;
            bar->SetStatusText(on ? LoadResString(kStatusIndicatorTexts[i]) : wxString(), i + 1);
        }
    }
}

// ---------------------------------------------------------------- script view

void CMainFrame::SetScriptViewWindow(wxWindow* window)
{
    if (m_scriptView == window)
        return;
    if (m_scriptView && m_manager.GetPane(m_scriptView).IsOk())
        m_manager.DetachPane(m_scriptView);
    m_scriptView = window;
    if (window)
        m_manager.AddPane(window, wxAuiPaneInfo().Name("ScriptView").CenterPane().PaneBorder(false));
    m_manager.Update();
}

void CMainFrame::ShowScriptTitle(const wxString& scriptTitle)
{
    const wxString& product = GetFrameHooks().productTitle;
    SetTitle(scriptTitle.empty() ? product : product + " - " + scriptTitle);
}

// ---------------------------------------------------------------- play bar

void CMainFrame::UpdateNowPlaying(bool add, void* slot, const wxString& title)
{
    if (!m_playBar || !m_nowPlaying)
        return;
    for (unsigned i = 0; i < m_nowPlaying->GetCount(); ++i)
        if (m_nowPlaying->GetClientData(i) == slot) {
            m_nowPlaying->Delete(i);
            break;
        }
    if (add) {
        wxString name = title;
        name = name.AfterLast('/');
        m_nowPlaying->Insert(name, 0, slot);
        // The bar's position display follows the playing media from now on.
        static_cast<CPlayBar*>(m_playBar)->StartRefreshTimer(500);
        m_nowPlaying->SetSelection(0);
    } else if (m_nowPlaying->GetCount() > 0) {
        m_nowPlaying->SetSelection(0);
    } else {
        // The box would go on showing the name of the entry it lost.
        m_nowPlaying->SetSelection(wxNOT_FOUND);
        m_nowPlaying->ChangeValue(wxString());
    }
}

void* CMainFrame::GetNowPlayingSelection() const
{
    if (!m_nowPlaying || m_nowPlaying->GetSelection() == wxNOT_FOUND)
        return nullptr;
    return m_nowPlaying->GetClientData(m_nowPlaying->GetSelection());
}

// ---------------------------------------------------------------- commands

void CMainFrame::OnPaneCommand(wxCommandEvent& event)
{
    const int command = UnmapCommandId(event.GetId());
    for (const auto& [id, pane] : kPaneCommands)
        if (id == command) {
            ShowPaneIfClosed(pane);
            // A deck behind another tab of its group comes to the front.
            SelectPaneTab(pane);
        }
}

void CMainFrame::OnUpdatePaneCommand(wxUpdateUIEvent& event)
{
    const int command = UnmapCommandId(event.GetId());
    for (const auto& [id, pane] : kPaneCommands)
        if (id == command) {
            event.Enable(FindDockingPane(pane) != nullptr);
            event.Check(IsPaneOpen(pane));
        }
}

void CMainFrame::OnLayoutCommand(wxCommandEvent& event)
{
    const int layout = UnmapCommandId(event.GetId()) == 40058 ? LayoutSimple : LayoutStandard;
    // The viewers of the layout being left keep their settings; the new layout's own
    // come back with its default viewers.
    CloseAllViewerPanes();
    // The fixed layouts hold no decks made on demand.
    if (GetFrameHooks().closeDecksOnDemand)
        GetFrameHooks().closeDecksOnDemand();
    m_currentLayout = layout;
    ApplyArrangement(layout, false);
}

void CMainFrame::OnUpdateLayoutCommand(wxUpdateUIEvent& event)
{
    const int layout = UnmapCommandId(event.GetId()) == 40058 ? LayoutSimple : LayoutStandard;
    event.Check(m_currentLayout == layout);
}

// ---------------------------------------------------------------- menus

void CMainFrame::BindMenuFallbacks()
{
    // The script view takes its commands before the window does; without a view they
    // reach this point and have nothing to act on.
    for (int command : GetScriptViewMenuCommands())
        Bind(
            wxEVT_UPDATE_UI,
            [](wxUpdateUIEvent& event) {
                if (CReportView::GetScriptView())
                    event.Skip();
                else
                    event.Enable(false);
            },
            MapCommandId(command));
    for (int command : GetUnavailableMenuCommands())
        Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(false); }, MapCommandId(command));
    // New Audio Deck: the deck manager answers once the audio decks' class is there.
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) {
        if (GetPaneRuntimeClass(kFirstAudioDeckPane))
            event.Skip();
        else
            event.Enable(false);
    }, MapCommandId(kNewAudioDeckCommand));
}

void CMainFrame::EnableImportPopup()
{
    wxMenuBar* bar = GetMenuBar();
    wxMenuItem* slides = bar ? bar->FindItem(MapCommandId(39979)) : nullptr;
    wxMenu* file = bar && bar->GetMenuCount() > 0 ? bar->GetMenu(0) : nullptr;
    if (!slides || !file)
        return;
    const bool available = GetFrameHooks().slideImportAvailable && GetFrameHooks().slideImportAvailable();
    for (wxMenuItem* item : file->GetMenuItems())
        if (item->GetSubMenu() == slides->GetMenu())
            item->Enable(available);
}

// ---------------------------------------------------------------- closing

void CMainFrame::OnClose(wxCloseEvent& event)
{
    CFrameHooks& hooks = GetFrameHooks();
    if (event.CanVeto() && hooks.closeCueBox && !hooks.closeCueBox()) {
        event.Veto();
        return;
    }
    if (event.CanVeto() && hooks.saveAll && !hooks.saveAll()) {
        event.Veto();
        return;
    }
    // The layout is taken while the script view is still in it; closing the script
    // takes the view out.
    const wxString perspective = SavePerspective();
    // The document manager asks to save the script and closes it.
    if (m_docManager && !m_docManager->Clear(!event.CanVeto())) {
        event.Veto();
        return;
    }
    if (hooks.holdProfileSaves)
        hooks.holdProfileSaves();
    FrameSettings().WriteInt("Options", "StatusBar", GetStatusBar() && GetStatusBar()->IsShown() ? 1 : 0);
    if (hooks.clearOutput)
        hooks.clearOutput();
    const bool started = !hooks.isStarted || hooks.isStarted();
    // The output windows are top-level windows too: while one is left the program
    // would not end.
    if (started && hooks.destroyOutputWindows)
        hooks.destroyOutputWindows();
    // Closed before its panes were laid out, the window would store a layout without
    // them in place of the user's.
    if (started && m_layoutRestored)
        SaveLayout(perspective);
    // A maximised or minimised window keeps the normal rectangle it had before.
    if (hooks.storeFramePlacement)
        hooks.storeFramePlacement(IsMaximized() || IsIconized() ? wxRect() : GetRect(), IsMaximized());
    Destroy();
}

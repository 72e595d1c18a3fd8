#include "frame/gui/MainFrame.h"

#include "frame/gui/CommandPictures.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/SmallControls.h"
#include "frame/BuiltInCueCommands.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainMenu.h"
#include "frame/gui/PlayBar.h"
#include "frame/gui/ReportView.h"
#include "frame/gui/ViewerPanes.h"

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

namespace {

// The audio decks' panes: 501700 and on, one per clone.
constexpr int kFirstAudioDeckPane = 501700;
constexpr int kNewAudioDeckCommand = 40104;

struct PaneTableEntry {
    int first;
    int last;
    int titleId;   // 0: no title
};

// The pane ids the window knows, with their titles.
constexpr PaneTableEntry kPaneTable[] = {
    {PaneElements, PaneElements, 375},        {PanePlayBox, PanePlayBox, 0},
    {PaneRightHolder, PaneRightHolder, 0},    {PaneLeftHolder, PaneLeftHolder, 0},
    {PaneFirstViewer, PaneLastViewer, 0},     {PaneText, PaneText, 41797},
    {PaneSongs, PaneSongs, 41793},            {PaneBibles, PaneBibles, 41790},
    {PaneFiles, PaneFiles, 41795},            {PaneCues, PaneCues, 6960},
    {PaneWeb, PaneWeb, 5995},                 {PaneQuiver, PaneQuiver, 5020},
    {PaneTextMessage, PaneTextMessage, 5021},
    {kFirstAudioDeckPane, kFirstAudioDeckPane + 8, 6588},
};

// The quick Bible decks take 5014 + 10k, k 0-8, all of one class.
int PaneClassId(int id)
{
    return id >= PaneBibles && id <= PaneBibles + 80 && (id - PaneBibles) % 10 == 0 ? PaneBibles : id;
}

const PaneTableEntry* FindPaneEntry(int id)
{
    id = PaneClassId(id);
    for (const PaneTableEntry& entry : kPaneTable)
        if (id >= entry.first && id <= entry.last)
            return &entry;
    return nullptr;
}

std::map<int, PaneFactory>& PaneClasses()
{
    static std::map<int, PaneFactory> classes;
    return classes;
}

bool IsViewerPane(int id)
{
    return id >= PaneFirstViewer && id <= PaneLastViewer;
}

wxString PaneName(int id)
{
    return wxString::Format("Pane%d", id);
}

// The pane id of a docking record; 0 for the bars and the script view.
int PaneIdOf(const wxAuiPaneInfo& pane)
{
    wxString number;
    long id = 0;
    return pane.name.StartsWith("Pane", &number) && number.ToLong(&id) && id > 0 ? int(id) : 0;
}

// The docking manager numbers the shown panes of a row again at each layout, not the
// hidden ones: a group's place is its row, where its pane shown moves the hidden ones.
bool SameDockRow(const wxAuiPaneInfo& a, const wxAuiPaneInfo& b)
{
    return a.IsDocked() && b.IsDocked() && a.dock_direction == b.dock_direction && a.dock_layer == b.dock_layer &&
           a.dock_row == b.dock_row;
}

bool SameDockPlace(const wxAuiPaneInfo& a, const wxAuiPaneInfo& b)
{
    return SameDockRow(a, b) && a.dock_pos == b.dock_pos;
}

// Layout names in the registry profile.
wxString LayoutName(int layout)
{
    return layout == LayoutSimple ? "Simple" : "Standard";
}

constexpr int kLayoutMarkerSize = 16;
constexpr int kFirstWorkspaceCommand = 40079;
constexpr int kLastWorkspaceCommand = 40088;

// Playback mode combo: the play menu's commands in the order of the modes 0-5.
constexpr int kPlaybackCommands[] = {40064, 40065, 40066, 40067, 40068, 40070};

// Pane commands of the View menu and the panes they show.
constexpr std::pair<int, int> kPaneCommands[] = {
    {40035, PaneElements}, {40100, PaneSongs}, {40101, PaneBibles}, {32908, PaneText},
    {40102, PaneFiles},    {6965, PaneCues},   {40105, PaneWeb},    {40051, PaneQuiver},
};

constexpr int kStatusIndicators[] = {59137, 59138, 59139};
constexpr int kStatusIndicatorTexts[] = {63610, 63611, 63612};
// "The cue properties box is not available yet."
constexpr unsigned kCuePropertiesNotAvailableId = 64240;

wxRect ControlDisplayRect()
{
    if (GetFrameHooks().controlDisplayRect) {
        const wxRect r = GetFrameHooks().controlDisplayRect();
        if (!r.IsEmpty())
            return r;
    }
    return wxDisplay(0u).GetGeometry();
}

std::vector<wxRect> MonitorRects()
{
    std::vector<wxRect> rects;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
        rects.push_back(wxDisplay(i).GetGeometry());
    return rects;
}

// The docked viewer with the highest id; 0 when there is none.
int LastViewerPane(wxAuiManager& manager)
{
    for (int id = PaneLastViewer; id >= PaneFirstViewer; --id)
        if (manager.GetPane(PaneName(id)).IsOk())
            return id;
    return 0;
}

void ApplyPaneOptions(wxAuiPaneInfo& info, int options)
{
    info.CloseButton(!(options & PaneNoCloseable));
    info.Floatable(!(options & PaneNoFloatable));
    info.CaptionVisible(!(options & PaneNoCaption));
    // 2 (auto-hide) and 32 have no counterpart: every docked pane may dock again. The menu
    // button (16) is the window's to draw.
}

} // namespace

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

CMyDocManager::CMyDocManager()
{
    SetMaxDocsOpen(1);
    Bind(wxEVT_MENU, &CMyDocManager::OnFileNewCommand, this, wxID_NEW);
    Bind(wxEVT_MENU, &CMyDocManager::OnFileOpenCommand, this, wxID_OPEN);
    // Save, Save As and Print stay enabled, also for a script that has not changed.
    for (int id : {wxID_SAVE, wxID_SAVEAS, wxID_PRINT})
        Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(true); }, id);
}

wxFileHistory* CMyDocManager::OnCreateFileHistory()
{
    return new wxFileHistory(10);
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
    const wxKeyCode keys[] = {WXK_CAPITAL, WXK_NUMLOCK, WXK_SCROLL};
    for (int i = 0; i < 3; ++i) {
        const bool on = wxGetKeyState(keys[i]);
        if (on != m_indicators[i] || bar->GetStatusText(i + 1).empty() == on) {
            m_indicators[i] = on;
            bar->SetStatusText(on ? LoadResString(kStatusIndicatorTexts[i]) : wxString(), i + 1);
        }
    }
}

// ---------------------------------------------------------------- panes

wxWindow* CMainFrame::CreatePaneObject(int paneId)
{
    if (wxWindow* existing = GetPane(paneId))
        return existing;
    const PaneFactory* factory = GetPaneRuntimeClass(paneId);
    if (!factory)
        return nullptr;
    wxWindow* window = (*factory)(this, paneId);
    if (!window)
        return nullptr;
    // A pane's window id is its pane id, and several of those are the toolkit's stock
    // command ids (5005 Revert, 5013 Preview, 5014 About...): the update request of the
    // pane's own window would reach the document manager's handler of that command, which
    // disabled the Text pane and everything in it. The pane's own request stops here.
    window->Bind(
        wxEVT_UPDATE_UI,
        [window](wxUpdateUIEvent& event) {
            if (event.GetEventObject() != window)
                event.Skip();
        },
        paneId);
    if (!IsViewerPane(paneId)) {
        window->InitDialog();
        m_panes[paneId] = window;
    }
    return window;
}

wxAuiPaneInfo* CMainFrame::FindDockingPane(int paneId)
{
    wxAuiPaneInfo& info = m_manager.GetPane(PaneName(paneId));
    return info.IsOk() ? &info : nullptr;
}

wxAuiPaneInfo* CMainFrame::CreatePane(int paneId, int direction, int neighbour, int options)
{
    int titleId = 0;
    wxSize size;
    if (!GetPaneInfo(paneId, titleId, size, ControlDisplayRect()) && !IsViewerPane(paneId))
        return nullptr;
    if (FindDockingPane(paneId))
        return nullptr;
    wxWindow* window = CreatePaneObject(paneId);
    if (!window)
        return nullptr;
    wxAuiPaneInfo info;
    info.Name(PaneName(paneId)).Caption(titleId ? LoadResString(titleId) : wxString());
    info.BestSize(size.x + 30, size.y + 70).MinSize(50, 50);
    switch (direction) {
    case DockRight: info.Right(); break;
    case DockTop: info.Top(); break;
    case DockBottom: info.Bottom(); break;
    default: info.Left(); break;
    }
    if (wxAuiPaneInfo* next = neighbour > 0 ? FindDockingPane(neighbour) : nullptr)
        info.Direction(next->dock_direction).Layer(next->dock_layer).Row(next->dock_row).Position(next->dock_pos + 1);
    if (paneId == PaneFiles || paneId == PaneCues || paneId == PaneWeb || paneId == PaneText ||
        paneId == PaneBibles || paneId == PaneSongs || paneId == PaneElements || paneId == PaneQuiver)
        options |= PaneNoHideable | PaneHasMenuButton;
    ApplyPaneOptions(info, options);
    if (options & PaneHasMenuButton)
        m_menuButtonPanes.insert(paneId);
    else
        m_menuButtonPanes.erase(paneId);
    m_manager.AddPane(window, info);
    return FindDockingPane(paneId);
}

wxWindow* CMainFrame::GetPane(int paneId) const
{
    const auto it = m_panes.find(paneId);
    return it == m_panes.end() ? nullptr : it->second;
}

void CMainFrame::RegisterPane(int paneId, wxWindow* window)
{
    m_panes[paneId] = window;
}

void CMainFrame::UnregisterPane(int paneId)
{
    m_panes.erase(paneId);
}

void CMainFrame::SetPaneTitle(int paneId, const wxString& title)
{
    wxAuiPaneInfo* info = FindDockingPane(paneId);
    if (!info || info->caption == title)
        return;
    info->Caption(title);
    m_manager.Update();
    if (auto* floating = dynamic_cast<CFloatingPaneFrame*>(info->frame)) {
        floating->SetTitle(title);
        floating->RefreshCaption();
    }
}

bool CMainFrame::IsPaneOpen(int paneId) const
{
    if (paneId < 1)
        return false;
    const wxAuiPaneInfo& info = const_cast<CFrameDockManager&>(m_manager).GetPane(PaneName(paneId));
    // A tab behind another of its group is open too.
    return info.IsOk() && (info.IsShown() || m_tabs.IsTab(paneId));
}

void CMainFrame::ShowPaneIfClosed(int paneId)
{
    wxAuiPaneInfo* info = FindDockingPane(paneId);
    if (!info)
        return;
    // A tab behind another is open: it stays where it is.
    if (!m_tabs.IsTab(paneId) && !info->IsShown()) {
        info->Show();
        // A pane closed out of a tab group comes back as a tab of that group (found by a
        // pane that stayed in it, else by the place the pane still holds).
        KeepTabGroupsInStep();
        const auto closedFrom = m_closedTabs.find(paneId);
        const int stayed = closedFrom == m_closedTabs.end() ? 0 : m_tabs.SelectedOf(closedFrom->second);
        wxAuiPaneInfo* shown = stayed ? FindDockingPane(stayed) : nullptr;
        if (!shown || !shown->IsShown() || !shown->IsDocked()) {
            shown = nullptr;
            for (const CPaneTabGroups::Group& group : m_tabs.Groups())
                if (wxAuiPaneInfo* place = FindDockingPane(group.selected); place && SameDockPlace(*info, *place))
                    shown = place;
        }
        if (shown && shown != info) {
            m_tabs.Attach(paneId, PaneIdOf(*shown));
            TakeGroupPlace(*info, *shown);
            shown->Hide();
        }
        m_closedTabs.erase(paneId);
    }
    // A deck shown beside a placeholder takes the placeholder's place.
    if (info->dock_direction == wxAUI_DOCK_RIGHT && paneId != PaneRightHolder && IsPaneOpen(PaneRightHolder))
        ClosePane(PaneRightHolder);
    if (info->dock_direction == wxAUI_DOCK_LEFT && paneId != PaneLeftHolder && IsPaneOpen(PaneLeftHolder))
        ClosePane(PaneLeftHolder);
    m_manager.Update();
}

void CMainFrame::ClosePane(int paneId)
{
    if (wxAuiPaneInfo* info = FindDockingPane(paneId)) {
        RememberClosedTab(paneId);
        LeaveTabGroup(paneId);
        info->Hide();
        m_manager.Update();
    }
}

void CMainFrame::AttachPaneTo(int paneId, int targetId)
{
    ShowPaneIfClosed(paneId);
    wxAuiPaneInfo* info = FindDockingPane(paneId);
    if (!info)
        return;
    info->Show();
    wxAuiPaneInfo* target = targetId > 0 ? FindDockingPane(targetId) : nullptr;
    // A target behind another tab of its group: the group's pane shown takes the tab.
    wxAuiPaneInfo* shown = target ? FindDockingPane(m_tabs.SelectedOf(targetId)) : nullptr;
    if (!shown)
        shown = target;
    if (!target && targetId > 0) {
        // The target's pane is not there: the pane stays docked on its own side rather
        // than floating over the window.
        LeaveTabGroup(paneId);
        info->Dock();
    } else if (!target) {
        LeaveTabGroup(paneId);
        info->Float();
        PlaceFloatingPane(*info);
    } else if (paneId == targetId) {
        // A pane is no tab of itself: it only shows.
    } else if (shown->IsFloating()) {
        // A floating target has no tabs: the pane docks in the target's last dock.
        LeaveTabGroup(paneId);
        info->Dock()
            .Direction(target->dock_direction)
            .Layer(target->dock_layer)
            .Row(target->dock_row)
            .Position(target->dock_pos + 1);
    } else if (!shown->IsShown()) {
        // A closed target lends its place only.
        LeaveTabGroup(paneId);
        TakeGroupPlace(*info, *shown);
    } else if (shown != info) {
        const bool sameGroup = m_tabs.IsTab(paneId) && m_tabs.Find(paneId) == m_tabs.Find(targetId);
        if (!sameGroup)
            LeaveTabGroup(paneId);
        m_tabs.Attach(paneId, m_tabs.SelectedOf(targetId));
        TakeGroupPlace(*info, *shown);
        shown->Hide();
    }
    m_manager.Update();
}

void CMainFrame::SelectPaneTab(int paneId)
{
    const CPaneTabGroups::Group* group = m_tabs.Find(paneId);
    if (!group || group->selected == paneId)
        return;
    wxAuiPaneInfo* shown = FindDockingPane(group->selected);
    wxAuiPaneInfo* info = FindDockingPane(paneId);
    if (!shown || !info)
        return;
    m_tabs.Select(paneId);
    TakeGroupPlace(*info, *shown);
    shown->Hide();
    info->Show();
    m_manager.Update();
}

void CMainFrame::TakeGroupPlace(wxAuiPaneInfo& pane, const wxAuiPaneInfo& place)
{
    pane.Dock()
        .Direction(place.dock_direction)
        .Layer(place.dock_layer)
        .Row(place.dock_row)
        .Position(place.dock_pos);
    pane.dock_proportion = place.dock_proportion;
    if (place.IsShown() && !place.rect.IsEmpty())
        pane.BestSize(place.rect.GetSize());
}

void CMainFrame::RememberClosedTab(int paneId)
{
    if (const CPaneTabGroups::Group* group = m_tabs.Find(paneId))
        m_closedTabs[paneId] = group->panes.front() == paneId ? group->panes[1] : group->panes.front();
}

void CMainFrame::LeaveTabGroup(int paneId)
{
    wxAuiPaneInfo* info = FindDockingPane(paneId);
    const int next = m_tabs.Remove(paneId);
    wxAuiPaneInfo* nextInfo = next ? FindDockingPane(next) : nullptr;
    if (!info || !nextInfo)
        return;
    TakeGroupPlace(*nextInfo, *info);
    nextInfo->Show();
}

bool CMainFrame::KeepTabGroupsInStep()
{
    bool changed = false;
    for (bool again = true; again;) {
        again = false;
        for (const CPaneTabGroups::Group& group : m_tabs.Groups()) {
            wxAuiPaneInfo* shown = FindDockingPane(group.selected);
            int leaving = 0;
            int brought = 0;
            for (int pane : group.panes) {
                const wxAuiPaneInfo* info = FindDockingPane(pane);
                if (!info)
                    leaving = pane;   // its pane went
                else if (pane != group.selected && info->IsShown() && shown)
                    // Shown behind the window's back: in the group's place it comes to the
                    // front, elsewhere it has left.
                    (SameDockRow(*info, *shown) ? brought : leaving) = pane;
            }
            if (!leaving && !brought && shown) {
                const int other = group.panes.front() == group.selected ? group.panes[1] : group.panes.front();
                // The pane shown was dragged away, floated or hidden: it has left.
                if (!shown->IsShown() || !SameDockRow(*shown, *FindDockingPane(other)))
                    leaving = group.selected;
            }
            if (!leaving && !brought && shown) {
                // The others keep the place of the one shown as the layout numbers it.
                for (int pane : group.panes)
                    if (wxAuiPaneInfo* info = FindDockingPane(pane); info && pane != group.selected)
                        info->Position(shown->dock_pos);
                continue;
            }
            if (brought && !leaving) {
                m_tabs.Select(brought);
                TakeGroupPlace(*FindDockingPane(brought), *shown);
                shown->Hide();
            } else if (leaving || !shown) {
                // The next tab shows in the group's place, which the others still hold.
                const int next = m_tabs.Remove(leaving ? leaving : group.selected);
                if (wxAuiPaneInfo* nextInfo = next ? FindDockingPane(next) : nullptr)
                    nextInfo->Show();
            } else {
                continue;
            }
            changed = again = true;
            break;
        }
    }
    return changed;
}

PaneCaptionLook CMainFrame::GetCaptionLook(const wxAuiPaneInfo& pane) const
{
    PaneCaptionLook look;
    const int id = PaneIdOf(pane);
    look.menuButton = HasMenuButton(id);
    const CPaneTabGroups::Group* group = m_tabs.Find(id);
    if (!group || group->selected != id)
        return look;
    for (int tab : group->panes) {
        if (tab == id)
            look.selected = int(look.tabs.size());
        const wxAuiPaneInfo& info = const_cast<CFrameDockManager&>(m_manager).GetPane(PaneName(tab));
        look.tabs.push_back(info.IsOk() ? info.caption : wxString());
    }
    return look;
}

void CMainFrame::ShowPaneMenu(int paneId, const wxPoint& screenPoint)
{
    const wxAuiPaneInfo* info = FindDockingPane(paneId);
    wxWindow* window = info ? info->window : nullptr;
    if (!window)
        return;
    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, window->GetId(), screenPoint);
    menu.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(menu);
}

wxRect CMainFrame::GetFloatingArea() const
{
    // The client area starts below the menu bar; the tool bars docked at the top are
    // part of it and stay in sight too.
    wxRect area(ClientToScreen(wxPoint(0, 0)), GetClientSize());
    int barsBottom = 0;
    for (const wxWindow* bar : {static_cast<const wxWindow*>(m_toolBar), static_cast<const wxWindow*>(m_playBar)})
        if (bar && bar->IsShown() && bar->GetParent() == this)
            barsBottom = std::max(barsBottom, bar->GetRect().GetBottom() + 1);
    area.y += barsBottom;
    area.height -= barsBottom;
    return area;
}

void CMainFrame::PlaceFloatingPane(wxAuiPaneInfo& pane)
{
    const wxRect area = GetFloatingArea();
    if (area.width <= 0 || area.height <= 0)
        return;
    wxSize size = pane.floating_size != wxDefaultSize ? pane.floating_size : pane.best_size;
    if (size.x <= 0 || size.y <= 0)
        size = wxSize(area.width / 3, area.height / 2);
    size.DecTo(area.GetSize());
    const int inset = FromDIP(20);
    wxPoint at = area.GetTopLeft() + wxPoint(inset, inset);
    at.x = std::max(area.x, std::min(at.x, area.GetRight() + 1 - size.x));
    at.y = std::max(area.y, std::min(at.y, area.GetBottom() + 1 - size.y));
    pane.FloatingPosition(at).FloatingSize(size);
    if (pane.frame)
        pane.frame->SetSize(wxRect(at, size));
    m_panesPlacedByUser.erase(pane.name);
}

bool CMainFrame::KeepFloatingPanesOffTheBars()
{
    wxRect bars = GetMenuBar() && GetMenuBar()->IsShown() ? GetMenuBar()->GetScreenRect() : wxRect();
    const wxRect area = GetFloatingArea();
    // The strip from the window's top to its tool bars: the menu bar and the bars.
    bars.Union(wxRect(area.x, GetScreenPosition().y, area.width, area.y - GetScreenPosition().y));
    bool moved = false;
    wxAuiPaneInfoArray& panes = m_manager.GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i) {
        wxAuiPaneInfo& pane = panes[i];
        if (!pane.IsFloating() || pane.IsToolbar() || m_panesPlacedByUser.count(pane.name))
            continue;
        // A layout just read moves the pane's frame to its new place at the next update.
        const wxRect placed(pane.floating_pos, pane.floating_size);
        const bool overBars = placed.Intersects(bars) || (pane.frame && pane.frame->GetScreenRect().Intersects(bars));
        if (pane.floating_pos == wxDefaultPosition || overBars) {
            PlaceFloatingPane(pane);
            moved = true;
        }
    }
    return moved;
}

void CMainFrame::FollowFrameRectangle()
{
    // Floating panes are windows of their own and stay where they are when the main
    // window moves under them. The window manager sends several moves while it frames
    // the window, a drag sends a stream of them: the panes follow each pause.
    if (m_layoutRestored && !IsIconized())
        m_frameMoved.StartOnce(250);
}

void CMainFrame::CollapseHolder(int paneId)
{
    ShowPaneIfClosed(paneId);
    if (wxAuiPaneInfo* info = FindDockingPane(paneId)) {
        info->MinSize(20, 0).MaxSize(20, 0);
        m_manager.Update();
        info->MinSize(0, 0).MaxSize(32767, 32767);
    }
    ShowPaneIfClosed(paneId);
}

// ---------------------------------------------------------------- layouts

void CMainFrame::ApplyArrangement(int layout, bool saveCurrent)
{
    wxBusyCursor wait;
    if (saveCurrent)
        FrameRegistry().WriteString(LayoutName(m_activeLayout), "Layout", SavePerspective());
    m_activeLayout = layout == LayoutSimple ? LayoutSimple : LayoutStandard;

    // The decks gather as tabs of the Elements pane, which stands on its own first.
    LeaveTabGroup(PaneElements);
    // A pane floated or docked elsewhere comes back to its place.
    if (wxAuiPaneInfo* elements = FindDockingPane(PaneElements))
        elements->Dock().Left().Layer(0).Row(0).Position(0).Show();
    for (int pane : {PaneSongs, PaneBibles, PaneText, PaneFiles, PaneCues})
        AttachPaneTo(pane, PaneElements);
    ShowDefaultViewers();
    // The clock goes under the viewers, below the one with the highest id.
    const int lastViewer = LastViewerPane(m_manager);
    wxAuiPaneInfo* quiver = FindDockingPane(PaneQuiver);
    if (const wxAuiPaneInfo* viewer = lastViewer ? FindDockingPane(lastViewer) : nullptr; viewer && quiver) {
        // Below the viewer, not as its tab.
        LeaveTabGroup(PaneQuiver);
        quiver->Show()
            .Dock()
            .Direction(viewer->dock_direction)
            .Layer(viewer->dock_layer)
            .Row(viewer->dock_row)
            .Position(viewer->dock_pos + 1);
        ShowPaneIfClosed(PaneQuiver);
    } else {
        ShowPaneIfClosed(PaneQuiver);
    }
    if (m_activeLayout == LayoutStandard) {
        AttachPaneTo(PaneWeb, PaneElements);
        ClosePane(PaneWeb);
        ClosePane(PaneCues);
        // The message pane stays closed once its control is made; otherwise it shows.
        if (FindDockingPane(PaneTextMessage)) {
            if (GetPane(PaneTextMessage))
                ClosePane(PaneTextMessage);
            else
                ShowPaneIfClosed(PaneTextMessage);
        }
    } else {
        AttachPaneTo(PaneWeb, PaneElements);
        ClosePane(PaneTextMessage);
        for (int pane : {PaneSongs, PaneBibles, PaneText, PaneFiles, PaneCues, PaneWeb})
            ClosePane(pane);
    }
    // The Elements tab in front.
    ShowPaneIfClosed(PaneElements);
    SelectPaneTab(PaneElements);
    // The arrangement places the panes it leaves floating as well.
    m_panesPlacedByUser.clear();
    KeepFloatingPanesOffTheBars();
    m_manager.Update();
}

wxString CMainFrame::GetCurrentWorkspaceName() const
{
    if (m_currentLayout == LayoutSimple)
        return LoadResString(60165);
    if (m_currentLayout == LayoutStandard)
        return LoadResString(60166);
    return m_workspaces ? m_workspaces->GetName(m_currentLayout) : wxString();
}

void CMainFrame::OnRestoreLayoutEvent(wxCommandEvent&)
{
    RestoreLayout();
}

void CMainFrame::CreateDefaultPanes()
{
    for (int pane : {PaneText, PaneSongs, PaneBibles, PaneFiles, PaneCues, PaneWeb, PaneElements, PaneLeftHolder,
                     PaneRightHolder, PanePlayBox})
        CreatePaneObject(pane);
    if (wxAuiPaneInfo* box = CreatePane(PanePlayBox, DockBottom, 0, 47)) {
        const wxWindow* window = GetPane(PanePlayBox);
        const wxSize best = window ? window->GetBestSize() : wxSize(200, 60);
        box->MinSize(best.x / 2, best.y).MaxSize(-1, best.y);
    }
    for (int holder : {PaneRightHolder, PaneLeftHolder}) {
        if (FindDockingPane(holder))
            m_manager.DetachPane(GetPane(holder));
        if (wxAuiPaneInfo* info = CreatePane(holder, holder == PaneRightHolder ? DockRight : DockLeft, 0, 15)) {
            info->Hide();
            if (wxWindow* window = GetPane(holder))
                window->Disable();
        }
    }
    CreatePane(PaneElements, DockLeft, 0, 18);
    for (int pane : {PaneSongs, PaneBibles, PaneText, PaneFiles, PaneCues})
        CreatePane(pane, DockLeft, PaneElements, 2);
    if (CreatePane(PaneWeb, DockRight, 0, 2)) {
        AttachPaneTo(PaneWeb, PaneElements);
        ClosePane(PaneWeb);
    }
    // The clock goes with the viewers on the right, apart from the decks: the decks keep
    // the left side's whole height for their lists, and the viewers made after it dock
    // above it there.
    const int lastViewer = LastViewerPane(m_manager);
    CreatePane(PaneQuiver, DockRight, lastViewer, 2);
    CreatePane(PaneTextMessage, DockRight, PaneQuiver, 2);
}

bool CMainFrame::LoadSavedLayout(const wxString& name)
{
    std::vector<uint8_t> marker;
    if (!FrameRegistry().GetBinary("Options", "CueViewRect" + name, marker) || marker.size() != kLayoutMarkerSize)
        return false;
    const wxString perspective = FrameRegistry().GetString(name, "Layout", wxString());
    if (perspective.empty())
        return false;
    // The layout only places panes that exist: the viewers it names are made first and
    // read their settings of this layout.
    if (perspective.Contains("name=Standard;")) {
        for (int id = PaneFirstViewer; id <= PaneLastViewer; ++id)
            if (perspective.Contains("name=" + PaneName(id) + ";") && !FindDockingPane(id))
                CreatePane(id, DockRight, 0, PaneNoHideable | PaneHasMenuButton);
    }
    return ApplyPerspective(perspective);
}

wxString CMainFrame::SavePerspective()
{
    KeepTabGroupsInStep();
    return m_manager.SavePerspective() + wxString::FromUTF8(m_tabs.SaveEntries());
}

bool CMainFrame::ApplyPerspective(const wxString& perspective)
{
    // The bars are named panes of the layout too; a layout that names none of ours is
    // not one of this window's.
    if (!perspective.Contains("name=Standard;"))
        return false;
    // The docking manager leaves out the panes it does not hold: the decks made on demand
    // come first, so the layout places them with the others.
    if (const auto& create = GetFrameHooks().createRestoredPane)
        for (const wxString& entry : wxSplit(perspective, '|', '\0')) {
            wxAuiPaneInfo named;
            named.name = entry.AfterFirst('=').BeforeFirst(';');
            const int id = entry.StartsWith("name=") ? PaneIdOf(named) : 0;
            if (id > 0 && !FindDockingPane(id))
                create(id);
        }
    if (!m_manager.LoadPerspective(perspective, false))
        return false;
    // A layout restored places its floating panes anew, off the bars.
    m_panesPlacedByUser.clear();
    KeepFloatingPanesOffTheBars();
    // The panes of a group other than the one shown were saved hidden in the group's
    // place; a layout without groups keeps its panes as they stand.
    m_tabs.SetGroups(CPaneTabGroups::LoadEntries(perspective.ToStdString()));
    KeepTabGroupsInStep();
    // The script view is always in the middle, whatever the layout says of it.
    if (wxAuiPaneInfo& view = m_manager.GetPane("ScriptView"); view.IsOk())
        view.Show();
    return true;
}

void CMainFrame::RestoreLayout()
{
    wxBusyCursor wait;
    SelectPlaybackMode(GetFrameOptions().PlayBackMode);
    IFrameProfile& registry = FrameRegistry();
    const int active = registry.GetInt("Layouts", "Active", LayoutStandard);
    m_activeLayout = active == LayoutSimple ? LayoutSimple : LayoutStandard;
    m_currentLayout = m_activeLayout;
    CreateDefaultPanes();
    // The user workspace in use at exit comes back in place of the built-in layout.
    const wxString userWorkspace = registry.GetString("Workspaces", "UserWorkspace", wxString());
    const int workspace = m_workspaces && !userWorkspace.empty() ? m_workspaces->FindId(userWorkspace) : -1;
    const bool applied = workspace > 0 ? m_workspaces->LoadWorkspace(userWorkspace, workspace)
                                       : LoadSavedLayout(LayoutName(m_activeLayout));
    ShowDefaultViewers();
    if (!applied)
        ApplyArrangement(m_activeLayout, false);
    FitToMonitors();
    KeepFloatingPanesOffTheBars();
    RefreshViewerPanes();
    m_manager.Update();
    SetStatusText(wxString(), 0);
    m_layoutRestored = true;
}

void CMainFrame::SaveLayout(const wxString& perspective)
{
    if (m_layoutSaved)
        return;
    m_layoutSaved = true;
    SaveCommandBars();
    IFrameProfile& registry = FrameRegistry();
    registry.WriteInt("Layouts", "Active", m_activeLayout);
    const wxString workspace = m_workspaces ? m_workspaces->GetName(m_currentLayout) : wxString();
    if (!workspace.empty() && m_workspaces->SaveWorkspaceFile(workspace, perspective)) {
        registry.WriteString("Workspaces", "UserWorkspace", workspace);
        return;
    }
    const wxString name = LayoutName(m_activeLayout);
    registry.WriteString(name, "Layout", perspective.empty() ? SavePerspective() : perspective);
    registry.WriteBinary("Options", "CueViewRect" + name, std::vector<uint8_t>(kLayoutMarkerSize, 0));
    registry.WriteInt("Options", "CueViewMode" + name, m_viewMode ? m_viewMode() : 1);
    registry.WriteString("Workspaces", "UserWorkspace", name);
}

void CMainFrame::FitToMonitors()
{
    const wxRect target = ControlDisplayRect();
    const std::vector<wxRect> monitors = MonitorRects();
    wxRect frameRect = GetRect();
    if (IsMaximized())
        frameRect.Deflate(20);
    if (!target.Contains(frameRect.GetTopLeft())) {
        const wxPoint moved = FitRectToTarget(frameRect, monitors, target);
        const wxPoint delta = moved - frameRect.GetTopLeft();
        const bool maximized = IsMaximized();
        if (maximized)
            Maximize(false);
        Move(GetPosition() + delta);
        if (maximized)
            Maximize(true);
        for (size_t i = 0; i < m_manager.GetAllPanes().GetCount(); ++i) {
            wxAuiPaneInfo& pane = m_manager.GetAllPanes()[i];
            if (pane.IsFloating() && pane.frame)
                pane.frame->Move(pane.frame->GetPosition() + delta);
            else if (pane.IsFloating())
                pane.FloatingPosition(pane.floating_pos + delta);
        }
        // The mouse comes along: from another monitor by the same corner difference,
        // from outside every monitor to the target's top-left corner.
        const wxPoint mouse = wxGetMousePosition();
        if (!target.Contains(mouse)) {
            const bool onMonitor =
                std::any_of(monitors.begin(), monitors.end(), [&](const wxRect& m) { return m.Contains(mouse); });
            const wxPoint to = onMonitor ? FitRectToTarget(wxRect(mouse, wxSize(1, 1)), monitors, target)
                                         : target.GetTopLeft();
            const wxPoint client = ScreenToClient(to);
            WarpPointer(client.x, client.y);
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

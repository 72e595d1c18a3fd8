#include "frame/gui/ViewerPanes.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/ResizeEngine.h"
#include "controls/gui/ControlHooks.h"
#include "frame/gui/MainFrame.h"
#include "output/MonitorConfig.h"
#include "output/ViewerProperties.h"
#include "output/gui/Viewer.h"
#include "resources/icons/BuiltInIcons.h"

#include <wx/aui/framemanager.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/wupdlock.h>

#include <algorithm>
#include <climits>

namespace {

constexpr int kClockPane = PaneQuiver;
constexpr int kClockTemplate = 106;
constexpr int kViewerPaneOptions = PaneNoHideable | PaneHasMenuButton;
constexpr int kMinViewerWidth = 110;
// The mask colour of the title bitmaps.
constexpr unsigned char kMaskRed = 237, kMaskGreen = 235, kMaskBlue = 215;
constexpr unsigned kPropertiesText = 63100;
constexpr int kNewViewerCommands[] = {33143, 33144, 33145};
constexpr int kNewViewerPresets[] = {3, 4, 5};

CMainFrame* MainFrame()
{
    return dynamic_cast<CMainFrame*>(GetMainFrameWindow());
}

wxAuiPaneInfo* FindPane(int paneId)
{
    CMainFrame* frame = MainFrame();
    return frame ? frame->FindDockingPane(paneId) : nullptr;
}

wxBitmap TitleIcon(int layout)
{
    const int id = layout == ViewerLayoutDeuce ? kViewerIconDeuce
                   : layout == ViewerLayoutQuad ? kViewerIconQuad
                                                 : kViewerIconSolo;
    const std::span<const unsigned char> png = GetBuiltInIconStripPng(id);
    if (png.empty())
        return wxBitmap();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(png.data(), png.size());
    wxImage image(stream, wxBITMAP_TYPE_PNG);
    if (!image.IsOk())
        return wxBitmap();
    // The mask colour is see-through.
    if (image.HasAlpha())
        image.ClearAlpha();
    image.SetMaskColour(kMaskRed, kMaskGreen, kMaskBlue);
    return wxBitmap(image);
}

// Updates held back by the living CViewerPaneUpdates, and whether one is owed.
int g_heldUpdates = 0;
bool g_updateOwed = false;

void UpdateDockingManager(wxAuiManager& manager)
{
    if (g_heldUpdates > 0)
        g_updateOwed = true;
    else
        manager.Update();
}

// Dock `paneId` in the dock of `targetId`, at the target's place (before) or after it.
void DockBeside(wxAuiPaneInfo& pane, const wxAuiPaneInfo& target, bool before)
{
    pane.Dock()
        .Direction(target.dock_direction)
        .Layer(target.dock_layer)
        .Row(target.dock_row)
        .Position(before ? target.dock_pos : target.dock_pos + 1);
}

} // namespace

// ---------------------------------------------------------------- pane form

int ViewerCountForLayout(int layout)
{
    switch (layout) {
    case ViewerLayoutSolo: return 1;
    case ViewerLayoutDeuce: return 2;
    case ViewerLayoutQuad: return 4;
    default: return 0;
    }
}

int BoxesPerViewer(int layout)
{
    const int count = ViewerCountForLayout(layout);
    return count ? kViewerSourceCount / count : 0;
}

wxRect ViewerRect(int layout, int index, const wxSize& client)
{
    const int w = client.x / 2, h = client.y / 2;
    switch (layout) {
    case ViewerLayoutDeuce: return wxRect(index == 1 ? w + 1 : 0, 0, w, client.y);
    case ViewerLayoutQuad: return wxRect(index % 2 ? w + 1 : 0, index / 2 ? h + 1 : 0, w, h);
    default: return wxRect(wxPoint(0, 0), client);
    }
}

std::function<int()> CPaneViewer::s_menuAnswer;

void CPaneViewer::SetMenuAnswer(std::function<int()> answer)
{
    s_menuAnswer = std::move(answer);
}

CPaneViewer::CPaneViewer(wxWindow* parent, int paneId) : wxPanel(parent, paneId)
{
    SetBackgroundColour(wxColour(80, 80, 80));
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        LayOutBoxes();
    });
    Bind(wxEVT_CONTEXT_MENU, &CPaneViewer::OnContextMenu, this);
    // A pane made by a layout rather than by CreateViewerPane builds its record once the
    // frame is done with it.
    CallAfter([this] { OnInitialUpdate(); });
}

CPaneViewer::~CPaneViewer()
{
    DestroyPictureBoxes();
    m_record.reset();
}

wxSize CPaneViewer::DoGetBestSize() const
{
    return wxSize(kMinViewerWidth, 0);
}

void CPaneViewer::OnInitialUpdate()
{
    if (m_record)
        return;
    const int number = GetId() - (kFirstViewerPaneId - 1);
    m_record = std::make_unique<CViewerProperties>(GetViewerManager().GetPendingViewerType(),
                                                   wxString::Format("Viewer%d", number),
                                                   wxString::Format(LoadResString(60154), number));
    m_record->Load();
    UpdatePaneCaption(nullptr, this);
    CreatePictureBoxes();
    AssignSources();
}

void CPaneViewer::CreatePictureBoxes()
{
    DestroyPictureBoxes();
    if (!m_record)
        return;
    m_boxLayout = m_record->GetType();
    const int count = ViewerCountForLayout(m_boxLayout);
    for (int i = 0; i < count; ++i) {
        auto* box = new CViewer();
        if (!box->Create(this, wxString::Format("Viewer_%d", i), wxRect(0, 0, 1, 1))) {
            delete box;
            continue;
        }
        box->SetBackgroundColour(wxColour(80, 80, 80));
        m_boxes.push_back(box);
    }
    LayOutBoxes();
}

void CPaneViewer::LayOutBoxes()
{
    const wxSize client = GetClientSize();
    // One redraw of the pane for all the viewers.
    wxWindowUpdateLocker noUpdates(this);
    for (size_t i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->SetSize(ViewerRect(m_boxLayout, static_cast<int>(i), client));
}

void CPaneViewer::DestroyPictureBoxes()
{
    for (CViewer* box : m_boxes)
        box->Destroy();
    m_boxes.clear();
}

void CPaneViewer::AssignSources()
{
    if (!m_record)
        return;
    // Each viewer takes the next boxes of the record; a box the record lacks is skipped
    // but uses up its number.
    const int perViewer = BoxesPerViewer(m_boxLayout);
    int number = 1;
    for (CViewer* box : m_boxes) {
        std::vector<CViewerSource*> sources;
        for (int k = 0; k < perViewer; ++k, ++number)
            if (CViewerSource* source = m_record->GetSource(number))
                sources.push_back(source);
        box->SetSources(sources);
    }
}

bool CPaneViewer::IsProgramShown() const
{
    return std::any_of(m_boxes.begin(), m_boxes.end(), [](const CViewer* box) {
        const CViewerSource* active = box->GetActiveSource();
        return active && active->GetType() == ViewerSourceProgram;
    });
}

void CPaneViewer::ShowProperties()
{
    wxWindow* parent = GetMainFrameWindow() ? GetMainFrameWindow() : this;
    if (!m_record || !GetViewerManager().ShowPropertiesDialog(parent, *m_record))
        return;
    UpdatePaneCaption(nullptr, this);
    if (m_record->GetType() != m_boxLayout)
        CreatePictureBoxes();
    AssignSources();
}

bool CPaneViewer::HasActiveViewer() const
{
    return std::any_of(m_boxes.begin(), m_boxes.end(), [](CViewer* box) {
        const wxWindow* child = box->GetEngine().GetChild();
        return box->GetActiveSource() && child && child->IsShownOnScreen();
    });
}

void CPaneViewer::ForgetRecord(bool deleteSettings)
{
    if (m_record && deleteSettings)
        m_record->DeleteSettings();
}

void CPaneViewer::SaveRecordNow()
{
    if (m_record)
        m_record->SaveInsteadOfOnDestroy();
}

void CPaneViewer::OnContextMenu(wxContextMenuEvent&)
{
    wxMenu menu;
    menu.Append(MapCommandId(kViewerPropertiesCommand), LoadResString(kPropertiesText));
    const int chosen = s_menuAnswer ? s_menuAnswer() : GetPopupMenuSelectionFromUser(menu);
    if (chosen != wxID_NONE && UnmapCommandId(chosen) == kViewerPropertiesCommand)
        ShowProperties();
}

// ---------------------------------------------------------------- finding panes

bool IsViewerPaneId(int paneId)
{
    return paneId >= kFirstViewerPaneId && paneId <= kLastViewerPaneId;
}

int GetViewerPaneIndex(const wxWindow* pane)
{
    return pane ? pane->GetId() - (kFirstViewerPaneId - 1) : -1;
}

int CountViewerPanes()
{
    int count = 0;
    for (int id = kFirstViewerPaneId; id <= kLastViewerPaneId; ++id)
        if (FindPane(id))
            ++count;
    return count;
}

wxAuiPaneInfo* FindFirstViewerPane()
{
    return FindNextViewerPane(kFirstViewerPaneId - 1);
}

wxAuiPaneInfo* FindLastViewerPane()
{
    for (int id = kLastViewerPaneId; id >= kFirstViewerPaneId; --id)
        if (wxAuiPaneInfo* pane = FindPane(id))
            return pane;
    return nullptr;
}

wxAuiPaneInfo* FindNextViewerPane(int paneId)
{
    for (int id = std::max(paneId + 1, kFirstViewerPaneId); id <= kLastViewerPaneId; ++id)
        if (wxAuiPaneInfo* pane = FindPane(id))
            return pane;
    return nullptr;
}

int FindFreeViewerPaneId()
{
    if (!MainFrame())
        return 0;
    for (int id = kFirstViewerPaneId; id <= kLastViewerPaneId; ++id)
        if (!FindPane(id))
            return id;
    return 0;
}

int GetViewerPaneId(const wxAuiPaneInfo* pane)
{
    long id = 0;
    if (!pane || !pane->name.StartsWith("Pane") || !pane->name.Mid(4).ToLong(&id))
        return 0;
    return static_cast<int>(id);
}

CPaneViewer* FindViewerPaneForm(int paneId)
{
    const wxAuiPaneInfo* pane = IsViewerPaneId(paneId) ? FindPane(paneId) : nullptr;
    return pane ? dynamic_cast<CPaneViewer*>(pane->window) : nullptr;
}

bool IsProgramShownInViewer()
{
    for (int id = kFirstViewerPaneId; id <= kLastViewerPaneId; ++id)
        if (const CPaneViewer* form = FindViewerPaneForm(id); form && form->IsProgramShown())
            return true;
    return false;
}

// ---------------------------------------------------------------- making and closing

wxAuiPaneInfo* CreateViewerPane(int preset)
{
    CMainFrame* frame = MainFrame();
    const int id = FindFreeViewerPaneId();
    if (!frame || id == 0)
        return nullptr;
    // Ids, not records: adding a pane moves the manager's records.
    const int lastId = GetViewerPaneId(FindLastViewerPane());
    const bool clockOpen = frame->IsPaneOpen(kClockPane);

    const int width = GetDialogTemplateSize(kClockTemplate).cx + 10;
    const CMonitorInfo* control = TheMonitorConfig().GetMonitorByRole(ROLE_CONTROL);
    const int height = control ? control->m_rcMonitor.Height() / 4 : 0;

    if (!frame->CreatePane(id, DockRight, 0, kViewerPaneOptions))
        return nullptr;
    CViewerManager& manager = GetViewerManager();
    manager.SetPendingViewerType(preset);
    wxAuiPaneInfo* pane = frame->FindDockingPane(id);
    pane->BestSize(std::max(width, kMinViewerWidth), height).MinSize(kMinViewerWidth, -1);

    if (lastId != 0) {
        if (CountViewerPanes() <= 2) {
            if (const wxAuiPaneInfo* last = frame->FindDockingPane(lastId))
                DockBeside(*pane, *last, false);
        } else {
            // As a tab of the last one: the docking manager keeps it in the same dock.
            frame->AttachPaneTo(id, lastId);
        }
    } else if (clockOpen) {
        if (wxAuiPaneInfo* clock = frame->FindDockingPane(kClockPane)) {
            DockBeside(*pane, *clock, true);
            clock->Position(clock->dock_pos + 1);
        }
    } else if (const wxAuiPaneInfo* holder = frame->FindDockingPane(PaneRightHolder)) {
        DockBeside(*pane, *holder, false);
        frame->ClosePane(PaneRightHolder);
    }

    pane = frame->FindDockingPane(id);
    pane->Show();
    frame->GetDockingPaneManager().Update();
    if (auto* form = dynamic_cast<CPaneViewer*>(pane->window))
        form->OnInitialUpdate();
    manager.SetPendingViewerType(-1);
    return frame->FindDockingPane(id);
}

void ShowDefaultViewers()
{
    CMainFrame* frame = MainFrame();
    if (!frame)
        return;
    CViewerManager& manager = GetViewerManager();
    const auto showOrCreate = [&](wxAuiPaneInfo* pane, int preset) {
        if (!pane) {
            CreateViewerPane(preset);
            return;
        }
        manager.SetPendingViewerType(preset);
        const int id = GetViewerPaneId(pane);
        frame->ShowPaneIfClosed(id);
        if (CPaneViewer* form = FindViewerPaneForm(id))
            form->OnInitialUpdate();
    };
    showOrCreate(FindFirstViewerPane(), 1);
    const int firstId = GetViewerPaneId(FindFirstViewerPane());
    showOrCreate(FindNextViewerPane(firstId), 2);
    manager.SetPendingViewerType(-1);
}

void UpdatePaneCaption(wxAuiPaneInfo* pane, CPaneViewer* form)
{
    CMainFrame* frame = MainFrame();
    if (!frame || !form)
        return;
    if (!pane)
        pane = frame->FindDockingPane(form->GetId());
    const CViewerProperties* record = form->GetViewer();
    if (!pane || !record)
        return;
    pane->Caption(record->GetName());
    pane->Icon(TitleIcon(record->GetType()));
    UpdateDockingManager(frame->GetDockingPaneManager());
}

void RefreshViewerPanes()
{
    CMainFrame* frame = MainFrame();
    if (!frame)
        return;
    for (int id = kFirstViewerPaneId; id <= kLastViewerPaneId; ++id) {
        wxAuiPaneInfo* pane = frame->FindDockingPane(id);
        if (!pane)
            continue;
        if (!pane->window) {
            if (wxWindow* window = frame->CreatePaneObject(id))
                pane->Window(window);
        }
        if (auto* form = dynamic_cast<CPaneViewer*>(pane->window)) {
            form->OnInitialUpdate();
            UpdatePaneCaption(pane, form);
        }
    }
}

void SaveAllViewers()
{
    for (int id = kFirstViewerPaneId; id <= kLastViewerPaneId; ++id)
        if (CPaneViewer* form = FindViewerPaneForm(id); form && form->GetViewer())
            form->GetViewer()->Save();
}

void CloseViewerPane(wxAuiPaneInfo* pane, bool closingAll)
{
    CMainFrame* frame = MainFrame();
    if (!frame || !pane)
        return;
    wxWindow* window = pane->window;
    wxAuiManager& manager = frame->GetDockingPaneManager();
    if (window) {
        manager.DetachPane(window);
        if (auto* form = dynamic_cast<CPaneViewer*>(window))
            form->ForgetRecord(!closingAll);
        window->Destroy();
    }
    UpdateDockingManager(manager);
}

void CloseAllViewerPanes()
{
    for (int id = kFirstViewerPaneId; id <= kLastViewerPaneId; ++id)
        if (wxAuiPaneInfo* pane = FindPane(id))
            CloseViewerPane(pane, true);
}

CViewerPaneUpdates::CViewerPaneUpdates()
{
    ++g_heldUpdates;
}

CViewerPaneUpdates::~CViewerPaneUpdates()
{
    if (--g_heldUpdates > 0 || !g_updateOwed)
        return;
    g_updateOwed = false;
    if (CMainFrame* frame = MainFrame())
        frame->GetDockingPaneManager().Update();
}

void CViewerPaneUpdates::UpdateNow(wxAuiManager& manager)
{
    g_updateOwed = false;
    manager.Update();
}

// ---------------------------------------------------------------- registration

void RegisterViewerPaneClass()
{
    RegisterPaneClass(kFirstViewerPaneId, kLastViewerPaneId,
                      [](wxWindow* parent, int paneId) -> wxWindow* { return new CPaneViewer(parent, paneId); });
}

void InstallViewerCommands(wxWindow* mainFrame)
{
    auto* frame = dynamic_cast<CMainFrame*>(mainFrame);
    if (!frame)
        return;
    for (size_t i = 0; i < std::size(kNewViewerCommands); ++i) {
        const int preset = kNewViewerPresets[i];
        frame->Bind(
            wxEVT_MENU, [preset](wxCommandEvent&) { CreateViewerPane(preset); }, MapCommandId(kNewViewerCommands[i]));
        frame->Bind(
            wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(FindFreeViewerPaneId() != 0); },
            MapCommandId(kNewViewerCommands[i]));
    }
    // The close button of a viewer pane closes the viewer and drops its settings.
    frame->GetDockingPaneManager().Bind(wxEVT_AUI_PANE_CLOSE, [](wxAuiManagerEvent& event) {
        const int id = GetViewerPaneId(event.GetPane());
        if (!IsViewerPaneId(id)) {
            event.Skip();
            return;
        }
        event.Veto();
        if (CMainFrame* main = MainFrame())
            main->CallAfter([id] {
                if (wxAuiPaneInfo* pane = FindPane(id))
                    CloseViewerPane(pane, false);
            });
    });
}

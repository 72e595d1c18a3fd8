#include "frame/gui/MainFrame.h"

#include "controls/gui/CommandPictures.h"
#include "frame/gui/MainFrameParts.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/SmallControls.h"
#include "frame/BuiltInCueCommands.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainMenu.h"
#include "frame/gui/PaneMenuRequest.h"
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

using namespace mainframe;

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
    wxSize best(size.x + 30, size.y + 70);
    // The Quiver pane and the message box start as large as their forms: a form's controls
    // keep their places below its own size, so a narrower pane would cut off its right side.
    if (paneId == PaneQuiver || paneId == PaneTextMessage)
        best.IncTo(window->GetSize());
    info.BestSize(best).MinSize(50, 50);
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
    wxContextMenuEvent menu = MakePaneMenuRequest(*window, screenPoint);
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
    // A layout keeps the captions, and the tool bars' sizes, of the language it was saved
    // in: the panes take their titles from the string table again (their tabs show these
    // too), and a tool bar the size its tools now need (longer words would be cut off).
    wxAuiPaneInfoArray& restored = m_manager.GetAllPanes();
    for (size_t i = 0; i < restored.GetCount(); ++i) {
        wxAuiPaneInfo& pane = restored[i];
        if (pane.IsToolbar() && pane.window) {
            pane.BestSize(pane.window->GetBestSize());
            if (pane.name == "Standard" || pane.name == "PanicButtons")
                pane.Caption(LoadResString(pane.name == "Standard" ? 41917 : 41918));
            continue;
        }
        const int id = PaneIdOf(pane);
        int titleId = 0;
        wxSize size;
        if (id > 0 && !IsViewerPane(id) && GetPaneInfo(id, titleId, size, ControlDisplayRect()) && titleId)
            pane.Caption(LoadResString(titleId));
    }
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
        // Each floating window by its own corner: one that already sits on the control
        // display stays where it is.
        const auto fit = [&](const wxRect& rect) { return FitRectToTarget(rect, monitors, target); };
        for (size_t i = 0; i < m_manager.GetAllPanes().GetCount(); ++i) {
            wxAuiPaneInfo& pane = m_manager.GetAllPanes()[i];
            if (pane.IsFloating() && pane.frame)
                pane.frame->Move(fit(pane.frame->GetRect()));
            else if (pane.IsFloating())
                pane.FloatingPosition(fit(wxRect(pane.floating_pos, pane.floating_size)));
        }
        if (GetFrameHooks().followingWindows)
            for (wxWindow* window : GetFrameHooks().followingWindows())
                if (window)
                    window->Move(fit(window->GetRect()));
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

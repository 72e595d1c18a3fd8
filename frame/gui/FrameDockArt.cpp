#include "frame/gui/FrameDockArt.h"

#include "frame/PaneTabGroups.h"

#include <wx/app.h>
#include <wx/control.h>
#include <wx/dc.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

// Room around a tab's title.
constexpr int kTabTextInset = 4;

} // namespace

// ---------------------------------------------------------------- the art

int CFrameDockArt::GetPaneButtonsWidth(const wxAuiPaneInfo& pane) const
{
    const int count = int(pane.HasCloseButton()) + int(pane.HasMaximizeButton()) + int(pane.HasMinimizeButton()) +
                      int(pane.HasPinButton());
    return count * const_cast<CFrameDockArt*>(this)->GetMetric(wxAUI_DOCKART_PANE_BUTTON_SIZE);
}

wxRect CFrameDockArt::GetMenuButtonRect(const wxRect& caption, const wxAuiPaneInfo& pane,
                                        const PaneCaptionLook& look) const
{
    if (!look.menuButton)
        return wxRect();
    // Left of the manager's own buttons, which it draws over the caption's right end.
    const int size = std::min(caption.height, const_cast<CFrameDockArt*>(this)->GetMetric(wxAUI_DOCKART_PANE_BUTTON_SIZE) + 2);
    return wxRect(caption.GetRight() + 1 - GetPaneButtonsWidth(pane) - size, caption.y, size, caption.height);
}

wxRect CFrameDockArt::GetTabsRect(const wxRect& caption, const wxAuiPaneInfo& pane, const PaneCaptionLook& look) const
{
    wxRect tabs = caption;
    tabs.width -= GetMenuButtonRect(caption, pane, look).width + GetPaneButtonsWidth(pane);
    return tabs;
}

CFrameDockArt::CaptionPart CFrameDockArt::HitCaptionPart(const wxRect& caption, const wxAuiPaneInfo& pane,
                                                          const wxPoint& point, int* tab) const
{
    if (tab)
        *tab = -1;
    if (!caption.Contains(point))
        return CaptionPart::None;
    const PaneCaptionLook look = GetLook(pane);
    if (GetMenuButtonRect(caption, pane, look).Contains(point))
        return CaptionPart::MenuButton;
    if (look.tabs.empty())
        return CaptionPart::Title;
    const wxRect tabs = GetTabsRect(caption, pane, look);
    const int index = CaptionTabAt(point.x, tabs.x, tabs.width, int(look.tabs.size()));
    if (index < 0)
        return CaptionPart::Title;
    if (tab)
        *tab = index;
    return CaptionPart::Tab;
}

void CFrameDockArt::DrawCaption(wxDC& dc, wxWindow* window, const wxString& text, const wxRect& rect,
                                wxAuiPaneInfo& pane)
{
    m_lastCaption = rect;
    const PaneCaptionLook look = GetLook(pane);
    const bool active = (pane.state & wxAuiPaneInfo::optionActive) != 0;
    const wxColour textColour = active ? m_activeCaptionTextColour : m_inactiveCaptionTextColour;
    const wxRect button = GetMenuButtonRect(rect, pane, look);

    if (look.tabs.empty()) {
        // The title as ever; the menu button covers its end.
        wxAuiDefaultDockArt::DrawCaption(dc, window, text, rect, pane);
        if (!button.IsEmpty()) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            DrawCaptionBackground(dc, button, active);
        }
    } else {
        dc.SetPen(*wxTRANSPARENT_PEN);
        DrawCaptionBackground(dc, rect, active);
        dc.SetFont(m_captionFont);
        const wxRect tabs = GetTabsRect(rect, pane, look);
        const int count = int(look.tabs.size());
        for (int i = 0; i < count; ++i) {
            int left = 0;
            int width = 0;
            CaptionTabSpan(i, tabs.x, tabs.width, count, left, width);
            wxRect tab(left, tabs.y + 1, width, tabs.height - 1);
            if (i == look.selected) {
                // The tab of the pane shown stands out in the colour of the pane below.
                dc.SetPen(m_borderPen);
                dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
                dc.DrawRectangle(tab.x, tab.y, tab.width, tab.height + 1);
                dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
            } else {
                dc.SetTextForeground(textColour);
                if (i + 1 != look.selected && i + 1 < count) {
                    dc.SetPen(wxPen(textColour));
                    dc.DrawLine(tab.GetRight(), tab.y + 3, tab.GetRight(), tab.GetBottom() - 2);
                }
            }
            const wxRect textRect = tab.Deflate(kTabTextInset, 0);
            const wxString title = wxControl::Ellipsize(look.tabs[size_t(i)], dc, wxELLIPSIZE_END,
                                                        std::max(0, textRect.width));
            dc.SetClippingRegion(textRect);
            dc.DrawLabel(title, textRect, wxALIGN_CENTER);
            dc.DestroyClippingRegion();
        }
    }

    if (!button.IsEmpty()) {
        // A small arrow pointing down: the pane's menu drops from here.
        const int half = std::max(2, button.width / 4);
        const wxPoint centre(button.x + button.width / 2, button.y + button.height / 2);
        const wxPoint arrow[] = {{centre.x - half, centre.y - half / 2},
                                 {centre.x + half + 1, centre.y - half / 2},
                                 {centre.x, centre.y + half / 2 + 1}};
        dc.SetPen(wxPen(textColour));
        dc.SetBrush(wxBrush(textColour));
        dc.DrawPolygon(3, arrow);
    }
}

// ---------------------------------------------------------------- the manager

CFrameDockManager::CFrameDockManager()
{
    // Bound handlers come before the manager's own: a click on a tab or on the menu
    // button does not start a caption drag.
    Bind(wxEVT_LEFT_DOWN, &CFrameDockManager::OnLeftDownCaption, this);
    Bind(wxEVT_RIGHT_UP, &CFrameDockManager::OnRightUpCaption, this);
}

CFrameDockArt* CFrameDockManager::Art() const
{
    return dynamic_cast<CFrameDockArt*>(GetArtProvider());
}

wxRect CFrameDockManager::GetCaptionRect(const wxAuiPaneInfo& pane)
{
    for (size_t i = 0; i < m_uiParts.GetCount(); ++i) {
        const wxAuiDockUIPart& part = m_uiParts.Item(i);
        if (part.type == wxAuiDockUIPart::typeCaption && part.pane && part.pane->name == pane.name)
            return part.rect;
    }
    return wxRect();
}

CFrameDockManager::CaptionPart CFrameDockManager::HitCaption(const wxPoint& point, wxAuiPaneInfo** pane, int* tab)
{
    CFrameDockArt* art = Art();
    wxAuiDockUIPart* part = HitTest(point.x, point.y);
    if (pane)
        *pane = nullptr;
    if (tab)
        *tab = -1;
    if (!art || !part || part->type != wxAuiDockUIPart::typeCaption || !part->pane)
        return CaptionPart::None;
    if (pane)
        *pane = part->pane;
    return art->HitCaptionPart(part->rect, *part->pane, point, tab);
}

bool CFrameDockManager::TakeNearbySash(wxMouseEvent& event)
{
    const wxPoint point = event.GetPosition();
    const wxAuiDockUIPart* pressed = HitTest(point.x, point.y);
    if (!pressed || !pressed->pane || !pressed->pane->IsDocked() ||
        (pressed->type != wxAuiDockUIPart::typeCaption && pressed->type != wxAuiDockUIPart::typeGripper &&
         pressed->type != wxAuiDockUIPart::typePaneBorder))
        return false;
    const int grip = GetManagedWindow() ? GetManagedWindow()->FromDIP(kSashGrip) : kSashGrip;
    for (size_t i = 0; i < m_uiParts.GetCount(); ++i) {
        const wxAuiDockUIPart& part = m_uiParts.Item(i);
        if (part.type != wxAuiDockUIPart::typeDockSizer && part.type != wxAuiDockUIPart::typePaneSizer)
            continue;
        wxRect reach = part.rect;
        reach.Inflate(grip);
        if (!reach.Contains(point))
            continue;
        // The nearest point of the bar: it moves from there, by the pointer's travel.
        event.m_x = std::clamp(point.x, part.rect.GetLeft(), part.rect.GetRight());
        event.m_y = std::clamp(point.y, part.rect.GetTop(), part.rect.GetBottom());
        return true;
    }
    return false;
}

void CFrameDockManager::OnLeftDownCaption(wxMouseEvent& event)
{
    // A press on the edge of a caption right beside the bar between two panes means the
    // bar: aimed a few pixels off, it would tear the pane out of its dock instead.
    if (TakeNearbySash(event)) {
        event.Skip();
        return;
    }
    wxAuiPaneInfo* pane = nullptr;
    int tab = -1;
    const CaptionPart hit = HitCaption(event.GetPosition(), &pane, &tab);
    if (hit == CaptionPart::MenuButton && onPaneMenu) {
        const wxRect button = Art()->GetMenuButtonRect(GetCaptionRect(*pane), *pane, Art()->GetLook(*pane));
        onPaneMenu(*pane, -1, GetManagedWindow()->ClientToScreen(button.GetBottomLeft()));
        return;
    }
    if (hit == CaptionPart::Tab && onTabClicked && tab != Art()->GetLook(*pane).selected) {
        onTabClicked(*pane, tab);
        return;
    }
    event.Skip();
}

void CFrameDockManager::OnRightUpCaption(wxMouseEvent& event)
{
    wxAuiPaneInfo* pane = nullptr;
    int tab = -1;
    if (HitCaption(event.GetPosition(), &pane, &tab) == CaptionPart::None || !onPaneMenu) {
        event.Skip();
        return;
    }
    onPaneMenu(*pane, tab, GetManagedWindow()->ClientToScreen(event.GetPosition()));
}

wxAuiPaneInfo* CFrameDockManager::DropOnCaption(const wxAuiPaneInfo& pane, const wxPoint& point, bool dropped)
{
    wxAuiPaneInfo* target = nullptr;
    if (HitCaption(point, &target, nullptr) == CaptionPart::None || !target || target->name == pane.name ||
        !canDropOnCaption || !canDropOnCaption(pane, *target))
        return nullptr;
    if (dropped && onDroppedOnCaption) {
        // The manager is still inside the drag: the group changes after it.
        const wxString paneName = pane.name;
        const wxString targetName = target->name;
        CallAfter([this, paneName, targetName] {
            if (onDroppedOnCaption)
                onDroppedOnCaption(paneName, targetName);
        });
    }
    return target;
}

bool CFrameDockManager::MayDockAt(const wxAuiPaneInfo& newPos, const wxAuiPaneInfo& under, const wxRect& area,
                                  const wxPoint& point)
{
    if (newPos.dock_direction != under.dock_direction || newPos.dock_layer != under.dock_layer)
        return false;
    // The manager makes a new column (a new row at the top or the bottom) when the point
    // lies this close to the outer edge of a pane's window.
    constexpr int kNewRowStrip = 10;
    switch (under.dock_direction) {
    case wxAUI_DOCK_LEFT:
        return point.x >= area.x + kNewRowStrip && newPos.dock_row == under.dock_row;
    case wxAUI_DOCK_RIGHT:
        return point.x <= area.GetRight() - kNewRowStrip && newPos.dock_row == under.dock_row;
    // A pane at the top or the bottom has its neighbours left and right in its row: above
    // or below it is a row of its own.
    case wxAUI_DOCK_TOP: return point.y < area.y + kNewRowStrip;
    case wxAUI_DOCK_BOTTOM: return point.y > area.GetBottom() - kNewRowStrip;
    default: return false;
    }
}

bool CFrameDockManager::MayDockAt(const wxAuiPaneInfo& pane, const wxAuiPaneInfo& newPos, const wxPoint& point)
{
    // Tool bars and floating are not docking.
    if (pane.IsToolbar() || newPos.IsFloating() || !newPos.IsDocked())
        return true;
    const wxAuiDockUIPart* part = HitTest(point.x, point.y);
    const wxAuiPaneInfo* under = part ? part->pane : nullptr;
    if (!under || under->window == pane.window || !under->IsDocked() || !under->IsShown() || under->IsToolbar() ||
        under->dock_direction == wxAUI_DOCK_CENTER)
        return false;
    // The pane's window, as the manager measures it (its caption and border left out).
    wxRect area = under->rect;
    for (size_t i = 0; i < m_uiParts.GetCount(); ++i) {
        const wxAuiDockUIPart& candidate = m_uiParts.Item(i);
        if (candidate.type == wxAuiDockUIPart::typePane && candidate.pane == under) {
            area = candidate.rect;
            break;
        }
    }
    return MayDockAt(newPos, *under, area, point);
}

bool CFrameDockManager::ProcessDockResult(wxAuiPaneInfo& target, const wxAuiPaneInfo& newPos)
{
    wxWindow* managed = GetManagedWindow();
    const bool held = wxGetMouseState().LeftIsDown();
    const wxPoint point = managed ? managed->ScreenToClient(wxGetMousePosition()) : wxPoint();
    wxAuiPaneInfo* over = managed ? DropOnCaption(target, point, !held) : nullptr;
    if (!over) {
        if (managed && !MayDockAt(target, newPos, point))
            return false;
        return wxAuiManager::ProcessDockResult(target, newPos);
    }
    // No docking place: the pane joins the group, or shows that it would.
    m_captionHint = held ? over->name : wxString();
    return false;
}

void CFrameDockManager::HideHint()
{
    wxWindow* managed = GetManagedWindow();
    if (!m_captionHint.empty() && managed && wxGetMouseState().LeftIsDown()) {
        wxAuiPaneInfo* over = nullptr;
        HitCaption(managed->ScreenToClient(wxGetMousePosition()), &over, nullptr);
        if (over && over->name == m_captionHint) {
            wxRect area = over->rect;
            area.Union(GetCaptionRect(*over));
            ShowHint(wxRect(managed->ClientToScreen(area.GetTopLeft()), area.GetSize()));
            return;
        }
    }
    m_captionHint.clear();
    wxAuiManager::HideHint();
}

wxAuiFloatingFrame* CFrameDockManager::CreateFloatingFrame(wxWindow* parent, const wxAuiPaneInfo& pane)
{
    return new CFloatingPaneFrame(parent, this, pane);
}

// ---------------------------------------------------------------- floating panes

CFloatingPaneFrame::CFloatingPaneFrame(wxWindow* parent, CFrameDockManager* owner, const wxAuiPaneInfo& pane)
    : wxAuiFloatingFrame(parent, owner, pane), m_owner(owner), m_name(pane.name)
{
    if (auto* art = dynamic_cast<CFrameDockArt*>(owner->GetArtProvider()))
        GetAuiManager().SetArtProvider(art->Clone());
    // Before the pane manager's own handlers: clicks on the menu button and the tabs.
    GetAuiManager().Bind(wxEVT_LEFT_DOWN, &CFloatingPaneFrame::OnLeftDown, this);
    GetAuiManager().Bind(wxEVT_RIGHT_UP, &CFloatingPaneFrame::OnRightUp, this);
    Bind(wxEVT_MOVE, &CFloatingPaneFrame::OnMoveFrame, this);
    // The owner puts the pane in right after making the frame.
    CallAfter(&CFloatingPaneFrame::ShowOwnCaption);
}

CFrameDockArt* CFloatingPaneFrame::Art() const
{
    return dynamic_cast<CFrameDockArt*>(const_cast<CFloatingPaneFrame*>(this)->GetAuiManager().GetArtProvider());
}

wxAuiPaneInfo* CFloatingPaneFrame::OwnerPane()
{
    wxAuiPaneInfo& pane = m_owner->GetPane(m_name);
    return pane.IsOk() && pane.frame == this ? &pane : nullptr;
}

void CFloatingPaneFrame::ShowOwnCaption()
{
    // A pane closed or docked again before this ran has left the frame (its window may
    // be gone already): nothing to show.
    if (!OwnerPane() || wxTheApp->IsScheduledForDestruction(this))
        return;
    wxAuiPaneInfo& inner = GetAuiManager().GetPane(m_name);
    if (!inner.IsOk())
        return;
    // The inner pane's own buttons would act on the inner manager alone (its close would
    // leave an empty frame): the window manager's close box closes the pane.
    inner.CaptionVisible(true).CloseButton(false).MaximizeButton(false).MinimizeButton(false).PinButton(false);
    GetAuiManager().Update();
}

void CFloatingPaneFrame::RefreshCaption()
{
    if (wxAuiPaneInfo* pane = OwnerPane()) {
        wxAuiPaneInfo& inner = GetAuiManager().GetPane(m_name);
        if (inner.IsOk())
            inner.Caption(pane->caption);
    }
    GetAuiManager().Update();
    Refresh();
}

wxRect CFloatingPaneFrame::GetCaptionRect()
{
    const wxAuiPaneInfo& inner = GetAuiManager().GetPane(m_name);
    CFrameDockArt* art = Art();
    if (!inner.IsOk() || !inner.HasCaption() || !art)
        return wxRect();
    if (!art->GetLastCaptionRect().IsEmpty())
        return art->GetLastCaptionRect();
    // Not drawn yet: the pane fills the frame's client area below its caption.
    return wxRect(0, 0, GetClientSize().x, art->GetMetric(wxAUI_DOCKART_CAPTION_SIZE));
}

void CFloatingPaneFrame::OnLeftDown(wxMouseEvent& event)
{
    wxAuiPaneInfo* pane = OwnerPane();
    CFrameDockArt* art = Art();
    // The caption is laid out by the inner pane (it has none of the owner's buttons).
    const wxAuiPaneInfo& inner = GetAuiManager().GetPane(m_name);
    const wxRect caption = GetCaptionRect();
    const auto hit = pane && art ? art->HitCaptionPart(caption, inner, event.GetPosition(), nullptr)
                                 : CFrameDockArt::CaptionPart::None;
    if (hit == CFrameDockArt::CaptionPart::MenuButton && m_owner->onPaneMenu) {
        const wxRect button = art->GetMenuButtonRect(caption, inner, art->GetLook(inner));
        m_owner->onPaneMenu(*pane, -1, ClientToScreen(button.GetBottomLeft()));
        return;
    }
    // A floating pane is no tab (it left its group when it floated): the rest of the
    // caption starts the docking manager's drag.
    event.Skip();
}

void CFloatingPaneFrame::OnRightUp(wxMouseEvent& event)
{
    wxAuiPaneInfo* pane = OwnerPane();
    CFrameDockArt* art = Art();
    int tab = -1;
    if (!pane || !art || !m_owner->onPaneMenu ||
        art->HitCaptionPart(GetCaptionRect(), GetAuiManager().GetPane(m_name), event.GetPosition(), &tab) ==
            CFrameDockArt::CaptionPart::None) {
        event.Skip();
        return;
    }
    m_owner->onPaneMenu(*pane, tab, ClientToScreen(event.GetPosition()));
}

void CFloatingPaneFrame::OnMoveFrame(wxMoveEvent& event)
{
    event.Skip();
    // Neither the window manager nor the toolkit tells who moved a window: the frame
    // moving with the button held and the pointer on it is the user dragging it, as
    // the docking manager itself tells a drag.
    const wxMouseState mouse = wxGetMouseState();
    if (mouse.LeftIsDown() && GetScreenRect().Contains(mouse.GetPosition()) && m_owner->onFloatingPaneDragged)
        m_owner->onFloatingPaneDragged(m_name);
}

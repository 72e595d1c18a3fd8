/*
 * Shows context menus for a list, a list box and a tree from one builder function shared by the
 * whole program. A request passes through the control's GetContextMenuId, which picks an id from
 * the selection or focus, then LoadContextMenu, which has the menu built, and TrackMenu, which
 * pops it up over the parent. The list box asks at once, the list control after its pending click
 * events, and the tree after moving the selection. Until a builder is installed, requests end
 * without a menu.
 */
#include "base/gui/ContextMenuControls.h"

#include <wx/menu.h>

namespace {

ContextMenuProvider& Provider()
{
    // Constructed on first use, so it can be set even during static initialisation; it starts
    // empty, which LoadContextMenu tests for.
    static ContextMenuProvider provider;
    return provider;
}

} // namespace

void SetContextMenuProvider(ContextMenuProvider provider)
{
    Provider() = std::move(provider);
}

std::unique_ptr<wxMenu> LoadContextMenu(int menuId)
{
    // The sign is tested before the cast, which would turn -1 into a huge unsigned id.
    if (menuId < 0 || !Provider())
        return nullptr;
    return Provider()(static_cast<unsigned>(menuId));
}

int ChooseContextMenuId(int firstMenuId, int secondMenuId, bool firstState)
{
    // Ids (-1, 20) give -1 in both states; (10, -1) gives 10 in the first state and no menu in the
    // second.
    if (firstMenuId == -1)
        return -1;
    return firstState ? firstMenuId : secondMenuId;
}

void BindListContextMenu(wxListCtrl& list, std::function<void(long row, const wxPoint& screen)> show)
{
    struct Requests {
        bool queued = false;
        wxPoint point;
    };
    // Shared, because the handler and the queued call must see the same flag and point.
    auto requests = std::make_shared<Requests>();
    wxListCtrl* owner = &list;
    list.Bind(wxEVT_CONTEXT_MENU, [owner, requests, show = std::move(show)](wxContextMenuEvent& event) {
        // Stored before the queued test, so the last request of a click supplies the point.
        requests->point = event.GetPosition();
        if (requests->queued)
            return;
        requests->queued = true;
        owner->CallAfter([owner, requests, show] {
            // Cleared before show, which may run a menu's own event loop; a request arriving then
            // must queue a new call.
            requests->queued = false;
            // A keyboard request carries no position; GetNextItem gives -1 when no row is
            // selected.
            if (requests->point == wxDefaultPosition) {
                show(owner->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), owner->ClientToScreen(wxPoint(0, 0)));
                return;
            }
            // The list's own hit test counts from below the column header, the row
            // rectangles from the list's corner.
            const wxPoint client = owner->ScreenToClient(requests->point);
            long hit = -1;
            wxRect rect;
            for (long row = 0; row < owner->GetItemCount() && hit < 0; ++row)
                if (owner->GetItemRect(row, rect) && rect.Contains(client))
                    hit = row;
            show(hit, requests->point);
        });
    });
}

void CContextMenuHost::ShowContextMenu(wxWindow* owner, int menuId, const wxPoint& screenPoint)
{
    if (!owner)
        return;
    std::unique_ptr<wxMenu> menu = LoadContextMenu(menuId);
    // The menu is owned here and destroyed after TrackMenu returns, so TrackMenu must not keep it.
    if (menu)
        TrackMenu(owner, *menu, screenPoint);
}

void CContextMenuHost::TrackMenu(wxWindow* owner, wxMenu& menu, const wxPoint& screenPoint)
{
    // PopupMenu wants client coordinates; wxDefaultPosition is a marker and must pass unconverted.
    owner->PopupMenu(&menu, screenPoint == wxDefaultPosition ? wxDefaultPosition : owner->ScreenToClient(screenPoint));
}

// ---------------------------------------------------------------- list control

CContextMenuListCtrl::CContextMenuListCtrl(wxWindow* parent, wxWindowID id, int menuNoSelection, int menuSelection,
                                           const wxPoint& pos, const wxSize& size, long style)
    : wxListCtrl(parent, id, pos, size, style), CContextMenuHost(menuNoSelection, menuSelection)
{
    // The id is chosen when the deferred call runs, so it reflects the selection the click has
    // left.
    BindListContextMenu(*this, [this](long, const wxPoint& screen) {
        ShowContextMenu(GetParent(), GetContextMenuId(), screen);
    });
}

int CContextMenuListCtrl::GetContextMenuId() const
{
    return ChooseContextMenuId(m_firstMenuId, m_secondMenuId, GetSelectedItemCount() == 0);
}

// ---------------------------------------------------------------- list box

CContextMenuListBox::CContextMenuListBox(wxWindow* parent, wxWindowID id, int menuNoSelection, int menuSelection,
                                         const wxPoint& pos, const wxSize& size, long style)
    : wxListBox(parent, id, pos, size, 0, nullptr, style), CContextMenuHost(menuNoSelection, menuSelection)
{
    Bind(wxEVT_CONTEXT_MENU, &CContextMenuListBox::OnContextMenu, this);
    for (const wxEventTypeTag<wxScrollWinEvent>& type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM,
                                                          wxEVT_SCROLLWIN_LINEUP,
                                                          wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP,
                                                          wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK,
                                                          wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, &CContextMenuListBox::OnScroll, this);
}

int CContextMenuListBox::GetContextMenuId() const
{
    bool selected;
    // GetSelection is not valid for multiple-selection list boxes, so those count their selections
    // instead.
    if (HasMultipleSelection()) {
        wxArrayInt selections;
        selected = GetSelections(selections) > 0;
    } else {
        selected = GetSelection() != wxNOT_FOUND;
    }
    return ChooseContextMenuId(m_firstMenuId, m_secondMenuId, !selected);
}

void CContextMenuListBox::OnContextMenu(wxContextMenuEvent& event)
{
    ShowContextMenu(GetParent(), GetContextMenuId(), event.GetPosition());
}

void CContextMenuListBox::OnScroll(wxScrollWinEvent& event)
{
    SetFocus();
    // Skipping lets the normal scrolling go on.
    event.Skip();
}

// ---------------------------------------------------------------- tree control

CContextMenuTreeCtrl::CContextMenuTreeCtrl(wxWindow* parent, wxWindowID id, int menuWithCaret, int menuWithoutCaret,
                                           const wxPoint& pos, const wxSize& size, long style)
    : wxTreeCtrl(parent, id, pos, size, style), CContextMenuHost(menuWithCaret, menuWithoutCaret)
{
    Bind(wxEVT_CONTEXT_MENU, &CContextMenuTreeCtrl::OnContextMenu, this);
    Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, &CContextMenuTreeCtrl::OnRightClick, this);
}

int CContextMenuTreeCtrl::GetContextMenuId() const
{
    return ChooseContextMenuId(m_firstMenuId, m_secondMenuId, GetFocusedItem().IsOk());
}

void CContextMenuTreeCtrl::OnContextMenu(wxContextMenuEvent& event)
{
    ShowContextMenu(GetParent(), GetContextMenuId(), event.GetPosition());
}

void CContextMenuTreeCtrl::OnRightClick(wxTreeEvent& event)
{
    // The item under the pointer becomes the current one, as a left click would make it.
    wxTreeItemId item = event.GetItem();
    // Without an item in the event, the one under the mouse is looked up; if there is none, focus
    // and selection stay as they are.
    if (!item.IsOk()) {
        int flags = 0;
        item = HitTest(ScreenToClient(wxGetMousePosition()), flags);
    }
    if (item.IsOk()) {
        SetFocusedItem(item);
        SelectItem(item);
    }
    // Queued, so OnContextMenu runs after this handler, with the new focused item; QueueEvent
    // takes ownership of the event.
    auto* menu = new wxContextMenuEvent(wxEVT_CONTEXT_MENU, GetId(), wxGetMousePosition());
    menu->SetEventObject(this);
    GetEventHandler()->QueueEvent(menu);
}

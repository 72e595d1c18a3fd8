/*
 * Lets a list too short to show a row still react to the keyboard. An application-wide event
 * filter sees character events before their window does, and when that window is the row area of a
 * shown wxListCtrl, it asks HandleShortListKey. The answer decides whether the event ends there or
 * goes on as usual.
 */
#include "app/gui/ShortListKeys.h"

#include <wx/app.h>
#include <wx/listctrl.h>

#include <algorithm>
#include <memory>

namespace {

class CShortListKeys : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() != wxEVT_CHAR)
            return Event_Skip;
        // The rows are a window of their own inside the list; the list gets the key
        // from it first, which is left alone.
        auto* rows = dynamic_cast<wxWindow*>(event.GetEventObject());
        auto* list = rows ? dynamic_cast<wxListCtrl*>(rows->GetParent()) : nullptr;
        if (!list || !list->IsShown())
            return Event_Skip;
        return HandleShortListKey(*list, static_cast<wxKeyEvent&>(event)) ? Event_Processed : Event_Skip;
    }
};

std::unique_ptr<CShortListKeys> g_filter;

// A list that allows several selections keeps the old ones when code selects a row, so they are
// cleared first; a single-selection list drops its old row itself.
void SelectOnly(wxListCtrl& list, long row)
{
    if (!list.HasFlag(wxLC_SINGLE_SEL))
        for (long selected = list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); selected != -1;
             selected = list.GetNextItem(selected, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            if (selected != row)
                list.SetItemState(selected, 0, wxLIST_STATE_SELECTED);
    list.SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                      wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

} // namespace

void InstallShortListKeys()
{
    if (g_filter)
        return;
    g_filter = std::make_unique<CShortListKeys>();
    wxEvtHandler::AddFilter(g_filter.get());
}

void RemoveShortListKeys()
{
    if (!g_filter)
        return;
    // wxWidgets holds only the raw pointer, so the filter must leave its chain before the object
    // is destroyed.
    wxEvtHandler::RemoveFilter(g_filter.get());
    g_filter.reset();
}

bool HandleShortListKey(wxListCtrl& list, const wxKeyEvent& key)
{
    // Tab goes on to the next control as in any list.
    if (list.GetCountPerPage() > 0 || key.GetKeyCode() == WXK_TAB)
        return false;
    const long count = list.GetItemCount();
    const long current = list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    if (count == 0 || current < 0)
        return true;   // nothing to move: the key is spent
    long target = current;
    switch (key.GetKeyCode()) {
    case WXK_UP:
    case WXK_LEFT: target = current - 1; break;
    case WXK_DOWN:
    case WXK_RIGHT: target = current + 1; break;
    case WXK_PAGEUP: target = current - 1; break;
    case WXK_PAGEDOWN: target = current + 1; break;
    case WXK_HOME: target = 0; break;
    case WXK_END: target = count - 1; break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: {
        wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, list.GetId());
        activated.SetEventObject(&list);
        activated.m_itemIndex = current;
        activated.m_item.SetId(current);
        list.GetEventHandler()->ProcessEvent(activated);
        return true;
    }
    default: return true;
    }
    // A step past either end stays on the end row: Up on row 0 gives -1, which becomes 0, and Down
    // on row 4 of 5 gives 5, which becomes 4.
    target = std::clamp(target, 0L, count - 1);
    if (target != current)
        SelectOnly(list, target);
    return true;
}

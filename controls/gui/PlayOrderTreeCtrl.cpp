#include "controls/gui/PlayOrderTreeCtrl.h"

#include "model/TextItem.h"

#include <wx/utils.h>

wxDEFINE_EVENT(EVT_PLAYORDER_MOVE, wxCommandEvent);

namespace {

class CPositionData : public wxTreeItemData {
public:
    explicit CPositionData(int position) : Position(position) {}
    int Position;
};

} // namespace

CPlayOrderTreeCtrl::CPlayOrderTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxTreeCtrl(parent, id, pos, size, wxTR_HIDE_ROOT | wxTR_NO_LINES | wxTR_SINGLE | wxTR_FULL_ROW_HIGHLIGHT)
{
    m_root = AddRoot(wxString());
    Bind(wxEVT_TREE_BEGIN_DRAG, &CPlayOrderTreeCtrl::OnBeginDrag, this);
    Bind(wxEVT_TREE_END_DRAG, &CPlayOrderTreeCtrl::OnEndDrag, this);
}

void CPlayOrderTreeCtrl::LoadItem(CTextItem* item)
{
    m_item = item;
    DeleteChildren(m_root);
    if (!item)
        return;
    wxTreeItemId current;
    const int count = item->Slides.GetSize();
    for (int i = 0; i < count; ++i) {
        const wxTreeItemId row = AppendItem(m_root, item->Slides[i].GetLabel(true), -1, -1,
                                            new CPositionData(i));
        if (i == item->GetCurrentPage(false))
            current = row;
    }
    if (current.IsOk())
        SelectItem(current);
}

void CPlayOrderTreeCtrl::ClearNodes()
{
    m_item = nullptr;
    DeleteChildren(m_root);
}

wxTreeItemId CPlayOrderTreeCtrl::AppendNode(const wxTreeItemId& parent, const wxString& label, int position)
{
    return AppendItem(parent.IsOk() ? parent : m_root, label, -1, -1, new CPositionData(position));
}

void CPlayOrderTreeCtrl::SetRemoveTarget(CContentListBox* list)
{
    m_removeTarget = list;
    if (list)
        list->SetTree(this);
}

int CPlayOrderTreeCtrl::GetItemPositionOf(const wxTreeItemId& item) const
{
    if (!item.IsOk() || item == m_root)
        return -1;
    auto* data = dynamic_cast<CPositionData*>(GetItemData(item));
    return data ? data->Position : -1;
}

int CPlayOrderTreeCtrl::GetSelectedPosition() const
{
    return GetItemPositionOf(GetSelection());
}

wxTreeItemId CPlayOrderTreeCtrl::HitTestItem(const wxPoint& client) const
{
    int flags = 0;
    return const_cast<CPlayOrderTreeCtrl*>(this)->HitTest(client, flags);
}

wxTreeItemId CPlayOrderTreeCtrl::GetFirstRoot() const
{
    wxTreeItemIdValue cookie;
    return GetFirstChild(m_root, cookie);
}

wxTreeItemId CPlayOrderTreeCtrl::GetLastVisibleItem() const
{
    return GetLastChild(m_root);
}

bool CPlayOrderTreeCtrl::RefusesDrop(const wxTreeItemId&, int)
{
    return m_item == nullptr;
}

void CPlayOrderTreeCtrl::SetInsertMarkAfter(const wxTreeItemId& item)
{
    // The drop goes after the marked item: its position plus one, the top for none.
    SetDropPosition(item.IsOk() ? GetItemPositionOf(item) + 1 : 0);
    if (item.IsOk())
        SetItemDropHighlight(item, true);
}

void CPlayOrderTreeCtrl::RemoveInsertMark()
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId row = GetFirstChild(m_root, cookie); row.IsOk(); row = GetNextChild(m_root, cookie))
        SetItemDropHighlight(row, false);
}

void CPlayOrderTreeCtrl::OnBeginDrag(wxTreeEvent& event)
{
    m_dragSource = GetItemPositionOf(event.GetItem());
    if (m_dragSource >= 0 && m_dragFilter && !m_dragFilter(m_dragSource))
        m_dragSource = -1;
    if (m_dragSource >= 0)
        event.Allow();
}

void CPlayOrderTreeCtrl::OnEndDrag(wxTreeEvent& event)
{
    const int source = m_dragSource;
    m_dragSource = -1;
    const int target = GetItemPositionOf(event.GetItem());
    wxString kind = wxGetKeyState(WXK_CONTROL) ? "copy" : "move";
    if (m_dropOutside && source >= 0 && !event.GetItem().IsOk()) {
        kind = GetClientRect().Contains(event.GetPoint()) ? "end" : "remove";
    } else if (source < 0 || target < 0 || source == target || !GetParent()) {
        return;
    }
    if (!GetParent())
        return;
    wxCommandEvent moved(EVT_PLAYORDER_MOVE, GetId());
    moved.SetEventObject(this);
    moved.SetInt(source);
    moved.SetExtraLong(target);
    moved.SetId(GetId());
    moved.SetString(kind);
    GetParent()->GetEventHandler()->ProcessEvent(moved);
}

#include "controls/gui/DragDropControls.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/ModalQuestions.h"
#include "model/Item.h"
#include "model/gui/ItemClipboardGui.h"

#include <wx/dnd.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>

// ---------------------------------------------------------------- combo

CComboDropTarget::CComboDropTarget(CDragDropComboBox* combo) : CDragDropForwarder(nullptr), m_combo(combo)
{
}

CDragDropOwner* CComboDropTarget::Owner() const
{
    return dynamic_cast<CDragDropOwner*>(m_combo->GetParent());
}

bool CComboDropTarget::Refuses(wxWindow* underCursor) const
{
    if (m_combo->IsInternalDrag()) {
        for (wxWindow* w = underCursor; w; w = w->GetParent())
            if (w == m_combo)
                return true;
    }
    return underCursor && underCursor == m_combo->GetParent();
}

wxDragResult CComboDropTarget::OnEnter(wxCoord x, wxCoord y, wxDragResult)
{
    m_combo->SetDragOver(true);
    FetchDragData(x, y);
    CDragDropOwner* owner = Owner();
    if (!owner || Refuses(wxFindWindowAtPoint(wxGetMousePosition())))
        return wxDragNone;
    return owner->OnDragEnter(GetDataObject(), CurrentDragKeyState(), wxPoint(x, y));
}

wxDragResult CComboDropTarget::OnDragOver(wxCoord x, wxCoord y, wxDragResult)
{
    FetchDragData(x, y);
    CDragDropOwner* owner = Owner();
    if (!owner || Refuses(wxFindWindowAtPoint(wxGetMousePosition())))
        return wxDragNone;
    return owner->OnDragOver(GetDataObject(), CurrentDragKeyState(), wxPoint(x, y));
}

wxDragResult CComboDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult def)
{
    DragDropped();
    CDragDropOwner* owner = Owner();
    if (!owner || !GetData())
        return wxDragNone;
    // The extended drop gets the point in the parent's coordinates.
    const wxPoint parentPoint = m_combo->GetParent()->ScreenToClient(m_combo->ClientToScreen(wxPoint(x, y)));
    const wxDragResult result = owner->OnDropEx(GetDataObject(), def, def, parentPoint);
    if (result != DROPEX_USE_DROP)
        return result;
    return owner->OnDrop(GetDataObject(), def, wxPoint(x, y)) ? def : wxDragNone;
}

void CComboDropTarget::OnLeave()
{
    m_combo->SetDragOver(false);
    if (CDragDropOwner* owner = Owner())
        owner->OnDragLeave();
}

CDragDropComboBox::CDragDropComboBox(wxWindow* parent, wxWindowID id, unsigned flags, int contextMenuId,
                                     const wxPoint& pos, const wxSize& size, long style)
    : CTooltipComboBox(parent, id, flags, contextMenuId, false, pos, size, style)
{
    SetDropTarget(new CComboDropTarget(this));
    Bind(wxEVT_LEFT_DOWN, &CDragDropComboBox::OnButtonDown, this);
    Bind(wxEVT_RIGHT_DOWN, &CDragDropComboBox::OnButtonDown, this);
}

int CDragDropComboBox::SelectPath(const wxString& path, bool isText)
{
    const wxString text = isText ? path : GetFileNameFromPath(path);
    const int index = SelectOrAddString(text, (GetFlags() & TOOLTIPCOMBO_NONE) != 0);
    const ItemInfo* info = Info(index);
    if (index >= 0 && !(info && info->hasTip))
        SetItemTooltip(index, path);
    UpdateTip();
    return index;
}

wxString CDragDropComboBox::GetSelectedPath() const
{
    const int selection = GetSelection();
    if (selection < 0)
        return wxString();
    const ItemInfo* info = Info(selection);
    return info && info->hasTip ? info->tip : wxString();
}

void CDragDropComboBox::OnButtonDown(wxMouseEvent& event)
{
    // Only on the combo itself (not its edit field), left of the drop-down button, and
    // only for combos that show cue images.
    auto* source = dynamic_cast<ICueDragSource*>(GetParent());
    if (!source || !GetImageList() || event.GetX() >= GetClientSize().x - 20) {
        event.Skip();
        return;
    }
    CItem* cue = source->GetCueToDrag(this);
    if (!cue) {
        event.Skip();
        return;
    }
    CMainItemArray items;
    items.Add(cue);
    wxDataObject* data = CreateScriptDataObject(items);
    items.RemoveAll();   // the parent keeps its cue
    // The drag starts while the press is handled and the press goes no further: the
    // toolkit begins a drag only from the press it is delivering (a drag begun later,
    // after the handler returned, ends at once without moving anything).
    BeginDrag(data);
}

void CDragDropComboBox::BeginDrag(wxDataObject* data)
{
    std::unique_ptr<wxDataObject> owned(data);
    wxDropSource source(*owned, this);
    m_internalDrag = true;
    RunDragLoop(source, wxDrag_CopyOnly);
    m_internalDrag = false;
    // A drag of our own refused over this combo ends without the toolkit telling the
    // combo that it left, which would leave it marked as under a drag.
    m_dragOver = false;
}

// ---------------------------------------------------------------- button

CXTButtonDropTarget::CXTButtonDropTarget(CXTDragDropButton* button) : CDragDropForwarder(nullptr), m_button(button)
{
}

CDragDropOwner* CXTButtonDropTarget::Owner() const
{
    // Looked up again each time; only base dialogs and forms take the drag.
    return AsDragDropOwner(m_button->GetParent());
}

wxDragResult CXTButtonDropTarget::OnEnter(wxCoord x, wxCoord y, wxDragResult)
{
    CDragDropOwner* owner = Owner();
    if (!owner)
        return wxDragNone;
    m_button->SetDragOver(true);
    FetchDragData(x, y);
    // Clicked once on entry, so the page the button stands for comes forward.
    wxCommandEvent click(wxEVT_BUTTON, m_button->GetId());
    click.SetEventObject(m_button);
    m_button->ProcessWindowEvent(click);
    return owner->OnDragEnter(GetDataObject(), CurrentDragKeyState(), wxPoint(x, y));
}

wxDragResult CXTButtonDropTarget::OnDragOver(wxCoord x, wxCoord y, wxDragResult)
{
    FetchDragData(x, y);
    CDragDropOwner* owner = Owner();
    return owner ? owner->OnDragOver(GetDataObject(), CurrentDragKeyState(), wxPoint(x, y)) : wxDragNone;
}

wxDragResult CXTButtonDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult def)
{
    DragDropped();
    CDragDropOwner* owner = Owner();
    if (!owner || !GetData())
        return wxDragNone;
    const wxPoint parentPoint = m_button->GetParent()->ScreenToClient(m_button->ClientToScreen(wxPoint(x, y)));
    const wxDragResult result = owner->OnDropEx(GetDataObject(), def, def, parentPoint);
    if (result != DROPEX_USE_DROP)
        return result;
    return owner->OnDrop(GetDataObject(), def, wxPoint(x, y)) ? def : wxDragNone;
}

void CXTButtonDropTarget::OnLeave()
{
    m_button->SetDragOver(false);
    if (CDragDropOwner* owner = Owner())
        owner->OnDragLeave();
}

CXTDragDropButton::CXTDragDropButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                     const wxSize& size, long style)
    : wxButton(parent, id, label, pos, size, style)
{
    SetDropTarget(new CXTButtonDropTarget(this));
}

bool IsDragDistanceReached(wxWindow* window, const wxPoint& start, const wxPoint& now)
{
    const int dx = std::max(2, wxSystemSettings::GetMetric(wxSYS_DRAG_X, window));
    const int dy = std::max(2, wxSystemSettings::GetMetric(wxSYS_DRAG_Y, window));
    return std::abs(now.x - start.x) > dx || std::abs(now.y - start.y) > dy;
}

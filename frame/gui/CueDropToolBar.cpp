/*
 * Lets the cues held by a tool bar's buttons be replaced by drops and dragged off as copies. A
 * mouse press only arms a drag; the motion after it starts the drag, which blocks until the drop
 * and then puts the bar's mouse state right. Incoming drags are judged on every move by turning
 * the point into a slot and testing the data, and judged again at the drop, since data may arrive
 * late. Slots are found by counting the controls before a button. The bar keeps no cues: it reads
 * and replaces them through its two callbacks, and does nothing when they are unset.
 */
#include "frame/gui/CueDropToolBar.h"

#include "controls/gui/ModalQuestions.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/PaneCue.h"
#include "frame/gui/PanicButtonPane.h"
#include "base/CommandIds.h"
#include "controls/gui/DragDropControls.h"
#include "model/ItemClipboard.h"
#include "model/ItemFactory.h"
#include "model/gui/ItemClipboardGui.h"
#include "platform/Archive.h"

#include <wx/dnd.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/settings.h>

// With the first slot button at 3 and three slots, button 4 is slot 1, while buttons 2 and 6 give
// -1.
int CueBarSlot(int barKind, int buttonIndex)
{
    if (barKind != kCueBarPanicButtons)
        return -1;
    const int slot = buttonIndex - kCueBarFirstSlotButton;
    return slot >= 0 && slot < kCueBarSlotCount ? slot : -1;
}

wxDragResult CueBarDropEffect(int slot, int dragSourceSlot, const CMainItemArray* cues,
                              const std::vector<wxString>* files)
{
    if (slot < 0 || slot == dragSourceSlot)
        return wxDragNone;
    return PanicSlotDropEffect(cues, files);
}

wxDragResult PanicSlotDropEffect(const CMainItemArray* cues, const std::vector<wxString>* files)
{
    // A cue list decides alone: files are looked at only when it is null, and an empty list is
    // refused.
    if (cues) {
        if (cues->GetSize() != 1)
            return wxDragNone;
        const CItem* cue = cues->GetAt(0);
        return cue && cue->IsMediaItem() ? wxDragCopy : wxDragNone;
    }
    if (files)
        return CanAcceptDroppedFiles(*files, 1) ? wxDragCopy : wxDragNone;
    return wxDragNone;
}

CCVBar::CCVBar(wxWindow* parent, wxWindowID id, int barKind, long style)
    : wxAuiToolBar(parent, id, wxDefaultPosition, wxDefaultSize, style), m_barKind(barKind)
{
    RestoreCueDropTarget();
    Bind(wxEVT_LEFT_DOWN, &CCVBar::OnMouseDown, this);
    Bind(wxEVT_RIGHT_DOWN, &CCVBar::OnMouseDown, this);
    Bind(wxEVT_MOTION, &CCVBar::OnMouseMove, this);
}

void CCVBar::RestoreCueDropTarget()
{
    // The window owns its drop target and deletes the one it had, so each call makes a new
    // forwarder.
    SetDropTarget(new CDragDropForwarder(this));
}

bool CCVBar::MoveTool(int from, int to)
{
    const int count = static_cast<int>(m_items.GetCount());
    if (from < 0 || from >= count || to < 0 || to >= count)
        return false;
    if (from != to) {
        // Held by value, because RemoveAt destroys the array's own item. Moving 0 to 2 in A B C D
        // gives B C A D.
        const wxAuiToolBarItem item = m_items[static_cast<size_t>(from)];
        m_items.RemoveAt(static_cast<size_t>(from));
        m_items.Insert(item, static_cast<size_t>(to));
    }
    return true;
}

// Only the coordinate along the bar counts, and hidden tools are passed over. For tool 2 at x 40
// with width 20, x 45 gives 2 and x 55 gives 3. The result counts every tool in its present place
// and can equal the tool count, unlike the `to` of MoveTool.
int CCVBar::InsertIndexAt(const wxPoint& point) const
{
    const bool vertical = HasFlag(wxAUI_TB_VERTICAL);
    const int count = static_cast<int>(m_items.GetCount());
    for (int i = 0; i < count; ++i) {
        const wxAuiToolBarItem& item = m_items[static_cast<size_t>(i)];
        if (!item.GetSizerItem() || !item.GetSizerItem()->IsShown())
            continue;
        const wxRect rect = item.GetSizerItem()->GetRect();
        const int at = vertical ? point.y : point.x;
        const int start = vertical ? rect.y : rect.x;
        const int length = vertical ? rect.height : rect.width;
        if (at < start + length / 2)
            return i;
        if (at < start + length)
            return i + 1;
    }
    return count;
}

int CCVBar::SlotOfTool(int toolIndex) const
{
    const wxAuiToolBarItem* tool = FindToolByIndex(toolIndex);
    if (!tool || tool->GetKind() == wxITEM_SEPARATOR)
        return -1;
    // Three play buttons, a separator and then a button at tool index 4: three controls stand
    // before it, so it is control 3 and slot 0.
    int control = 0;
    for (int i = 0; i < toolIndex; ++i) {
        const wxAuiToolBarItem* item = FindToolByIndex(i);
        if (item && item->GetKind() != wxITEM_SEPARATOR)
            ++control;
    }
    return CueBarSlot(m_barKind, control);
}

int CCVBar::SlotAt(const wxPoint& point) const
{
    auto* self = const_cast<CCVBar*>(this);
    if (wxAuiToolBarItem* item = self->FindToolByPosition(point.x, point.y))
        return SlotOfTool(self->GetToolPos(item->GetId()));
    // A point in the narrow gap before a button belongs to that button.
    const bool vertical = HasFlag(wxAUI_TB_VERTICAL);
    const int gap = FromDIP(4);
    // The first tool has no gap of its own. At 100% scaling a button at x 100 also answers for x
    // 96 to 99.
    for (int i = 1; i < static_cast<int>(self->GetToolCount()); ++i) {
        wxAuiToolBarItem* item = self->FindToolByIndex(i);
        if (!item || !item->GetSizerItem() || item->GetKind() == wxITEM_SEPARATOR)
            continue;
        const wxRect rect = item->GetSizerItem()->GetRect();
        const wxRect before = vertical ? wxRect(rect.x, rect.y - gap, rect.width, gap)
                                       : wxRect(rect.x - gap, rect.y, gap, rect.height);
        if (before.Contains(point))
            return SlotOfTool(i);
    }
    return -1;
}

void CCVBar::OnMouseDown(wxMouseEvent& event)
{
    event.Skip();   // the button's own handling goes on until a drag begins
    // A plain left press stays an ordinary click; only Ctrl + left or the right button can arm a
    // drag.
    if (event.LeftDown() && !event.ControlDown())
        return;
    if (SlotAt(event.GetPosition()) < 0)
        return;
    m_dragStart = event.GetPosition();
    m_dragButton = event.RightDown() ? wxMOUSE_BTN_RIGHT : wxMOUSE_BTN_LEFT;
}

void CCVBar::OnMouseMove(wxMouseEvent& event)
{
    event.Skip();
    if (m_dragButton == wxMOUSE_BTN_NONE)
        return;
    // No release handler is bound, so a click that ended without a drag is noticed here, at the
    // next motion, and disarmed.
    if (!event.ButtonIsDown(static_cast<wxMouseButton>(m_dragButton))) {
        m_dragButton = wxMOUSE_BTN_NONE;
        return;
    }
    if (!IsDragDistanceReached(this, m_dragStart, event.GetPosition()))
        return;
    // Disarmed before the drag runs, so that a later motion cannot start a second one. The press
    // point is used, not the present one: the pointer may already be over the next button.
    const wxPoint start = m_dragStart;
    m_dragButton = wxMOUSE_BTN_NONE;
    if (!BeginCueDrag(start))
        return;
    // This old motion would light the button again.
    event.Skip(false);
    EndToolDrag();
}

void CCVBar::EndToolDrag()
{
    // The drag had the mouse: the bar saw neither the release nor the pointer leaving, so
    // no button may stay pressed or lit where the pointer no longer is.
    if (HasCapture())
        ReleaseMouse();
    SetPressedItem(nullptr);
    const wxPoint at = ScreenToClient(wxGetMousePosition());
    // Off the bar no tool is found, and the null clears the highlight.
    SetHoverItem(FindToolByPosition(at.x, at.y));
}

// True means that a drag took place, not that anything accepted the drop.
bool CCVBar::BeginCueDrag(const wxPoint& point)
{
    const int slot = SlotAt(point);
    CMainItem* cue = slot >= 0 && slotCue ? slotCue(slot) : nullptr;
    if (!cue)
        return false;
    CMainItemArray cues;
    cues.Add(cue);
    // Read before the loop, since the button is up once the drag is over.
    const bool right = wxGetMouseState().RightIsDown();
    // The address of the local list is handed out here, so EndOwnDrag must come before the list is
    // emptied and goes out of scope.
    CPaneCue::BeginOwnDrag(&cues, right);
    std::unique_ptr<wxCustomDataObject> data(CreateScriptDataObject(cues));
    // Set only while the loop runs: this bar's own OnDragOver is called from within it and refuses
    // the slot the cue came from.
    m_dragSourceSlot = slot;
    wxDropSource source(*data, this);
    RunDragLoop(source, wxDrag_CopyOnly);
    m_dragSourceSlot = -1;
    CPaneCue::EndOwnDrag();
    cues.RemoveAll();   // the slot's cue stays the slot's
    return true;
}

wxDragResult CCVBar::OnDragEnter(wxDataObject* data, int keyState, const wxPoint& point)
{
    // Kept for OnDropEx, which gets no key state and is called when the button is already up.
    m_keyStateAtEnter = keyState;
    return OnDragOver(data, keyState, point);
}

// The source is settled in a fixed order: this program's own cues, data not yet received, files,
// and lastly cues read from the data.
wxDragResult CCVBar::OnDragOver(wxDataObject* data, int, const wxPoint& point)
{
    m_dropSlot = SlotAt(point);
    if (m_dropSlot < 0)
        return wxDragNone;
    // A drag of this program is judged by its cues.
    if (const CMainItemArray* own = CPaneCue::GetOwnDragCues())
        return CueBarDropEffect(m_dropSlot, m_dragSourceSlot, own, nullptr);
    // Another program's data, asked for as the drag entered, may not have arrived yet: it
    // is let through until it does (and judged again at the drop).
    auto* composite = dynamic_cast<wxDataObjectComposite*>(data);
    if (composite && composite->GetReceivedFormat().GetType() == wxDF_INVALID)
        return m_dropSlot == m_dragSourceSlot ? wxDragNone : wxDragCopy;
    if (composite && composite->GetReceivedFormat() == wxDataFormat(wxDF_FILENAME)) {
        auto* files = dynamic_cast<wxFileDataObject*>(composite->GetObject(wxDataFormat(wxDF_FILENAME)));
        if (files) {
            std::vector<wxString> paths(files->GetFilenames().begin(), files->GetFilenames().end());
            return CueBarDropEffect(m_dropSlot, m_dragSourceSlot, nullptr, &paths);
        }
    }
    return CueBarDropEffect(m_dropSlot, m_dragSourceSlot, &DraggedCuesOf(data), nullptr);
}

wxDragResult CCVBar::OnDropEx(wxDataObject* data, wxDragResult dropDefault, wxDragResult, const wxPoint& point)
{
    // The own drag knows its button; for another program's drag the key state at entry tells it.
    // Left-button drops go on without a menu.
    if (!CPaneCue::IsOwnRightButtonDrag() && !(m_keyStateAtEnter & MK_RBUTTON))
        return DROPEX_USE_DROP;
    // Judged before the menu opens, so that no choice is offered where the drop would be refused.
    if (OnDragOver(data, m_keyStateAtEnter, point) == wxDragNone)
        return wxDragNone;
    if (CPaneCue::AskDropMenu(this, point) != kDropMenuCopy)
        return wxDragNone;
    return OnDrop(data, dropDefault, point) ? wxDragCopy : wxDragNone;
}

bool CCVBar::OnDrop(wxDataObject* data, wxDragResult, const wxPoint& point)
{
    if (wxWindow* top = wxGetTopLevelParent(this))
        top->Raise();
    const int slot = SlotAt(point);
    DroppedCues dropped;
    ReadDroppedCues(data, dropped.cues);
    // When the data yields no cues, an own drag still has its list. Its entries belong to their
    // source, so clones are added, and release() hands each one to the dropped list.
    if (dropped.cues.IsEmpty()) {
        if (const CMainItemArray* own = CPaneCue::GetOwnDragCues())
            for (CItem* entry : *own)
                if (auto* cue = dynamic_cast<CMainItem*>(entry))
                    if (auto copy = CloneItem(*cue))
                        dropped.cues.Add(copy.release());
    }
    return DropOnSlot(slot, dropped.cues);
}

bool CCVBar::DropOnSlot(int slot, CMainItemArray& cues)
{
    // Data that arrived only with the drop is judged here.
    if (!replaceSlotCue || CueBarDropEffect(slot, m_dragSourceSlot, &cues, nullptr) == wxDragNone)
        return false;
    // The test above let through exactly one entry, so index 0 exists.
    auto* first = dynamic_cast<CMainItem*>(cues.GetAt(0));
    if (!first)
        return false;
    std::unique_ptr<CMainItem> cue;
    // An element of the Elements deck stands for a new default cue of its kind.
    const CPanicPaneHooks& hooks = GetPanicPaneHooks();
    const bool fromElement = hooks.elementDragPending && hooks.elementDragPending();
    // A missing hook or a failed creation leaves `cue` null, and the slot then keeps the cue it
    // had.
    if (fromElement)
        cue = hooks.newCueForCommand ? hooks.newCueForCommand(ElementDropCommand(*first)) : nullptr;
    else
        cue = CloneItem(*first);
    if (!cue)
        return false;
    // A new text cue has no words yet: it opens for them at once, as the button's Edit does.
    const bool editNow = fromElement && cue->GetCueType() == CueTypeText;
    // The move empties `cue`, so its type had to be read before this. The edit command comes
    // after, when the owner already has the new cue.
    replaceSlotCue(slot, std::move(cue));
    // One command per slot, in slot order: slot 0 sends 33236 and slot 2 sends 32819.
    static constexpr int kSlotEditCommands[kCueBarSlotCount] = {33236, 32817, 32819};
    if (editNow && GetFrameHooks().editBuiltInCue)
        GetFrameHooks().editBuiltInCue(kSlotEditCommands[slot], 0);
    return true;
}

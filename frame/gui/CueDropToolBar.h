// A tool bar whose buttons hold cues: a cue dragged onto one of them replaces the cue it
// holds, and a cue can be dragged off a button (Ctrl + left button, or right button) to
// other drop targets as a copy. The panic-button bar is the one kind with such buttons.
#pragma once

#include "controls/gui/BaseDialog.h"
#include "model/Item.h"

#include <wx/aui/auibar.h>

#include <functional>
#include <memory>
#include <vector>

// Bar kinds: the panic-button bar's Logo, Black and Bars buttons follow its three play
// buttons.
constexpr int kCueBarPanicButtons = 1;
constexpr int kCueBarFirstSlotButton = 3;
constexpr int kCueBarSlotCount = 3;

// The slot of the button at `buttonIndex` of a bar of `barKind` (-1: none).
int CueBarSlot(int barKind, int buttonIndex);
// What a drag over `slot` may do: cues (this program's format) or files dropped by
// another program; exactly one media cue, or exactly one media file, is taken. A drag
// begun on this same slot is refused.
wxDragResult CueBarDropEffect(int slot, int dragSourceSlot, const CMainItemArray* cues,
                              const std::vector<wxString>* files);
// What a panic item's slot takes, wherever it is shown: exactly one media cue, or exactly
// one media file.
wxDragResult PanicSlotDropEffect(const CMainItemArray* cues, const std::vector<wxString>* files);

class CCVBar : public wxAuiToolBar, public CDragDropOwner {
public:
    CCVBar(wxWindow* parent, wxWindowID id, int barKind = 0, long style = wxAUI_TB_DEFAULT_STYLE);

    // The cue a slot holds, and the replacement of it by a dropped cue (the bar's owner
    // keeps the cues).
    std::function<CMainItem*(int slot)> slotCue;
    std::function<void(int slot, std::unique_ptr<CMainItem> cue)> replaceSlotCue;

    int GetBarKind() const { return m_barKind; }
    int SlotAt(const wxPoint& point) const;
    int GetDragSourceSlot() const { return m_dragSourceSlot; }
    // Drags the slot's cue off the bar as a copy; false when the point has no cue.
    bool BeginCueDrag(const wxPoint& point);
    // Puts a copy of the first dropped cue in the slot when the slot takes the drop (a
    // fresh cue of its kind while an element of the Elements deck is dragged).
    bool DropOnSlot(int slot, CMainItemArray& cues);

    wxDragResult OnDragEnter(wxDataObject* data, int keyState, const wxPoint& point) override;
    wxDragResult OnDragOver(wxDataObject* data, int keyState, const wxPoint& point) override;
    bool OnDrop(wxDataObject* data, wxDragResult effect, const wxPoint& point) override;
    wxDragResult OnDropEx(wxDataObject* data, wxDragResult dropDefault, wxDragResult dropList,
                          const wxPoint& point) override;
    // The bar takes cues again after another drop target stood in for it.
    void RestoreCueDropTarget();
    // After a drag that began on one of the bar's tools.
    void EndToolDrag();

    // Rearranging the bar (the customize sheet): the tool at `from` goes to `to`, counted
    // after it has left its place; the caller lays the bar out again.
    bool MoveTool(int from, int to);
    // Where a tool dropped at the point goes: before the tool under it when the point is
    // on that tool's first half, after it otherwise; past the last tool, the end.
    int InsertIndexAt(const wxPoint& point) const;

protected:
    // The slot of the tool at `toolIndex`: by its place among the bar's controls
    // (separators are not controls), as CueBarSlot counts them.
    virtual int SlotOfTool(int toolIndex) const;

private:
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);

    int m_barKind;
    int m_dragSourceSlot = -1;
    int m_dropSlot = -1;
    int m_keyStateAtEnter = 0;
    int m_dragButton = wxMOUSE_BTN_NONE;
    wxPoint m_dragStart;
};

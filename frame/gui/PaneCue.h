// The docked panes that carry one cue: the editable preview engine over a pane form. The
// pane's cue is a program-wide item the pane does not own. Its cue can be dragged out
// (copy only); cues and media files dropped on it replace the cue or give it their media
// as background (soundtrack for sound) after a question. Derived panes decide whether
// they take drops at the moment and whether "Copy cue to Script" is offered.
#pragma once

#include "controls/gui/BaseDialog.h"
#include "frame/gui/PaneBase.h"
#include "frame/gui/SelectEngine.h"

class CMainItemArray;
class CMediaItem;
class wxDataObject;
class wxMenu;

#include <memory>

constexpr int kPaneCopyCueToScript = 33076;
constexpr int kPaneEditCue = 33078;
// Command ids as the program numbers them; menus and event tables take MapCommandId.
// The drop menu's commands ("Copy Here", "Move Here", "Cancel").
constexpr int kDropMenuCopy = 33198;
constexpr int kDropMenuMove = 33199;
constexpr int kDropMenuCancel = 33200;

// Copy a cue into the pane (1089; the cue as the event's client data) and the pane's
// cue asked by a control inside the pane that starts a drag (1094).
wxDECLARE_EVENT(EVT_PANE_COPY_CUE, wxCommandEvent);

class CPaneCue : public CPaneBase, public CSelectEngineEx, public CDragDropOwner {
public:
    CPaneCue(unsigned formId, wxWindow* parent, wxWindowID id, CMainItem* item);
    ~CPaneCue() override;

    // Reloads the engine with the pane's cue.
    virtual void SetPaneItem();
    // Copies the content of `source` into the pane's cue through its binary record.
    virtual void CopyItemInto(const CMainItem* source);
    // True while the pane takes no drops.
    virtual bool RefusesDrop() = 0;
    // Whether Copy cue to Script is offered; the base does not offer it.
    virtual bool CanCopyCueToScript() { return false; }

    void OnInitialUpdate() override;
    // The main output took another shape: text laid out for the old one is cut again
    // (when the aspect changed) and the preview shows the cue at the new shape.
    void OnOutputShapeChanged(bool aspectChanged);
    // Tells every cue pane of the program.
    static void TellOutputShapeChanged(bool aspectChanged);
    // Replaces the engine's handling: 4 refreshes the preview, 2 or 1 reloads the pane.
    int OnItemChanged(uint32_t flags, CMainItem* item) override;

    // The pane's cue, committed from the in-place editor (what a drag inside the pane takes).
    CMainItem* GetCommittedItem();
    void CopyCueToScript();

    // Drag and drop (the forwarder of the pane's drop target calls these).
    wxDragResult OnDragEnter(wxDataObject* data, int keyState, const wxPoint& point) override;
    wxDragResult OnDragOver(wxDataObject* data, int keyState, const wxPoint& point) override;
    bool OnDrop(wxDataObject* data, wxDragResult effect, const wxPoint& point) override;
    wxDragResult OnDropEx(wxDataObject* data, wxDragResult dropDefault, wxDragResult dropList,
                          const wxPoint& point) override;
    // The answer for a list of dropped cues.
    wxDragResult DropEffectFor(const CMainItemArray& cues);
    // Drops the first of the cues: media cues offer their media, others replace the cue.
    bool DropCues(CMainItemArray& cues);
    // Asks whether the dropped cue's media becomes the pane cue's background (soundtrack
    // for a sound cue) and assigns it on OK.
    bool OfferMedia(const CMediaItem& dropped);
    // Starts the drag of the pane's cue (copy only).
    void DragPaneCue(bool rightButton);
    bool IsDragSource() const { return m_dragSource; }

    // The cue list of a drag this program began, while it runs, and whether the right
    // button began it (the toolkit does not tell a target the button of a drag). Drag
    // sources of the program announce their drags here.
    static void BeginOwnDrag(const CMainItemArray* cues, bool rightButton);
    static void EndOwnDrag();
    static const CMainItemArray* GetOwnDragCues();
    static bool IsOwnRightButtonDrag();
    // The drop menu: Copy Here, Move Here (never enabled: nothing is moved) and Cancel.
    static std::unique_ptr<wxMenu> BuildDropMenu();

    // The drop menu of a right-button drag: Copy Here and Cancel; true for Copy. Tests
    // replace the menu by an answer.
    static void SetDropMenuAnswer(std::function<int()> answer);
    // Shows the drop menu at a point of a window; the chosen command (Cancel when none).
    static int AskDropMenu(wxWindow* window, const wxPoint& point);

protected:
    void OnMouseDown(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnUpdateCopyToScript(wxUpdateUIEvent& event);

    CMainItem* m_paneItem;
    bool m_initialUpdateDone = false;
    bool m_dragSource = false;
    int m_dropKeyState = 0;
    // The button held since a press on the pane's background, and where it was pressed.
    int m_dragButton = wxMOUSE_BTN_NONE;
    wxPoint m_dragStart;
};

// The cue pane of database cues: the template gallery moves with the pane's bottom edge.
class CPaneDBCue : public CPaneCue {
public:
    using CPaneCue::CPaneCue;
    void OnInitialUpdate() override;
};

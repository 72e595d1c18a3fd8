// Controls that stay transparent for drag and drop inside a drop-aware window: their
// drop targets forward every notification to the parent's five drag-and-drop
// operations (a base dialog or form, or any other owner of those operations).
// - CDragDropComboBox: a tooltip combo whose entries keep their full path; an entry can
//   be dragged out as a cue that the parent supplies; a drag that began in the combo is
//   refused over the combo itself.
// - CXTDragDropButton: a button that is clicked once when a drag enters it, so the page
//   it stands for comes forward.
#pragma once

#include "controls/gui/BaseDialog.h"
#include "controls/gui/TooltipControls.h"

#include <wx/button.h>

class CItem;
class CDragDropComboBox;

// True once the pointer has moved from where a button went down far enough to begin a
// drag (the system's drag distance, at least 2 pixels either way).
bool IsDragDistanceReached(wxWindow* window, const wxPoint& start, const wxPoint& now);

// The parent's answer to "which cue does this combo drag?" (null: no drag).
class ICueDragSource {
public:
    virtual ~ICueDragSource() = default;
    virtual CItem* GetCueToDrag(CDragDropComboBox* combo) = 0;
};

class CComboDropTarget : public CDragDropForwarder {
public:
    CComboDropTarget(CDragDropComboBox* combo);
    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override;
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;
    void OnLeave() override;
    // The refusals of enter and over: the combo's own drag over itself, or the cursor on
    // the parent itself. The window under the cursor is given by the caller.
    bool Refuses(wxWindow* underCursor) const;

private:
    CDragDropOwner* Owner() const;
    CDragDropComboBox* m_combo;
};

class CDragDropComboBox : public CTooltipComboBox {
public:
    CDragDropComboBox(wxWindow* parent, wxWindowID id, unsigned flags = 0, int contextMenuId = -1,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

    // Selects the path's entry, adding it when missing (its file name unless isText);
    // an entry without a tip gets the full path as tip. Returns the index.
    int SelectPath(const wxString& path, bool isText = false);
    // The full path of the selected entry, or "".
    wxString GetSelectedPath() const;

    bool IsInternalDrag() const { return m_internalDrag; }
    bool IsDragOver() const { return m_dragOver; }
    void SetDragOver(bool on) { m_dragOver = on; }
    void SetInternalDrag(bool on) { m_internalDrag = on; }

private:
    void OnButtonDown(wxMouseEvent& event);
    void BeginDrag(wxDataObject* data);

    bool m_internalDrag = false;
    bool m_dragOver = false;
};

class CXTDragDropButton;

class CXTButtonDropTarget : public CDragDropForwarder {
public:
    explicit CXTButtonDropTarget(CXTDragDropButton* button);
    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override;
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;
    void OnLeave() override;

private:
    CDragDropOwner* Owner() const;
    CXTDragDropButton* m_button;
};

class CXTDragDropButton : public wxButton {
public:
    CXTDragDropButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = 0);
    bool IsDragOver() const { return m_dragOver; }
    void SetDragOver(bool on) { m_dragOver = on; }

private:
    bool m_dragOver = false;
};

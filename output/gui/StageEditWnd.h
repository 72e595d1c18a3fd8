// The stage layout editor: a stage window that shows the edited cue's stage picture and
// lets the operator drag or resize a tracker around the text area (the cue's four stage
// margins) and, when the cue's Body is "Custom", type the current slide's stage text in
// place over the body band. Changes go straight into the cue and are told to the parent
// (1426 with wParam 1 for margins, 0 once per commit for text; 3056 for a press without
// a tracker).
#pragma once

#include "output/FontDialogData.h"
#include "output/gui/RectTrackerWnd.h"
#include "output/RectTracker.h"
#include "output/gui/StageWnd.h"

#include <memory>

#include <wx/weakref.h>

class CItem;
class CMediaItem;
class CTextControlEditWnd;
class CTextControlNotifyEvent;
class CPreviewNotifyEvent;

class CStageEditWnd : public CStageWnd, public IFontDialogData {
public:
    CStageEditWnd();
    ~CStageEditWnd() override;

    bool CreatePreviewWindow(const wxRect& rect, wxWindow* parent) override;
    void EditItem(const CItem* item, wxWindow* source, uint32_t flags);
    void EndEdit(bool save);
    void FocusEditor();
    void CommitEdit();
    IFontDialogData* GetFontDialogData() { return this; }
    void SetNotifyWindow(wxWindow* window) { m_notifyWindow = window; }
    bool IsLayoutEditor() const override { return true; }
    void Repaint() override;
    // Forgets the edited cue (it may be going) and shows nothing.
    void Clear() override;

    // IFontDialogData
    bool IsFontSizeAllowed(int points) override;
    CTextControl* GetTextControl() override;
    bool AreEffectsAllowed() override { return false; }

    void ShowTracker(bool show);
    void UpdateTracker();
    // A finished tracker move from `before` to `after` (window pixels).
    void ApplyTrackerMove(const MonitorRect& before, const MonitorRect& after);
    void BeginEdit(CMediaItem* cue, uint32_t flags, bool resetSelection);
    // The in-place editor's notices (message 1525).
    void OnTextNotice(int code);

    CRectTrackerEx* GetTracker() const { return m_tracker.get(); }
    // The in-place editor's container, null while the stage text is not edited.
    CTextControlEditWnd* GetTextEditor() const { return m_editor; }
    CMediaItem* GetEditedCue() const { return m_cue; }
    int GetEditedPage() const { return m_editedPage; }
    bool IsModified() const { return m_modified; }

protected:
    void PaintOverlay(wxDC& dc) override;

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    // Escape during a tracker drag puts the tracker back and ends the drag.
    void OnCharHook(wxKeyEvent& event);
    void OnMessage(CPreviewNotifyEvent& event);
    CTextControl* EditorControl() const;
    MonitorRect PictureRect() const;
    void Render();

    CMediaItem* m_cue = nullptr;
    std::unique_ptr<CRectTrackerEx> m_tracker;
    CTextControlEditWnd* m_editor = nullptr;   // a child window with the text control
    int m_editedPage = -1;
    bool m_modified = false;
    bool m_bodyEditing = false;
    // It may go before this window (a palette torn down with its pane).
    wxWeakRef<wxWindow> m_notifyWindow;
    TrackerDrag m_drag;
    wxPoint m_dragStart;
    MonitorRect m_dragRect;
    MonitorRect m_moveFrom;
};

/*
 * Edits a cue's stage picture in place. EditItem is the entry: it keeps a pointer to the cue,
 * draws it through the base window, then decides whether the tracker and the text editor appear. A
 * tracker drag ends in ApplyTrackerMove, which writes margins into the cue and lays the picture
 * out again. Typing only sets a modified flag; the text reaches the cue in CommitEdit, which
 * EndEdit calls while the control still exists. The cue is not owned here, so Clear has to run
 * before it is deleted.
 */
#include "output/gui/StageEditWnd.h"

#include "editor/TextControl.h"
#include "editor/gui/TextControlEditWnd.h"
#include "editor/gui/TextControlWindow.h"
#include "model/MediaItem.h"
#include "output/PreviewEditCore.h"
#include "output/gui/EditWindowEvents.h"
#include "output/gui/RectTrackerWnd.h"

#include <wx/utils.h>

#include <algorithm>

namespace {

constexpr unsigned kOutsideStyle = CRectTracker::hatchedBorder | CRectTracker::resizeOutside;

wxRect ToWx(const MonitorRect& r)
{
    return wxRect(r.left, r.top, r.Width(), r.Height());
}

} // namespace

CStageEditWnd::CStageEditWnd() = default;

CStageEditWnd::~CStageEditWnd() = default;

bool CStageEditWnd::CreatePreviewWindow(const wxRect& rect, wxWindow* parent)
{
    if (!CStageWnd::CreatePreviewWindow(rect, parent))
        return false;
    Bind(wxEVT_LEFT_DOWN, &CStageEditWnd::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CStageEditWnd::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CStageEditWnd::OnLeftUp, this);
    Bind(wxEVT_CHAR_HOOK, &CStageEditWnd::OnCharHook, this);
    // The mouse can be taken away in mid-drag. That ends the drag as a cancel: the tracker returns
    // to where it was before the press and the cue is not touched.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        if (m_drag.hit >= 0 && m_tracker)
            m_tracker->m_rect = m_dragRect;
        m_drag.hit = -1;
        Refresh(false);
    });
    Bind(EVT_EDIT_WINDOW_MESSAGE, &CStageEditWnd::OnMessage, this);
    // The in-place control's notices (1525), sent on by its container.
    Bind(EVT_TEXTCTRL_NOTIFY, [this](CTextControlNotifyEvent& event) {
        if (m_editor && event.GetEventObject() == m_editor)
            OnTextNotice(event.GetCode());
    });
    return true;
}

MonitorRect CStageEditWnd::PictureRect() const
{
    return GetPictureRect();
}

void CStageEditWnd::Render()
{
    if (!m_cue)
        return;
    SetItems(m_cue, StageNextItem{});
    if (PaintLayout(true))
        Refresh(false);
}

// ---------------------------------------------------------------- editing

void CStageEditWnd::EditItem(const CItem* item, wxWindow*, uint32_t flags)
{
    // A null item fails the cast too, so it is cleared like an item that is not media.
    const auto* media = dynamic_cast<const CMediaItem*>(item);
    if (!media || !media->IsMediaItem()) {
        Clear();
        return;
    }
    CMediaItem* previous = m_cue;
    m_cue = const_cast<CMediaItem*>(media);
    ShowItem(m_cue, StageNextItem{}, int(flags));
    const bool custom = m_cue->StageData.Body == 1;
    const bool wanted = GetShowText() && m_cue->CanShowCurrentPage() && m_cue->BuiltInKeyItem == 0;
    ShowTracker(wanted);
    if (wanted && custom) {
        const int page = std::max(m_cue->CurrentPage, 0);
        // The selection is kept when the same cue and page are edited again. With no previous cue
        // this is false, but BeginEdit resets by itself when it makes the editor.
        const bool reset = previous && (previous != m_cue || page != m_editedPage);
        BeginEdit(m_cue, flags, reset);
    } else {
        EndEdit(m_bodyEditing);
    }
}

// An existing tracker is only moved to the current text area; hiding deletes it, and OnLeftDown
// then takes a press as a plain click.
void CStageEditWnd::ShowTracker(bool show)
{
    if (!show) {
        m_tracker.reset();
        Refresh(false);
        return;
    }
    if (m_tracker) {
        UpdateTracker();
        return;
    }
    m_tracker = std::make_unique<CRectTrackerEx>(LayoutToPixels(GetTextArea()), kOutsideStyle);
    m_tracker->m_nHandleSize = 7;
    Refresh(false);
}

void CStageEditWnd::UpdateTracker()
{
    if (!m_tracker)
        return;
    m_tracker->m_rect = LayoutToPixels(GetTextArea());
    if (m_tracker->m_nStyle == CRectTracker::dottedLine)
        m_tracker->m_nStyle = kOutsideStyle;
    Refresh(false);
}

// Makes the editor on first use and resizes it afterwards; either way PrepareBodyText fills the
// control again. The text is prepared in layout units, while the child window is placed in window
// pixels.
void CStageEditWnd::BeginEdit(CMediaItem* cue, uint32_t, bool resetSelection)
{
    if (!GetShowText() || !cue)
        return;
    // Clip-siblings has no GTK counterpart; clip-children is not given back.
    SetWindowStyleFlag(GetWindowStyleFlag() & ~wxCLIP_CHILDREN);
    const MonitorRect band = GetBodyBand();
    const wxRect rect = ToWx(LayoutToPixels(band));
    if (!m_editor) {
        m_editor = new CTextControlEditWnd;
        if (!m_editor->Create(this, rect)) {
            delete m_editor;
            m_editor = nullptr;
            return;
        }
        // Destroy events travel up from child windows, so the sender is checked. The second test
        // keeps an older editor's end from clearing the pointer to a newer one.
        m_editor->Bind(wxEVT_DESTROY, [this, editor = m_editor](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == editor && m_editor == editor)
                m_editor = nullptr;
            event.Skip();
        });
        resetSelection = true;
    } else {
        m_editor->SetSize(rect);
    }
    CTextControl* control = m_editor->EnsureTextControl(band.Width());
    if (!control)
        return;
    auto* window = static_cast<CTextControlWindow*>(control->GetWindow());
    CharRange selection;
    if (!resetSelection)
        control->GetSel(selection);
    control->SetBusy(true);
    window->SetRedraw(false);
    PrepareBodyText(control, cue, band.Width(), band.Height(), false, -1);
    // The text shows in place, at the scale of the stage picture.
    window->SetPageView(rect.width, wxPoint(0, 0), true);
    window->SetBackgroundFill(*wxBLACK);
    window->SetRedraw(true);
    control->SetBusy(false);
    m_editor->Refresh(false);
    control->SetSel(resetSelection ? 0 : selection.cpMin, resetSelection ? 0 : selection.cpMax);
    window->UpdateView();
    const bool wasEditing = m_bodyEditing;
    m_bodyEditing = true;
    SetBodyEdit(true);
    m_editedPage = std::max(cue->CurrentPage, 0);
    // The body band is the editor's now: the picture is drawn again without it.
    if (!wasEditing)
        Render();
}

// Writes only if something changed, the body is still custom and the cue is still on the page the
// editor was opened for: text typed on page 2 is not stored once CurrentPage is 3. Clearing the
// flag lets the next change be announced again.
void CStageEditWnd::CommitEdit()
{
    if (!m_modified || !EditorControl() || !m_cue || m_cue->StageData.Body != 1 ||
        m_editedPage != std::max(m_cue->CurrentPage, 0))
        return;
    m_cue->SetVerseStageText(EditorControl()->GetText(FileTypeRtf, false));
    m_modified = false;
}

void CStageEditWnd::EndEdit(bool save)
{
    const bool wasEditing = m_bodyEditing;
    if (m_editor) {
        if (save)
            CommitEdit();
        if (CTextControl* control = EditorControl())
            control->SetBusy(true);
        CTextControlEditWnd* editor = m_editor;
        // Cleared before Destroy, so nothing that runs during the teardown can reach the dying
        // editor through this pointer.
        m_editor = nullptr;
        editor->Destroy();
    }
    m_bodyEditing = false;
    SetBodyEdit(false);
    m_modified = false;
    m_editedPage = -1;
    if (wasEditing)
        Render();
}

void CStageEditWnd::Clear()
{
    // Without a cue, the Render in EndEdit does nothing. Tracker and editor go before the base
    // Clear, which comes back through the virtual Repaint and then finds neither to update.
    m_cue = nullptr;
    EndEdit(false);
    ShowTracker(false);
    CStageWnd::Clear();
}

void CStageEditWnd::FocusEditor()
{
    if (m_editor)
        m_editor->SetFocus();
}

// The editor is closed and made anew: EndEdit commits the typed text, then BeginEdit fits a new
// control to the present layout with the caret at the start. A resize of the window leads here
// too.
void CStageEditWnd::Repaint()
{
    CStageWnd::Repaint();
    if (m_tracker)
        UpdateTracker();
    if (m_editor && m_cue) {
        CMediaItem* cue = m_cue;
        EndEdit(true);
        BeginEdit(cue, 0, true);
    }
}

bool CStageEditWnd::IsFontSizeAllowed(int points)
{
    return StageFontSizeAllowed(points, LayoutToPixels(GetBodyBand()).Height());
}

CTextControl* CStageEditWnd::GetTextControl()
{
    return EditorControl();
}

CTextControl* CStageEditWnd::EditorControl() const
{
    return m_editor ? m_editor->GetTextControl() : nullptr;
}

// ---------------------------------------------------------------- notices

void CStageEditWnd::OnMessage(CPreviewNotifyEvent& event)
{
    if (event.GetId() == kMsgTextNotice)
        OnTextNotice(int(event.GetWParam()));
    else
        event.Skip();
}

// Notices from focus to typing go to the notify window without their code. A text change goes to
// the parent, but just the first one: m_modified holds back the rest until CommitEdit or EndEdit
// clears it.
void CStageEditWnd::OnTextNotice(int code)
{
    if (code >= kNoticeFocus && code <= kNoticeTyping) {
        if (m_notifyWindow)
            PostEditMessage(m_notifyWindow, kMsgTextNotice, 0, 0);
        return;
    }
    if ((code == kNoticeTextChanged || code == kNoticeBackspaceAtStart || code == kNoticeDeleteAtEnd) && m_editor &&
        !m_modified) {
        m_modified = true;
        PostEditMessage(GetParent(), kMsgItemChanged, kChangedText);
    }
}

// ---------------------------------------------------------------- tracker

void CStageEditWnd::ApplyTrackerMove(const MonitorRect& before, const MonitorRect& after)
{
    if (after == before) {
        Refresh(true);
        Update();
        if (m_editor) {
            m_editor->Refresh(true);
            m_editor->Update();
        }
        return;
    }
    const MonitorRect picture = PictureRect();
    // A rectangle pulled up or left past its start has its edges swapped, so it is normalized
    // before it is limited to the picture.
    const MonitorRect clamped = ClampStageRect(CRectTracker::Normalized(after), picture);
    const MonitorRect area = PixelsToLayout(clamped);
    if (area == GetTextArea())
        return;
    const MonitorRect full = PixelsToLayout(picture);
    if (!m_cue)
        return;
    const TextMargins m = StageMarginsFromArea(area, full);
    if (!CMediaItem::SetTextFormatMargins(m_cue->StageTextData, m.left, m.top, m.right, m.bottom))
        return;
    SetItems(m_cue, StageNextItem{});
    if (!PaintLayout(true))
        return;
    // Placed from the new layout, not from the drag, so the tracker shows the margins the cue
    // took.
    if (m_tracker)
        m_tracker->m_rect = LayoutToPixels(GetTextArea());
    if (m_editor)
        m_editor->SetSize(ToWx(LayoutToPixels(GetBodyBand())));
    Refresh(false);
    SendEditMessage(GetParent(), kMsgItemChanged, kChangedStageMargins);
}

void CStageEditWnd::PaintOverlay(wxDC& dc)
{
    if (m_tracker)
        DrawTracker(dc, *m_tracker);
}

void CStageEditWnd::OnLeftDown(wxMouseEvent& event)
{
    if (!m_tracker) {
        SendEditMessage(GetParent(), kMsgPreviewClicked, 0, 0);
        event.Skip();
        return;
    }
    const wxPoint p = event.GetPosition();
    int hit = m_tracker->HitTest(p.x, p.y);
    m_dragRect = m_tracker->m_rect;
    m_moveFrom = m_dragRect;
    if (hit == CRectTracker::hitNothing) {
        // A press outside the tracker draws a new rectangle from there.
        m_moveFrom = {p.x, p.y, p.x, p.y};
        // From a press at (50, 40), a pointer at (120, 90) moves the bottom right corner of an
        // empty rectangle by 70 and 50, giving {50, 40, 120, 90}.
        hit = CRectTracker::hitBottomRight;
    }
    m_drag.hit = hit;
    m_dragStart = p;
    m_drag.cancelled = false;
    // Escape during the drag must reach this window.
    if (wxWindow* focus = FindFocus(); !focus || (focus != this && !IsDescendant(focus)))
        SetFocus();
    if (!HasCapture())
        CaptureMouse();
}

void CStageEditWnd::OnMotion(wxMouseEvent& event)
{
    event.Skip();
    if (!m_tracker)
        return;
    const wxPoint p = event.GetPosition();
    if (m_drag.hit >= 0) {
        const wxSize client = GetClientSize();
        // Each step is measured from the press, not from the last motion, so no error adds up. In
        // a window 400 wide, x = 430 counts as 400, a shift of 50 from a press at 350.
        const int x = std::clamp(p.x, 0, client.x), y = std::clamp(p.y, 0, client.y);
        m_tracker->m_rect = CRectTracker::MoveHandle(m_moveFrom, m_drag.hit, x - m_dragStart.x, y - m_dragStart.y);
        Refresh(false);
        return;
    }
    SetCursor(TrackerCursor(m_tracker->HitTest(p.x, p.y)));
}

void CStageEditWnd::OnCharHook(wxKeyEvent& event)
{
    if (m_drag.CancelOnEscape(event, this, m_tracker.get(), m_dragRect))
        Refresh(false);
}

void CStageEditWnd::OnLeftUp(wxMouseEvent& event)
{
    event.Skip();
    // After a cancel the button is still down; its release is used up here and changes nothing.
    if (m_drag.cancelled) {
        m_drag.cancelled = false;
        return;
    }
    if (m_drag.hit < 0 || !m_tracker)
        return;
    if (HasCapture())
        ReleaseMouse();
    m_drag.hit = -1;
    // Escape held at the release cancels the move.
    if (wxGetKeyState(WXK_ESCAPE)) {
        m_tracker->m_rect = m_dragRect;
        Refresh(false);
        return;
    }
    const MonitorRect after = m_tracker->m_rect;
    // The old rectangle goes back first, so a move that ApplyTrackerMove turns down leaves the
    // tracker where it was.
    m_tracker->m_rect = m_dragRect;
    ApplyTrackerMove(m_dragRect, after);
}

/*
 * Draws and edits grid cells that hold a time. Both the renderer and the start of an edit read the
 * cell's text through CGridCellTime, while the editor writes back the time control's number as
 * decimal text. CInPlaceTimeCtrl wraps the time control in the cell and turns leaving keys and a
 * lost focus into the end of the edit, which the grid then completes through EndEdit and
 * ApplyEdit. Editor and control share the start time, which Escape restores, and the flag that
 * decides whether arrow keys leave the cell.
 */
#include "controls/gui/GridCellTime.h"

#include "controls/TimeText.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/TimeCtrl.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

wxString CGridCellTimeRenderer::DisplayText(const wxString& value)
{
    CGridCellTime cell;
    cell.SetText(value);
    return cell.GetText();
}

void CGridCellTimeRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
                                 bool isSelected)
{
    // The base class paints the cell's background, so it has to run before the text is drawn.
    wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
    SetTextColoursAndFont(grid, attr, dc, isSelected);
    int hAlign = wxALIGN_LEFT, vAlign = wxALIGN_CENTRE;
    attr.GetAlignment(&hAlign, &vAlign);
    grid.DrawTextRectangle(dc, DisplayText(grid.GetCellValue(row, col)), rect.Deflate(2, 0), hAlign, vAlign);
}

wxSize CGridCellTimeRenderer::GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col)
{
    dc.SetFont(attr.GetFont());
    return dc.GetTextExtent(" " + DisplayText(grid.GetCellValue(row, col)) + "  ");
}

void CGridCellTimeEditor::Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler)
{
    // The base class pushes the grid's event handler onto the editor's window, so the window must
    // be set first.
    SetWindow(new CInPlaceTimeCtrl(parent, id, this));
    wxGridCellEditor::Create(parent, id, evtHandler);
}

CInPlaceTimeCtrl* CGridCellTimeEditor::GetTimeCtrl() const
{
    return static_cast<CInPlaceTimeCtrl*>(GetWindow());
}

void CGridCellTimeEditor::BeginEdit(int row, int col, wxGrid* grid)
{
    CGridCellTime cell;
    cell.SetText(grid->GetCellValue(row, col));
    m_startTime = cell.GetTime();
    // The editor serves one edit after another, so the flag is set anew each time; StartingClick
    // clears it for an edit begun with the mouse.
    m_exitOnArrows = true;
    // OnKillFocus ignores a lost focus while a key is recorded, so the key that ended the previous
    // edit must not remain.
    GetTimeCtrl()->ResetLastKey();
    CTimeCtrl* time = GetTimeCtrl()->GetTimeCtrl();
    time->SetFont(grid->GetDefaultCellFont());
    time->SetValue(m_startTime);
    time->GetEdit()->SetFocus();
    time->GetEdit()->SetInsertionPointEnd();
}

bool CGridCellTimeEditor::EndEdit(int, int, const wxGrid*, const wxString& oldval, wxString* newval)
{
    // The value is kept in the member because ApplyEdit is not handed one. The comparison is
    // between texts: 90 against an old "90" is no change and returns false, while an old "090"
    // counts as changed.
    m_newValue = wxString::Format("%d", GetTimeCtrl()->GetTimeCtrl()->GetValue());
    if (m_newValue == oldval)
        return false;
    if (newval)
        *newval = m_newValue;
    return true;
}

void CGridCellTimeEditor::ApplyEdit(int row, int col, wxGrid* grid)
{
    grid->GetTable()->SetValue(row, col, m_newValue);
}

void CGridCellTimeEditor::Reset()
{
    GetTimeCtrl()->GetTimeCtrl()->SetValue(m_startTime);
}

wxString CGridCellTimeEditor::GetValue() const
{
    return wxString::Format("%d", GetTimeCtrl()->GetTimeCtrl()->GetValue());
}

void CGridCellTimeEditor::StartingKey(wxKeyEvent& event)
{
    // An edit begun by typing: the typed character replaces the text.
    wxTextCtrl* edit = GetTimeCtrl()->GetTimeCtrl()->GetEdit();
    const int ch = event.GetUnicodeKey();
    // Typing 7 leaves "7" with the cursor behind it, so further digits follow on. Other characters
    // leave the cell's time in the field.
    if (ch >= '0' && ch <= '9') {
        edit->SetValue(wxString(static_cast<wxChar>(ch)));
        edit->SetInsertionPointEnd();
    }
}

void CGridCellTimeEditor::StartingClick()
{
    m_exitOnArrows = false;
}

CInPlaceTimeCtrl::CInPlaceTimeCtrl(wxWindow* parent, wxWindowID id, CGridCellTimeEditor* editor)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxWANTS_CHARS), m_editor(editor)
{
    m_time = new CTimeCtrl(this, wxID_ANY);
    m_time->ShowSpinButton(false);
    // The focus given to the editor goes to its field.
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) { m_time->GetEdit()->SetFocus(); });
    // Bound after the control's own key handler, so it is asked first.
    m_time->GetEdit()->Bind(wxEVT_KEY_DOWN, &CInPlaceTimeCtrl::OnKey, this);
    m_time->GetEdit()->Bind(wxEVT_KILL_FOCUS, &CInPlaceTimeCtrl::OnKillFocus, this);
    Bind(wxEVT_SIZE, &CInPlaceTimeCtrl::OnSize, this);
}

void CInPlaceTimeCtrl::OnSize(wxSizeEvent& event)
{
    m_time->SetSize(GetClientSize());
    event.Skip();
}

void CInPlaceTimeCtrl::EndEdit(int moveKey)
{
    // The control sits in the grid's cell window, whose parent is the grid, hence the two steps
    // up.
    auto* grid = dynamic_cast<wxGrid*>(GetParent() ? GetParent()->GetParent() : nullptr);
    if (!grid)
        return;
    // Ending the edit saves the value, so it comes before the cursor moves to another cell. A
    // moveKey of 0 matches no case and leaves the cursor where it is.
    grid->DisableCellEditControl();
    switch (moveKey) {
    case WXK_UP:
        grid->MoveCursorUp(false);
        break;
    case WXK_DOWN:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        grid->MoveCursorDown(false);
        break;
    case WXK_LEFT:
        grid->MoveCursorLeft(false);
        break;
    case WXK_RIGHT:
    case WXK_TAB:
        grid->MoveCursorRight(false);
        break;
    case WXK_PAGEUP:
        grid->MovePageUp();
        break;
    case WXK_PAGEDOWN:
        grid->MovePageDown();
        break;
    default:
        break;
    }
    grid->SetFocus();
}

void CInPlaceTimeCtrl::OnKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    switch (key) {
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
    case WXK_UP:
    case WXK_DOWN:
    case WXK_LEFT:
    case WXK_RIGHT:
        // In an edit begun from the keyboard, Left leaves the cell at once; in one begun by a
        // click it moves within the field, and only Ctrl+Left leaves.
        if (m_editor->m_exitOnArrows || event.ControlDown()) {
            // Recorded before the edit ends, because hiding the editor takes the focus away and
            // OnKillFocus would otherwise queue a second end.
            m_lastKey = key;
            EndEdit(key);
            return;
        }
        event.Skip();
        return;
    case WXK_TAB:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        m_lastKey = key;
        EndEdit(key);
        return;
    case WXK_ESCAPE:
        // The time of the start comes back before the edit ends, so the cell keeps it.
        m_time->SetValue(m_editor->m_startTime);
        m_lastKey = key;
        EndEdit(0);
        return;
    default:
        event.Skip();
    }
}

void CInPlaceTimeCtrl::OnKillFocus(wxFocusEvent& event)
{
    event.Skip();
    wxWindow* to = event.GetWindow();
    // Focus that moves to a window inside this control is not a departure. Without a receiving
    // window the loop ends on null, which does count as one.
    while (to && to != this)
        to = to->GetParent();
    if (to == this || m_lastKey != 0)
        return;
    // Checked again once the focus has settled: a click that begins an edit moves the
    // focus through the grid for a moment.
    CallAfter([this] {
        for (wxWindow* focus = wxWindow::FindFocus(); focus; focus = focus->GetParent())
            if (focus == this)
                return;
        auto* grid = dynamic_cast<wxGrid*>(GetParent() ? GetParent()->GetParent() : nullptr);
        // The edit may have ended by other means before this deferred call runs.
        if (grid && grid->IsCellEditControlEnabled())
            grid->DisableCellEditControl();
    });
}

void ApplyGridDefaultCellSizes(wxGrid* grid)
{
    const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    grid->SetDefaultCellFont(font);
    grid->SetDefaultCellAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    // Without a native window there is nothing to measure text on, so fixed sizes serve instead.
    if (!grid->GetHandle()) {
        grid->SetDefaultColSize(ScaleByDpi(40), true);
        grid->SetDefaultRowSize(ScaleByDpi(16), true);
        return;
    }
    wxClientDC dc(grid);
    dc.SetFont(font);
    // The sample has the same blanks around it as the text in GetBestSize, so a default column
    // fits a time of this length.
    const wxSize text = dc.GetTextExtent(" 00:00:00  ");
    grid->SetDefaultColSize(text.x, true);
    // Half a text height is added as room: a height of 16 gives rows of 24, and 15 gives 22 by
    // integer division.
    grid->SetDefaultRowSize(text.y * 3 / 2, true);
}

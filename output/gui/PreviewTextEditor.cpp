/*
 * Turns keys, clicks and clipboard commands into edits of a text control, and paints that
 * control's page with a selection and caret of its own. An edit saves a snapshot for undo, alters
 * the control and ends in Changed, which drops the redo states, repaints and notifies the host;
 * Undo and Redo swap snapshots and bypass Changed. The control keeps its selection in ascending
 * order, so m_anchor remembers which end stays fixed, and the other end is the caret. Painting and
 * hit testing share LineTop and XOfPosition, so a click lands where the caret is drawn. SetPage
 * must supply a positive width before text appears.
 */
#include "output/gui/PreviewTextEditor.h"

#include "editor/TextDocument.h"
#include "output/PreviewEditCore.h"
#include "output/gui/EditWindowEvents.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <cairo.h>

#include <algorithm>

namespace {

// Each undo step is a whole RTF copy of the text, so this limit also bounds memory.
constexpr size_t kUndoDepth = 100;

// Gives null when the DC has no implementation object or no cairo context; OnPaint then draws
// nothing.
cairo_t* CairoOf(wxPaintDC& dc)
{
    return static_cast<cairo_t*>(dc.GetImpl() ? dc.GetImpl()->GetCairoContext() : nullptr);
}

} // namespace

CPreviewTextEditor::CPreviewTextEditor(wxWindow* host, const wxRect& rect, int id, bool editable)
    : m_readOnly(!editable)
{
    // OnPaint covers the whole window itself. This style and the empty erase handler below keep
    // the system from clearing the background first, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // wxWANTS_CHARS lets Enter and the arrow keys reach OnKeyDown instead of being used for dialog
    // navigation.
    Create(host, id, rect.GetPosition(), rect.GetSize(), wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE,
           wxS("PreviewTextEditor"));
    m_control.Create(false, editable);
    Bind(wxEVT_PAINT, &CPreviewTextEditor::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_CHAR, &CPreviewTextEditor::OnChar, this);
    Bind(wxEVT_KEY_DOWN, &CPreviewTextEditor::OnKeyDown, this);
    Bind(wxEVT_LEFT_DOWN, &CPreviewTextEditor::OnMouseDown, this);
    Bind(wxEVT_MOTION, &CPreviewTextEditor::OnMouseMove, this);
    Bind(wxEVT_SET_FOCUS, &CPreviewTextEditor::OnFocus, this);
    // The caret is painted only while the window has focus, so losing focus needs a repaint to
    // remove it.
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        e.Skip();
        Refresh(false);
    });
}

CPreviewTextEditor::~CPreviewTextEditor() = default;

// Does not repaint by itself. With a width of 0 Scale is 0, and OnPaint leaves out the text,
// selection and caret.
void CPreviewTextEditor::SetPage(int widthPx, const wxPoint& origin)
{
    m_pageWidth = widthPx;
    m_origin = origin;
}

void CPreviewTextEditor::SetRedraw(bool on)
{
    // Counts the nested "off" calls: two offs need two ons before painting resumes. The floor of 0
    // keeps a surplus "on" from cancelling a later "off".
    m_redrawOff = std::max(0, m_redrawOff + (on ? -1 : 1));
    if (m_redrawOff == 0)
        Refresh(false);
}

// ---------------------------------------------------------------- notices

void CPreviewTextEditor::Notify(int code, intptr_t lParam)
{
    // While busy, every notice is dropped, not just the change notice, so the host can alter the
    // text without hearing its own changes back.
    if (m_busy || !GetParent())
        return;
    SendEditMessage(GetParent(), kMsgTextNotice, code, lParam);
}

void CPreviewTextEditor::Changed()
{
    // A new edit makes the undone states unreachable. Undo and Redo must not come through here, or
    // the first Undo would wipe the state it had just stored for Redo.
    m_redo.clear();
    if (m_redrawOff == 0)
        Refresh(false);
    Notify(kNoticeTextChanged);
}

// ---------------------------------------------------------------- undo

CPreviewTextEditor::Snapshot CPreviewTextEditor::Take()
{
    Snapshot s;
    m_control.SaveToBytes(s.rtf, FileTypeRtf, false);
    const CharRange sel = GetSel();
    s.start = sel.cpMin;
    s.end = sel.cpMax;
    return s;
}

void CPreviewTextEditor::Restore(const Snapshot& s)
{
    m_control.LoadText(wxString::FromUTF8(s.rtf), FileTypeRtf, false);
    m_control.SetSel(s.start, s.end);
    // The anchor goes to the start of the restored selection, so its end counts as the caret
    // whichever way it was first extended.
    m_anchor = s.start;
}

// Must run before the control is altered, since the snapshot holds the text as it is now. Beyond
// the limit the oldest state is dropped.
void CPreviewTextEditor::SaveUndoState()
{
    m_undo.push_back(Take());
    if (m_undo.size() > kUndoDepth)
        m_undo.erase(m_undo.begin());
}

void CPreviewTextEditor::Undo()
{
    if (m_undo.empty())
        return;
    // The current text is stored for Redo before Restore overwrites it. The state is popped only
    // after Restore, which reads it by reference.
    m_redo.push_back(Take());
    Restore(m_undo.back());
    m_undo.pop_back();
    Refresh(false);
    Notify(kNoticeTextChanged);
}

void CPreviewTextEditor::Redo()
{
    if (m_redo.empty())
        return;
    m_undo.push_back(Take());
    Restore(m_redo.back());
    m_redo.pop_back();
    Refresh(false);
    Notify(kNoticeTextChanged);
}

// ---------------------------------------------------------------- editing

CharRange CPreviewTextEditor::GetSel() const
{
    CharRange range;
    m_control.GetSel(range);
    return range;
}

// Sends no selection notice, unlike MoveCaret, which serves the user's own caret moves.
void CPreviewTextEditor::SetSel(long start, long end)
{
    m_control.SetSel(start, end);
    m_anchor = start;
    if (m_redrawOff == 0)
        Refresh(false);
}

void CPreviewTextEditor::InsertText(const wxString& text)
{
    if (m_readOnly)
        return;
    SaveUndoState();
    m_control.ReplaceSel(text);
    // The caret and anchor meet behind the new text, so a following Shift+arrow extends from
    // there.
    m_anchor = GetSel().cpMax;
    Changed();
}

void CPreviewTextEditor::DeleteBackward()
{
    CharRange sel = GetSel();
    // With nothing before the caret to delete, the host is told instead. This comes before the
    // read-only test, so a read-only editor reports it too.
    if (sel.cpMin == sel.cpMax && sel.cpMin == 0) {
        Notify(kNoticeBackspaceAtStart);
        return;
    }
    if (m_readOnly)
        return;
    SaveUndoState();
    // Without a selection the range grows by one position to the left: a caret at 5 deletes 4 to
    // 5, and the anchor becomes 4. With a selection just that range goes.
    if (sel.cpMin == sel.cpMax)
        --sel.cpMin;
    m_control.DeleteText(sel.cpMin, sel.cpMax);
    m_anchor = sel.cpMin;
    Changed();
}

void CPreviewTextEditor::DeleteForward()
{
    CharRange sel = GetSel();
    const long length = m_control.GetTextLength();
    // Mirrors the start case in DeleteBackward: a bare caret at the end changes nothing and saves
    // no undo state, but notifies the host.
    if (sel.cpMin == sel.cpMax && sel.cpMax >= length) {
        Notify(kNoticeDeleteAtEnd);
        return;
    }
    if (m_readOnly)
        return;
    SaveUndoState();
    if (sel.cpMin == sel.cpMax)
        ++sel.cpMax;
    m_control.DeleteText(sel.cpMin, sel.cpMax);
    m_anchor = sel.cpMin;
    Changed();
}

bool CPreviewTextEditor::CanPaste() const
{
    if (m_readOnly)
        return false;
    wxClipboardLocker lock;
    // False also when the clipboard cannot be opened. Only text formats count, as PastePlainText
    // reads nothing else.
    return !!lock && (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT));
}

void CPreviewTextEditor::PastePlainText()
{
    if (m_readOnly)
        return;
    wxString text;
    {
        // The inner scope closes the clipboard before InsertText notifies the host, whose code may
        // want to open it.
        wxClipboardLocker lock;
        if (!lock)
            return;
        wxTextDataObject data;
        if (!wxTheClipboard->GetData(data))
            return;
        text = data.GetText();
    }
    // A paste without text does nothing.
    if (text.empty())
        return;
    // The control's text uses a single newline as its paragraph break, so Windows line ends are
    // reduced to that.
    text.Replace("\r\n", "\n");
    InsertText(text);
}

void CPreviewTextEditor::CopyToClipboard()
{
    const CharRange sel = GetSel();
    if (sel.cpMin == sel.cpMax)
        return;
    const wxString text = m_control.GetText(FileTypeWideText, true);
    wxClipboardLocker lock;
    // The clipboard takes ownership of the data object, so it is created only once the clipboard
    // is open.
    if (!!lock)
        wxTheClipboard->SetData(new wxTextDataObject(text));
}

void CPreviewTextEditor::Cut()
{
    if (m_readOnly)
        return;
    const CharRange sel = GetSel();
    if (sel.cpMin == sel.cpMax)
        return;
    CopyToClipboard();
    SaveUndoState();
    m_control.DeleteText(sel.cpMin, sel.cpMax);
    m_anchor = sel.cpMin;
    Changed();
}

void CPreviewTextEditor::ChangeCharAttribute(uint32_t effect)
{
    if (m_readOnly)
        return;
    SaveUndoState();
    CHARFORMAT2W cf;
    m_control.GetCharFormat(cf);
    CHARFORMAT2W change;
    change.dwMask = effect;   // the CFM_ and CFE_ bits of bold, italic and underline agree
    // The mask limits the change to this one effect. If the selection reports bold, asking for
    // bold sends 0 under the bold mask, which clears bold and leaves italic alone.
    change.dwEffects = (cf.dwEffects & effect) ? 0 : effect;
    m_control.SetCharFormat(change);
    Changed();
}

void CPreviewTextEditor::StepOverObject()
{
    const long pos = GetSel().cpMax;
    for (int id = m_control.GetNextField(0); id > 0; id = m_control.GetNextField(id)) {
        CharRange range;
        // Both comparisons are strict, so a caret at either edge stays put. For a field from 4 to
        // 9, position 6 moves to 9, while 4 and 9 do not move.
        if (m_control.GetFieldRange(id, range) && pos > range.cpMin && pos < range.cpMax) {
            SetSel(range.cpMax, range.cpMax);
            return;
        }
    }
}

void CPreviewTextEditor::MoveCaret(long pos, bool extend)
{
    // Callers may pass a position just outside the text: Left at 0 asks for -1 and stays at 0.
    pos = std::clamp(pos, 0L, m_control.GetTextLength());
    // Extending keeps m_anchor and orders the two ends for the control. With the anchor at 8,
    // moving to 3 selects 3 to 8; a plain move sets the anchor to the new caret.
    if (extend)
        m_control.SetSel(std::min(m_anchor, pos), std::max(m_anchor, pos));
    else {
        m_control.SetSel(pos, pos);
        m_anchor = pos;
    }
    Refresh(false);
    Notify(kNoticeSelection);
}

// ---------------------------------------------------------------- keys and mouse

void CPreviewTextEditor::StepPage(int step)
{
    // Queued to the host window, which reloads the preview (and this editor with it).
    if (!GetParent())
        return;
    // Sent directly, the event would let the host reload this editor while its own key handler is
    // still running. The queue takes ownership of the event.
    auto* event = new wxCommandEvent(step < 0 ? EVT_SELECT_PREVIOUS_PAGE : EVT_SELECT_NEXT_PAGE, GetParent()->GetId());
    event->SetEventObject(GetParent());
    wxQueueEvent(GetParent()->GetEventHandler(), event);
}

void CPreviewTextEditor::OnChar(wxKeyEvent& event)
{
    const wxChar c = event.GetUnicodeKey();
    // Control characters and shortcuts are passed on; Enter, Backspace and Delete were already
    // handled in OnKeyDown, which stops them from arriving here.
    if (c == WXK_NONE || c < 32 || event.ControlDown() || event.AltDown()) {
        event.Skip();
        return;
    }
    // The host hears of typing before the text changes; the change notice follows from InsertText.
    Notify(kNoticeTyping);
    InsertText(wxString(c));
}

void CPreviewTextEditor::OnKeyDown(wxKeyEvent& event)
{
    const bool shift = event.ShiftDown();
    const CharRange sel = GetSel();
    // The caret is the end that is not the anchor: with anchor 8 and selection 3 to 8 it is 3.
    // GetCaretRect uses the same rule.
    const long caret = sel.cpMin == m_anchor ? sel.cpMax : sel.cpMin;
    if (event.GetModifiers() == wxMOD_CONTROL && (event.GetKeyCode() == 'Z' || event.GetKeyCode() == 'Y')) {
        event.GetKeyCode() == 'Z' ? Undo() : Redo();
        return;
    }
    switch (event.GetKeyCode()) {
    case WXK_BACK: if (!event.HasAnyModifiers()) { DeleteBackward(); return; } break;
    case WXK_DELETE: if (!event.HasAnyModifiers()) { DeleteForward(); return; } break;
    case WXK_RETURN: case WXK_NUMPAD_ENTER:
        if (!event.HasAnyModifiers()) {
            InsertText(shift ? wxString(wxUniChar(0x0B)) : wxString("\n"));
            return;
        }
        if (event.GetModifiers() == wxMOD_SHIFT) {
            InsertText(wxString(wxUniChar(0x0B)));
            return;
        }
        break;
    case WXK_LEFT: MoveCaret(caret - 1, shift); return;
    case WXK_RIGHT: MoveCaret(caret + 1, shift); return;
    case WXK_HOME: MoveCaret(event.ControlDown() ? 0 : m_control.GetLineIndex(m_control.GetLineFromChar(caret)), shift); return;
    case WXK_END: {
        if (event.ControlDown()) {
            MoveCaret(m_control.GetTextLength(), shift);
            return;
        }
        MoveCaret(LineEnd(m_control.GetLineFromChar(caret)), shift);
        return;
    }
    case WXK_PAGEUP: case WXK_PAGEDOWN:
        if (!event.HasAnyModifiers()) {
            StepPage(event.GetKeyCode() == WXK_PAGEUP ? -1 : 1);
            return;
        }
        break;
    case WXK_UP: case WXK_DOWN: {
        const int step = event.GetKeyCode() == WXK_UP ? -1 : 1;
        const int line = m_control.GetLineFromChar(caret) + step;
        const long start = m_control.GetLineIndex(line);
        // Lines count from 1, and a negative start means there is no such line. A plain arrow then
        // turns the page, while Shift+arrow stays, since a selection cannot span pages.
        if (line < 1 || start < 0) {
            if (!shift)
                StepPage(step);
            return;
        }
        // The column is counted in characters, not pixels. A caret at 12 on a line starting at 10
        // has column 2, so a line above starting at 4 gives 6, or that line's end if it is
        // shorter.
        const long column = caret - m_control.GetLineIndex(m_control.GetLineFromChar(caret));
        MoveCaret(std::min(start + column, LineEnd(line)), shift);
        return;
    }
    default: break;
    }
    event.Skip();
}

void CPreviewTextEditor::OnMouseDown(wxMouseEvent& event)
{
    SetFocus();
    const long pos = CharFromPoint(event.GetPosition());
    MoveCaret(pos, event.ShiftDown());
    wxPoint point = event.GetPosition();
    // The point lives on this stack frame, so the host may use the pointer only while it handles
    // the notice.
    Notify(kNoticeClick, reinterpret_cast<intptr_t>(&point));
}

void CPreviewTextEditor::OnMouseMove(wxMouseEvent& event)
{
    event.Skip();
    // Extends from the anchor that the button press set.
    if (event.Dragging() && event.LeftIsDown())
        MoveCaret(CharFromPoint(event.GetPosition()), true);
}

void CPreviewTextEditor::OnFocus(wxFocusEvent& event)
{
    event.Skip();
    Refresh(false);
    Notify(kNoticeFocus);
}

// ---------------------------------------------------------------- geometry

double CPreviewTextEditor::Scale() const
{
    const int page = m_ownPage ? m_control.GetPageWidth() : PageWidthTwips;
    return m_pageWidth > 0 && page > 0 ? double(m_pageWidth) / page : 0.0;
}

long CPreviewTextEditor::LineEnd(int line)
{
    const long next = m_control.GetLineIndex(line + 1);
    if (next < 0)
        return m_control.GetTextLength();
    // A line that a paragraph or line break closes ends before it; a wrapped one at the
    // next line's start.
    const std::u32string& text = m_control.Document().Text();
    // In "ab", newline, "cd" the second line starts at 3 and a newline stands at 2, so the first
    // line ends at 2. Without this step End would put the caret on the next line.
    return next > 0 && next <= long(text.size()) && (text[size_t(next - 1)] == U'\n' || text[size_t(next - 1)] == 0x0B)
               ? next - 1
               : next;
}

int CPreviewTextEditor::LineHeightPx()
{
    const int lines = std::max(1, m_control.GetLineCount());
    return std::max(1, int(m_control.GetTextHeight() / double(lines) * Scale() + 0.5));
}

int CPreviewTextEditor::LineTop(int line)
{
    const int lines = std::max(1, m_control.GetLineCount());
    const double lineTwips = m_control.GetTextHeight() / double(lines);
    return m_origin.y + int((m_control.GetPageMargins().top + (line - 1) * lineTwips) * Scale() + 0.5);
}

wxFont CPreviewTextEditor::FontAt(long pos)
{
    const CharRange saved = GetSel();
    // The format is read at the selection, so the selection moves briefly and is put back. This
    // goes straight to the control because the editor's own SetSel would also move the anchor and
    // ask for a repaint, even during painting.
    m_control.SetSel(pos, pos);
    CHARFORMAT2W cf;
    m_control.GetCharFormat(cf);
    m_control.SetSel(saved.cpMin, saved.cpMax);
    wxString face;
    for (char16_t ch : cf.szFaceName) {
        if (!ch)
            break;
        face += wxUniChar(static_cast<unsigned>(ch));
    }
    wxFont font(wxFontInfo().FaceName(face));
    const int height = cf.yHeight > 0 ? cf.yHeight : 480;
    // Scaled like the page: at 0.05, a height of 480 becomes 24 pixels. The minimum of 1 keeps the
    // size valid when the scale is 0.
    font.SetPixelSize(wxSize(0, std::max(1, int(height * Scale() + 0.5))));
    if (cf.dwEffects & CFE_BOLD)
        font.MakeBold();
    if (cf.dwEffects & CFE_ITALIC)
        font.MakeItalic();
    return font;
}

int CPreviewTextEditor::XOfPosition(long pos, int line)
{
    const std::u32string& text = m_control.Document().Text();
    if (line < 1)
        line = m_control.GetLineFromChar(pos);
    const long start = std::max(0L, m_control.GetLineIndex(line));
    long next = m_control.GetLineIndex(line + 1);
    if (next < 0)
        next = long(text.size());
    auto piece = [&](long from, long to) {
        wxString s;
        for (long i = std::max(0L, from); i < std::min(to, long(text.size())); ++i)
            if (text[size_t(i)] >= 32)
                s += wxUniChar(static_cast<unsigned>(text[size_t(i)]));
        return s;
    };
    wxMemoryDC dc;
    // The whole line is measured in the font at its start. At the very end of the text there is no
    // character to ask, so the one before it is used.
    dc.SetFont(FontAt(start < long(text.size()) ? start : std::max(0L, start - 1)));
    const int before = dc.GetTextExtent(piece(start, pos)).x;
    const int whole = dc.GetTextExtent(piece(start, next)).x;
    const PageMargins& margins = m_control.GetPageMargins();
    const int left = m_origin.x + int(margins.left * Scale());
    const int usable = int(m_control.GetUsableWidth() * Scale());
    ParaFormatRecord pf;
    m_control.GetParaFormat(pf);
    int x = left;
    if (pf.wAlignment == PFA_CENTER)
        x += (usable - whole) / 2;
    else if (pf.wAlignment == PFA_RIGHT)
        x += usable - whole;
    return x + before;
}

wxRect CPreviewTextEditor::GetCaretRect()
{
    const CharRange sel = GetSel();
    const long caret = sel.cpMin == m_anchor ? sel.cpMax : sel.cpMin;
    const int line = m_control.GetLineFromChar(caret);
    return wxRect(XOfPosition(caret), LineTop(line), 2, LineHeightPx());
}

long CPreviewTextEditor::CharFromPoint(const wxPoint& point)
{
    const int lines = std::max(1, m_control.GetLineCount());
    int line = 1;
    while (line < lines && LineTop(line + 1) <= point.y)
        ++line;
    const long start = std::max(0L, m_control.GetLineIndex(line));
    const long end = LineEnd(line);
    long best = start;
    int bestDistance = INT32_MAX;
    for (long pos = start; pos <= end; ++pos) {
        const int distance = std::abs(XOfPosition(pos, line) - point.x);
        // Every caret position of the line is measured and the nearest kept; on a tie the earlier
        // one wins.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = pos;
        }
    }
    return best;
}

// ---------------------------------------------------------------- painting

void CPreviewTextEditor::OnPaint(wxPaintEvent&)
{
    // The paint DC must be created even while redrawing is off, or the system would keep asking
    // for the same area to be painted.
    wxPaintDC dc(this);
    if (m_redrawOff > 0)
        return;
    cairo_t* cr = CairoOf(dc);
    if (!cr)
        return;
    cairo_save(cr);
    if (m_fill) {
        cairo_set_source_rgb(cr, m_fill->Red() / 255.0, m_fill->Green() / 255.0, m_fill->Blue() / 255.0);
        cairo_paint(cr);
    } else if (m_background) {
        m_background(cr, GetRect());
    } else {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    cairo_restore(cr);
    if (m_pageWidth > 0) {
        cairo_save(cr);
        cairo_translate(cr, m_origin.x, m_origin.y);
        // The whole page is drawn from its shifted origin, and the window clips it to the edited
        // region.
        m_control.PrintPageToDC(cr, m_pageWidth, 0, m_ownPage);
        cairo_restore(cr);
    }
    const CharRange sel = GetSel();
    if (sel.cpMin != sel.cpMax && m_pageWidth > 0) {
        // The selection: a tint over each of its lines.
        const int first = m_control.GetLineFromChar(sel.cpMin);
        const int last = m_control.GetLineFromChar(sel.cpMax);
        const int height = LineHeightPx();
        cairo_set_source_rgba(cr, 0.2, 0.45, 1.0, 0.45);
        for (int line = first; line <= last; ++line) {
            const long start = line == first ? sel.cpMin : m_control.GetLineIndex(line);
            const long end = line == last ? sel.cpMax : LineEnd(line);
            const int x0 = XOfPosition(start, line);
            // At least 4 pixels wide, so an empty line inside the selection still shows.
            const int x1 = std::max(XOfPosition(end, line), x0 + 4);
            cairo_rectangle(cr, x0, LineTop(line), x1 - x0, height);
        }
        // All the rectangles are filled as one path, so lines that overlap by a rounding pixel are
        // not tinted twice.
        cairo_fill(cr);
    }
    if (HasFocus() && !m_readOnly && m_pageWidth > 0) {
        const wxRect caret = GetCaretRect();
        // White with the difference operator inverts what lies beneath, so the caret shows on
        // light and dark pictures alike.
        cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_rectangle(cr, caret.x, caret.y, caret.width, caret.height);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
}

/*
 * Small additions to stock controls: how they paint, follow the mouse, scroll or fill themselves.
 * Those that paint work from stored state: a setter changes a member and asks for a refresh, and
 * the paint handler or the virtual list's callbacks read it later. The longest path is the drag
 * out of the content list: the press remembers the row, a far enough move lets Dragging put the
 * insert mark and drop position on the tree, and the release sends EVT_CONTENT_DROPPED to the
 * parent. Pictures come from the shared command icon provider, which may be empty.
 */
#include "controls/gui/SmallControls.h"

#include "controls/gui/ControlHooks.h"
#include "controls/gui/DialogHelpers.h"
#include "platform/Profile.h"

#include <wx/aui/auibar.h>
#include <wx/dcbuffer.h>
#include <wx/fontenum.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

wxDEFINE_EVENT(EVT_CONTENT_DROPPED, wxCommandEvent);

namespace {

// One setting for all content lists, as its accessors use no list's own state; GetEntryTip reads
// it at each call, so a change needs no refill.
bool g_showFullTextTips = false;

} // namespace

// ---------------------------------------------------------------- blinking button

void CBlinkingButton::ToggleBlinkPhase()
{
    // Nothing here keeps time: each call flips the phase once, so the caller's rhythm is the blink
    // rate.
    m_phase = !m_phase;
    Show();
}

void CBlinkingButton::StopBlinking()
{
    // Showing the phase after clearing it makes sure the tool does not stay highlighted when
    // blinking ends mid-phase.
    m_phase = false;
    Show();
}

void CBlinkingButton::Show()
{
    if (!m_bar)
        return;
    // The highlighted look of a tool stands for the blink colour.
    m_bar->SetToolSticky(m_toolId, m_phase);
    m_bar->Refresh();
}

// ---------------------------------------------------------------- picture button

CColorButton::CColorButton(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size == wxDefaultSize ? wxSize(24, 24) : size, wxBORDER_NONE)
{
    // wxAutoBufferedPaintDC requires this style; the paint handler then has to cover the whole
    // area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CColorButton::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CColorButton::OnLeftDown, this);
    // The second press of a quick pair arrives as a double click, not as a button-down; without
    // this binding its release would find m_pressed false and the click would be lost.
    Bind(wxEVT_LEFT_DCLICK, &CColorButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CColorButton::OnLeftUp, this);
    // Once the capture is taken away the release may never arrive, so the pressed look is dropped
    // here and no click follows.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        m_pressed = false;
        Refresh(false);
    });
}

void CColorButton::OnLeftDown(wxMouseEvent& event)
{
    m_pressed = true;
    // The capture brings the release here even when the pointer has left the button, so m_pressed
    // cannot stay set.
    if (!HasCapture())
        CaptureMouse();
    Refresh(false);
    event.Skip();
}

void CColorButton::OnLeftUp(wxMouseEvent& event)
{
    // Kept before the flag is cleared, since the click test below needs it; a release without a
    // press here sends nothing.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (HasCapture())
        ReleaseMouse();
    Refresh(false);
    // A click is a press and a release both on the button.
    if (wasPressed && wxRect(GetClientSize()).Contains(event.GetPosition())) {
        wxCommandEvent click(wxEVT_BUTTON, GetId());
        click.SetEventObject(this);
        ProcessWindowEvent(click);
    }
    event.Skip();
}

unsigned CColorButton::PictureId() const
{
    // Disabled wins: m_state chooses the picture only while the button is enabled.
    if (!m_enabledFlag)
        return 287;
    return m_state ? 617 : 618;
}

void CColorButton::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxRect rect(GetClientSize());
    int flags = m_enabledFlag ? 0 : static_cast<int>(wxCONTROL_DISABLED);
    if (m_pressed)
        flags |= wxCONTROL_PRESSED;
    wxRendererNative::Get().DrawPushButton(this, dc, rect, flags);
    const CommandIconProvider& provider = GetCommandIconProviderForControls();
    if (provider) {
        // Without a provider or a valid picture the bare button face remains. The 16-pixel picture
        // is centred: in a client width of 24 it starts at (24 - 16) / 2 = 4.
        const wxBitmap picture = provider(PictureId(), 16);
        if (picture.IsOk())
            dc.DrawBitmap(picture, (rect.width - 16) / 2, (rect.height - 16) / 2, true);
    }
}

// ---------------------------------------------------------------- colour list

CColorListCtrl::CColorListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxListCtrl(parent, id, pos, size, wxLC_REPORT | wxLC_VIRTUAL)
{
}

long CColorListCtrl::InsertColorItem(long index, const wxString& text, const wxColour& colour)
{
    if (index < 0 || index > static_cast<long>(m_rows.size()))
        index = static_cast<long>(m_rows.size());
    m_rows.insert(m_rows.begin() + index, {text, colour});
    // A virtual list knows its length only from this count, so it has to follow every change of
    // m_rows.
    SetItemCount(static_cast<long>(m_rows.size()));
    Refresh();
    return index;
}

wxColour CColorListCtrl::GetRowColour(long row) const
{
    return row >= 0 && row < static_cast<long>(m_rows.size()) ? m_rows[row].colour : wxColour();
}

wxString CColorListCtrl::OnGetItemText(long item, long column) const
{
    return column == 0 && item < static_cast<long>(m_rows.size()) ? m_rows[item].text : wxString();
}

wxItemAttr* CColorListCtrl::OnGetItemColumnAttr(long item, long column) const
{
    // The list receives a pointer, so the attribute must outlive the call and is a member; each
    // call resets and overwrites it. Only column 1 shows the row's colour.
    m_attr = wxItemAttr();
    m_attr.SetBackgroundColour(column == 1 && item < static_cast<long>(m_rows.size())
                                   ? m_rows[item].colour
                                   : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    return &m_attr;
}

// ---------------------------------------------------------------- colour static

CColorStatic::CColorStatic(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                           const wxSize& size, long style)
    : wxStaticText(parent, id, label, pos, size, style)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    SetForegroundColour(*wxBLACK);
}

void CColorStatic::SetTextColor(const wxColour& colour)
{
    SetForegroundColour(colour);
    Refresh();
    // Paints at once instead of waiting for the next turn of the event loop.
    Update();
}

void CColorStatic::SizeToText()
{
    // Only the width follows the label, measured in the current font; the height is kept.
    const int width = GetTextExtent(GetLabel()).x;
    SetSize(width, GetSize().y);
    Refresh();
}

// ---------------------------------------------------------------- content list

CContentListBox::CContentListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : CContextMenuListBox(parent, id, -1, -1, pos, size)
{
    Bind(wxEVT_LEFT_DOWN, &CContentListBox::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CContentListBox::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CContentListBox::OnLeftUp, this);
}

void CContentListBox::SetShowFullTextTips(bool on)
{
    g_showFullTextTips = on;
}

bool CContentListBox::GetShowFullTextTips()
{
    return g_showFullTextTips;
}

int CContentListBox::FillEntries(const std::vector<SlideReference>& references, wxTextCtrl* edit,
                                 wxUniChar currentType, int currentNumber, bool matchFirst)
{
    // The copy keeps the texts for GetEntryTip, which looks them up by list index, so the entries
    // have to stay in the order of the references.
    m_references = references;
    Clear();
    for (const SlideReference& reference : references)
        Append(reference.name);
    const int index = FindContentEntryIndex(references, currentType, currentNumber, matchFirst);
    // ChangeValue sends no text event, so filling does not look like typing, and DiscardEdits
    // clears the modified mark. When no entry matches, the edit is left as it was.
    if (index >= 0 && edit) {
        if (index < static_cast<int>(GetCount()))
            edit->ChangeValue(GetString(index));
        edit->DiscardEdits();
    }
    return index;
}

// No song in the tree means no tip. Otherwise the tip is the reference's full text when that
// setting is on and the index is valid, or else the entry's own line.
wxString CContentListBox::GetEntryTip(int index) const
{
    if (!m_tree || !m_tree->HasSong())
        return wxString();
    if (g_showFullTextTips && index >= 0 && index < static_cast<int>(m_references.size()))
        return m_references[index].text;
    return index >= 0 && index < static_cast<int>(GetCount()) ? GetString(index) : wxString();
}

// Runs for every move of a drag and answers whether a drop is possible at the point. Its side
// effects matter as much: it scrolls the tree, moves the insert mark and stores the drop position
// on the tree, where it stays for the drop.
int CContentListBox::Dragging(const wxPoint& screenPoint)
{
    if (!m_tree)
        return DRAG_NODROP;
    wxRect area = m_tree->GetTreeScreenRect();
    // Takes 1 pixel off the left and right and 3 off the top and bottom, so the tree's very edge
    // does not count as a target.
    area.Deflate(1, 3);
    if (!area.Contains(screenPoint)) {
        m_tree->RemoveInsertMark();
        return DRAG_NODROP;
    }
    const wxPoint client = m_tree->TreeScreenToClient(screenPoint);
    const wxTreeItemId hit = m_tree->HitTestItem(client);
    const wxTreeItemId firstRoot = m_tree->GetFirstRoot();
    // Near the top the tree scrolls up.
    if (client.y >= 2 && client.y <= 9 && hit.IsOk() && hit != firstRoot) {
        // Each move inside the narrow top band reveals one more row; the first root is excluded
        // above.
        const wxTreeItemId previous = m_tree->GetPrevVisibleItem(hit);
        if (previous.IsOk()) {
            m_tree->ScrollToFirstVisible(previous);
            m_tree->EnsureItemVisible(previous);
        }
    }
    const wxTreeItemId last = m_tree->GetLastVisibleItem();
    if (hit.IsOk() && hit != last) {
        // The first root and its collapsed direct children are accepted without asking; for other
        // rows RefusesDrop decides.
        const bool free = hit == firstRoot ||
                          (m_tree->GetParentItem(hit) == firstRoot && !m_tree->IsItemExpanded(hit));
        if (!free && m_tree->RefusesDrop(hit, 1)) {
            m_tree->RemoveInsertMark();
            return DRAG_NODROP;
        }
        m_tree->SetInsertMarkAfter(hit);
        if (client.y > 100)
            m_tree->EnsureItemVisible(hit);
        m_tree->SetDropPosition(m_tree->GetItemPosition(hit));
        return DRAG_COPY;
    }
    // Reached on the last visible row or where no row is hit. The position is one past the last
    // row's, so 7 gives 8; a tree with no visible row gets neither mark nor position but still
    // answers copy.
    if (last.IsOk()) {
        m_tree->SetInsertMarkAfter(last);
        m_tree->EnsureItemVisible(last);
        m_tree->SetDropPosition(m_tree->GetItemPosition(last) + 1);
    }
    return DRAG_COPY;
}

void CContentListBox::Dropped(int sourceIndex, const wxPoint& screenPoint)
{
    if (sourceIndex < 0 || !m_tree)
        return;
    if (m_tree->GetTreeScreenRect().Contains(screenPoint) && GetParent()) {
        // The event carries the source row as its int. It is handled before the insert mark is
        // removed below, so the handler runs while the mark still stands.
        wxCommandEvent dropped(EVT_CONTENT_DROPPED, GetId());
        dropped.SetEventObject(this);
        dropped.SetInt(sourceIndex);
        GetParent()->GetEventHandler()->ProcessEvent(dropped);
    }
    m_tree->RemoveInsertMark();
}

void CContentListBox::OnLeftDown(wxMouseEvent& event)
{
    // A press on empty space gives a negative index, which makes OnMotion ignore the moves that
    // follow.
    m_dragIndex = HitTest(event.GetPosition());
    m_downAt = event.GetPosition();
    m_dragging = false;
    event.Skip();
}

void CContentListBox::OnMotion(wxMouseEvent& event)
{
    event.Skip();
    if (m_dragIndex < 0 || !event.LeftIsDown())
        return;
    if (!m_dragging) {
        const wxPoint moved = event.GetPosition() - m_downAt;
        // The distance is the sum of both axes: 2 right and 1 down is 3 and still a click, 2 and 2
        // is 4 and starts the drag.
        if (std::abs(moved.x) + std::abs(moved.y) < 4)
            return;
        // No capture of our own: the press's grab already brings every move and the
        // release here, and a second grab breaks it, so the list never saw the drop.
        m_dragging = true;
    }
    const int answer = Dragging(ClientToScreen(event.GetPosition()));
    SetCursor(wxCursor(answer == DRAG_COPY ? wxCURSOR_ARROW : wxCURSOR_NO_ENTRY));
}

void CContentListBox::OnLeftUp(wxMouseEvent& event)
{
    event.Skip();
    if (m_dragging) {
        SetCursor(wxNullCursor);
        Dropped(m_dragIndex, ClientToScreen(event.GetPosition()));
    }
    // Reset on every release, dragged or not, so a later move cannot continue with an old row.
    m_dragging = false;
    m_dragIndex = -1;
}

// ---------------------------------------------------------------- hidden scroll bars

CListCtrlHiddenSB::CListCtrlHiddenSB(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style)
    : wxListCtrl(parent, id, pos, size, style)
{
}

// Works in two calls: mode 2 only notes which bars to hide, and mode 1 then does it, ignoring its
// own bars argument. The codes are 0 for the horizontal bar, 1 for the vertical and 3 for both;
// other modes do nothing.
void CListCtrlHiddenSB::HideScrollBars(int mode, int bars)
{
    if (mode == 2) {
        // The bars go at the next change of the list's size (mode 1 makes it).
        m_bars = bars;
        m_pending = true;
        return;
    }
    if (mode != 1)
        return;
    wxSize size = GetClientSize();
    // The list grows by the thickness of each hidden bar. With a client area of 200 x 100, bars 15
    // thick and code 3, it becomes 215 x 115; code 0 adds only to the height.
    if (m_bars != 0)
        size.x += wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    if (m_bars != 1)
        size.y += wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this);
    if (m_bars == 0 || m_bars == 1 || m_bars == 3) {
        SetSize(size);
        // The grown window keeps the bars out of sight.
        ApplyHiddenBars();
    }
    m_pending = false;
}

void CListCtrlHiddenSB::ApplyHiddenBars()
{
    if (m_bars != 0 && m_bars != 1 && m_bars != 3)
        return;
    const bool hideHorizontal = m_bars == 0 || m_bars == 3;
    const bool hideVertical = m_bars == 1 || m_bars == 3;
    // The list itself scrolls its rows and owns the bars.
    ShowScrollbars(hideHorizontal ? wxSHOW_SB_NEVER : wxSHOW_SB_DEFAULT,
                   hideVertical ? wxSHOW_SB_NEVER : wxSHOW_SB_DEFAULT);
}

// ---------------------------------------------------------------- message window

CMessageWnd::CMessageWnd(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                         const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetLabel(text);
    wxFont font(wxFontInfo().Family(wxFONTFAMILY_SWISS).Bold().FaceName(MessageFaceName()));
    // A width of 0 lets the font keep its natural proportions for the given height.
    font.SetPixelSize(wxSize(0, ScaleByDpi(18)));
    SetFont(font);
    Bind(wxEVT_PAINT, &CMessageWnd::OnPaint, this);
}

wxString CMessageWnd::MessageFaceName()
{
    // The order is the preference: the first installed face wins. An empty result names no face,
    // which leaves the choice to the family.
    for (const char* face : {"Noto Sans", "DejaVu Sans", "FreeSans", "Liberation Sans"})
        if (wxFontEnumerator::IsValidFacename(face))
            return face;
    return wxString();
}

void CMessageWnd::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    dc.DrawLabel(GetLabel(), wxRect(GetClientSize()), wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
}

// ---------------------------------------------------------------- image list

bool CCVImageList::CreateFromIcons(int size, const unsigned* iconIds, int count)
{
    if (!Create(size, size, true, count))
        return false;
    const CommandIconProvider& provider = GetCommandIconProviderForControls();
    // Every id must add exactly one image, because users address images by position. If iconIds[2]
    // had no icon and were left out, iconIds[3] would land at index 2, so an empty bitmap fills
    // the gap.
    for (int i = 0; i < count; ++i) {
        wxBitmap icon = provider ? provider(iconIds[i], size) : wxBitmap();
        if (!icon.IsOk())
            icon = wxBitmap(size, size);
        Add(icon);
    }
    return true;
}

// ---------------------------------------------------------------- CStatusBarPaintLater

void CStatusBarPaintLater::SetStatusTextUnpainted(const wxString& text, int pane)
{
    // SetStatusText calls DoUpdateStatusText before it returns, so the flag needs to be set only
    // around this one call.
    m_later = true;
    SetStatusText(text, pane);
    m_later = false;
}

void CStatusBarPaintLater::DoUpdateStatusText(int pane)
{
    if (!m_later) {
        wxStatusBar::DoUpdateStatusText(pane);
        return;
    }
    // The base has already stored the text, so marking the pane's rectangle is enough and the next
    // ordinary paint shows it. A pane without a rectangle is left alone.
    wxRect rect;
    if (GetFieldRect(pane, rect))
        Refresh(true, &rect);
}

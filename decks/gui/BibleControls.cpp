/*
 * Three owner-side widgets for choosing a Bible version and passage and for showing search hits.
 * Choices flow outward as queued events: a new version found by typing, or a passage finished in
 * the picker, asks the host to run the query, while the picker also reports completed and backward
 * steps. Inside the picker, a grid click or key becomes a list box event that drives the step
 * object, whose rows and prompt then go back into the grid. The excerpt list takes hits from a
 * search and puts off fonts, labels and text splitting until a row is measured or drawn.
 */
#include "decks/gui/BibleControls.h"

#include "controls/gui/IconButton.h"
#include "decks/BibleStrings.h"
#include "decks/BibleVersions.h"
#include "platform/StringTable.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

wxDEFINE_EVENT(EVT_BIBLE_RUN_QUERY, wxCommandEvent);
wxDEFINE_EVENT(EVT_BIBLE_PICKER_STEP, wxCommandEvent);

namespace {
constexpr int kTypeAheadTimer = 11;
constexpr int kTypeAheadMs = 1000;
constexpr unsigned kBackTip = 41827;

// Does nothing without a target. The event is handled only after the current handler returns, so
// callers set the combo box or selection first and the host then reads the final value. The queue
// owns and deletes the event, but the sender is held as a plain pointer and must still exist when
// the host looks at it.
void PostRunQuery(wxWindow* target, wxObject* sender)
{
    if (!target)
        return;
    auto* event = new wxCommandEvent(EVT_BIBLE_RUN_QUERY, ID_BIBLE_RUN_QUERY_MESSAGE);
    event->SetEventObject(sender);
    wxQueueEvent(target, event);
}
} // namespace

// ---------------------------------------------------------------- version combo box

CBibleVersionComboBox::CBibleVersionComboBox(wxWindow* parent, wxWindowID id)
    : CTooltipComboBox(parent, id, 0, -1, false, wxDefaultPosition, wxDefaultSize, wxCB_READONLY),
      m_timer(this, kTypeAheadTimer)
{
    Bind(wxEVT_KEY_DOWN, &CBibleVersionComboBox::OnKeyDown, this);
    // The timer is started as a repeating one; stopping it at its first tick makes it act once per
    // pause in typing.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        m_timer.Stop();
        m_typed.clear();
    }, kTypeAheadTimer);
}

// Rebuilds the list while keeping the user's version by name, since its index may shift when
// versions come or go. The old value must be read before Clear drops it. If that name is gone, or
// nothing was chosen, the first entry is selected; an empty list is left without a selection. No
// run query is posted from here.
void CBibleVersionComboBox::FillComboBox()
{
    const wxString selected = GetValue();
    Clear();
    for (const wxString& name : GetBibleVersions()->GetComboEntries())
        InsertItem(static_cast<int>(GetCount()), name);
    int index = selected.empty() ? wxNOT_FOUND : FindString(selected, true);
    if (index == wxNOT_FOUND && GetCount() > 0)
        index = 0;
    if (index != wxNOT_FOUND)
        SetSelection(index);
}

std::vector<wxString> CBibleVersionComboBox::GetNames() const
{
    std::vector<wxString> names;
    for (unsigned i = 0; i < GetCount(); ++i)
        names.push_back(GetString(i));
    return names;
}

// Letters, digits and blanks are consumed, so the control's own key handling does not see them and
// move the selection a second time. Any other key ends the typed prefix and is passed on.
void CBibleVersionComboBox::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == WXK_SPACE) {
        const wxUniChar ch = event.GetUnicodeKey() != WXK_NONE ? wxUniChar(event.GetUnicodeKey()) : wxUniChar(key);
        TypeAhead(ch);
        return;
    }
    m_timer.Stop();
    m_typed.clear();
    event.Skip();
}

// Adds the character to the prefix and selects the entry it leads to. Typing K and then J within a
// second looks up "KJ", while a longer pause makes J a new prefix. A negative index leaves the
// selection alone but keeps the prefix. The query is posted only when the selection moves, so
// further letters that fit the same entry do not run it again.
void CBibleVersionComboBox::TypeAhead(wxUniChar ch)
{
    m_typed << ch;
    m_timer.Stop();
    const int index = VersionTypeAheadIndex(GetNames(), m_typed);
    if (index >= 0) {
        const bool changed = index != GetSelection();
        SetSelection(index);
        if (changed)
            PostRunQuery(GetParent(), this);
    }
    m_timer.Start(kTypeAheadMs, wxTIMER_CONTINUOUS);
}

// ---------------------------------------------------------------- picker grid

CPickerGrid::CPickerGrid(wxWindow* parent, wxWindowID id)
    : wxScrolledCanvas(parent, id, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxBORDER_THEME | wxWANTS_CHARS)
{
    // wxAutoBufferedPaintDC needs this style, and OnPaint clears the whole background itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // One vertical scroll unit is one line of the grid; there is no horizontal scrolling.
    SetScrollRate(0, RowHeight());
    Bind(wxEVT_PAINT, &CPickerGrid::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CPickerGrid::OnLeftDown, this);
    // The wxWANTS_CHARS style above lets Return arrive here instead of being taken for dialog
    // navigation.
    Bind(wxEVT_KEY_DOWN, &CPickerGrid::OnKeyDown, this);
    Bind(wxEVT_SIZE, &CPickerGrid::OnSize, this);
}

int CPickerGrid::RowHeight() const
{
    return GetCharHeight() + FromDIP(4);
}

// The 12 units added to the text are the 6 that OnPaint indents by plus 6 at the right. In a
// client area 200 wide, an entry needing 142 gives a left column of 142 and leaves 58 for the
// right one; with entries of at most 100 both get half.
int CPickerGrid::LeftWidth() const
{
    // Half the width, or the widest left-column entry when that is wider.
    int widest = 0;
    wxClientDC dc(const_cast<CPickerGrid*>(this));
    dc.SetFont(GetFont());
    for (const CPickerRow& row : m_rows)
        if (row.left)
            widest = std::max(widest, dc.GetTextExtent(row.text).x + FromDIP(12));
    return std::max(GetClientSize().x / 2, widest);
}

// Without keepSelection the first row is selected and the view goes to the top, so the keyboard
// works at once. With it, the selected index and scroll position stay as they are and the index is
// not checked against the new rows.
void CPickerGrid::SetRows(const std::vector<CPickerRow>& rows, bool keepSelection)
{
    m_rows = rows;
    if (!keepSelection)
        m_selection = m_rows.empty() ? -1 : 0;
    UpdateVirtualSize();
    if (!keepSelection)
        Scroll(0, 0);
    wxScrolledCanvas::Refresh();
}

// An index out of range means no selection, stored as -1. No event is sent; that is left to
// Activate.
void CPickerGrid::SetSelection(int index)
{
    m_selection = index >= 0 && index < static_cast<int>(m_rows.size()) ? index : -1;
    wxScrolledCanvas::Refresh();
}

// Only left rows open a new line, as a right row shares the line of its left neighbour. Five rows
// in the order left, right, left, right, left need three lines.
void CPickerGrid::UpdateVirtualSize()
{
    int leftCount = 0;
    for (const CPickerRow& row : m_rows)
        leftCount += row.left ? 1 : 0;
    SetVirtualSize(-1, leftCount * RowHeight());
}

wxRect CPickerGrid::GetRowRect(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_rows.size()))
        return wxRect();
    // Rows go in pairs: the left value, then its right neighbour.
    int line = 0;
    for (int i = 0; i < index; ++i)
        if (m_rows[static_cast<size_t>(i)].left)
            ++line;
    const bool left = m_rows[static_cast<size_t>(index)].left;
    if (!left)
        --line;
    const int w = LeftWidth();
    wxRect rect(left ? 0 : w, line * RowHeight(), left ? w : GetClientSize().x - w, RowHeight());
    // From here the rectangle is in scrolled client coordinates, which both HitTest and OnPaint
    // rely on.
    rect.SetPosition(CalcScrolledPosition(rect.GetPosition()));
    return rect;
}

int CPickerGrid::HitTest(const wxPoint& point) const
{
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i)
        if (GetRowRect(i).Contains(point))
            return i;
    return -1;
}

void CPickerGrid::OnPaint(wxPaintEvent&)
{
    // The device context is not shifted for scrolling, because GetRowRect has already done so;
    // preparing it too would move the rows twice.
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    dc.SetFont(GetFont());
    const wxRect visible(wxPoint(0, 0), GetClientSize());
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        const wxRect rect = GetRowRect(i);
        if (!rect.Intersects(visible))
            continue;
        const bool selected = i == m_selection;
        if (selected) {
            dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.DrawRectangle(rect);
        }
        dc.SetTextForeground(wxSystemSettings::GetColour(selected ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT));
        dc.DrawText(m_rows[static_cast<size_t>(i)].text, rect.x + FromDIP(6), rect.y + FromDIP(2));
    }
}

// The column widths depend on the client width, so the whole grid is repainted and not just the
// newly exposed strip.
void CPickerGrid::OnSize(wxSizeEvent& event)
{
    event.Skip();
    UpdateVirtualSize();
    wxScrolledCanvas::Refresh();
}

// The event is handled before this returns, and the picker's handler may replace m_rows meanwhile.
// Callers should not use row data or indexes from before the call afterwards.
void CPickerGrid::Activate()
{
    wxCommandEvent event(wxEVT_LISTBOX_DCLICK, GetId());
    event.SetEventObject(this);
    event.SetInt(m_selection);
    ProcessWindowEvent(event);
}

// A single click both selects and activates; a click beside the rows only takes the focus.
void CPickerGrid::OnLeftDown(wxMouseEvent& event)
{
    SetFocus();
    const int hit = HitTest(event.GetPosition());
    if (hit < 0)
        return;
    SetSelection(hit);
    Activate();
}

void CPickerGrid::OnKeyDown(wxKeyEvent& event)
{
    const int count = static_cast<int>(m_rows.size());
    switch (event.GetKeyCode()) {
    case WXK_SPACE:
    case WXK_RETURN:
        if (m_selection >= 0)
            Activate();
        return;
    // The ends are clamped, without wrapping. From no selection, Down goes to row 0; in an empty
    // grid both arrows end at -1 through the range check in SetSelection.
    case WXK_DOWN: SetSelection(std::min(count - 1, m_selection + 1)); return;
    case WXK_UP: SetSelection(std::max(0, m_selection - 1)); return;
    default: event.Skip(); return;
    }
}

// ---------------------------------------------------------------- picker

CBiblePicker::CBiblePicker(wxWindow* parent, CBibleBookList& books, wxComboCtrl* combo, wxWindow* owner)
    : wxPanel(parent, 357), m_books(books), m_combo(combo), m_owner(owner)
{
    m_prompt = new wxStaticText(this, 1648, StringTable::Load(kPickBook));
    m_back = new CIconButton(this, 1377, StringTable::Load(76003));
    m_back->SetToolTip(StringTable::Load(kBackTip));
    m_back->SetShowText(true);
    m_back->Disable();
    m_grid = new CPickerGrid(this, 1649);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_prompt, wxSizerFlags(1).CenterVertical());
    top->Add(m_back, wxSizerFlags().Border(wxLEFT, FromDIP(4)));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top, wxSizerFlags().Expand().Border(wxBOTTOM, FromDIP(5)));
    sizer->Add(m_grid, wxSizerFlags(1).Expand());
    SetSizer(sizer);
    m_grid->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent& e) { ClickRow(e.GetInt()); });
    m_back->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBack(); });
    // This loads the books into the steps but shows no rows; the grid stays empty until Refresh,
    // for instance through ResetToBooks.
    FillBooks();
}

// Numbers and names are copied, so a changed book list needs another call. Chapter and verse
// limits are asked of m_books when needed, which is why the book list must outlive the picker.
void CBiblePicker::FillBooks()
{
    CBiblePickerSteps::Books books;
    books.numbers = m_books.GetNumbers();
    for (const wxString& name : m_books.GetNames())
        books.names.push_back(name);
    books.lastChapter = [this](int book) { return m_books.GetLastChapter(book); };
    books.lastVerse = [this](int book, int chapter) { return m_books.GetLastVerse(book, chapter); };
    m_steps.SetBooks(std::move(books));
}

void CBiblePicker::ResetToBooks()
{
    FillBooks();
    m_steps.Reset();
    Refresh();
}

// Rebuilds the picker from the current step and then repaints, so even a plain repaint request
// made through this method refills the grid. At step 4 the grid keeps its selection and scroll
// position; at the others it starts again at the top.
void CBiblePicker::Refresh(bool eraseBackground, const wxRect* rect)
{
    wxBusyCursor wait;
    std::vector<CPickerRow> rows = m_grid->GetRows();
    const bool endStep = m_steps.GetStep() == 4;
    const unsigned prompt = m_steps.Refresh(rows);
    m_grid->SetRows(rows, endStep);
    m_back->Enable(m_steps.IsBackEnabled());
    m_prompt->SetLabel(StringTable::Load(prompt));
    wxPanel::Refresh(eraseBackground, rect);
}

// Hands the row and the combo box text to the steps, which decide the outcome and may change the
// text. With None nothing is written or redrawn. Otherwise the text goes into the combo box before
// the query is queued, so the host finds the full passage there.
void CBiblePicker::ClickRow(int index)
{
    const std::vector<CPickerRow>& rows = m_grid->GetRows();
    if (index < 0 || index >= static_cast<int>(rows.size()))
        return;
    wxBusyCursor wait;
    wxString text = m_combo ? m_combo->GetValue() : wxString();
    // A copy, because the reference above points into the grid, whose rows are replaced by
    // Refresh.
    const CPickerRow row = rows[static_cast<size_t>(index)];
    const auto outcome = m_steps.Click(row, text);
    if (outcome == CBiblePickerSteps::Outcome::None)
        return;
    if (m_combo)
        m_combo->SetValue(text);
    Refresh();
    if (outcome == CBiblePickerSteps::Outcome::Completed) {
        PostRunQuery(m_owner, this);
        Notify(true);
    }
}

// When the steps cannot go back, the combo box keeps its text. The notice is queued, so the owner
// receives it after the Refresh below has run.
void CBiblePicker::OnBack()
{
    wxString text;
    if (!m_steps.Back(text))
        return;
    if (m_combo)
        m_combo->SetValue(text);
    Notify(false);
    Refresh();
}

void CBiblePicker::Notify(bool completed)
{
    if (!m_owner)
        return;
    auto* event = new wxCommandEvent(EVT_BIBLE_PICKER_STEP, ID_BIBLE_PICKER_STEP_MESSAGE);
    event->SetInt(completed ? 1 : 0);
    event->SetExtraLong(completed ? 1 : 0);
    wxQueueEvent(m_owner, event);
}

// ---------------------------------------------------------------- excerpt list

const wxColour CExcerptListCtrl::kLabel(75, 0, 130);
const wxColour CExcerptListCtrl::kMatch(255, 0, 0);
const wxColour CExcerptListCtrl::kHighlight(238, 232, 170);

CExcerptListCtrl::CExcerptListCtrl(wxWindow* parent, wxWindowID id, bool multiple, bool deckLook)
    : wxVListBox(parent, id, wxDefaultPosition, wxDefaultSize, (multiple ? wxLB_MULTIPLE : 0) | wxBORDER_THEME),
      m_deckLook(deckLook)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
}

// Runs at the first measuring or drawing and is const for that reason, with the fonts as mutable
// members. The match font is the label font with an underline, so a change to the label's weight
// also reaches the match.
void CExcerptListCtrl::InitFonts() const
{
    if (m_fontsMade)
        return;
    m_normal = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    m_label = m_normal;
    m_label.SetWeight(wxFONTWEIGHT_THIN);
    m_match = m_label;
    m_match.SetUnderlined(true);
    m_fontsMade = true;
}

void CExcerptListCtrl::RemoveAll()
{
    m_hits.clear();
    SetItemCount(0);
    wxVListBox::Refresh();
}

// Set scope, firstBook and lastBook before calling. The old excerpts are moved out before
// RemoveAll clears the rows, or there would be no buffers to reuse. The returned count equals the
// number of rows.
unsigned CExcerptListCtrl::Search(CBibleBookList& books, const wxString& text, wxString& message)
{
    wxBusyCursor wait;
    // The search refills the shown excerpts, reusing their string buffers.
    std::vector<CExcerpt> hits;
    hits.reserve(m_hits.size());
    for (CExcerptRow& row : m_hits)
        hits.push_back(std::move(row.hit));
    RemoveAll();
    // Single quotes are kept doubled, as the search stores its pattern.
    wxString pattern = text;
    // A typed don't is kept as don''t. SearchBible receives the text as typed; the doubled form is
    // what GetSearchText returns and OnDrawItem splits by.
    pattern.Replace(wxT("'"), wxT("''"));
    m_searchText = pattern;
    const unsigned count = SearchBible(books, text, scope, firstBook, lastBook, hits, message);
    hits.resize(count); // an empty search text returns 0 and leaves the recycled excerpts
    m_hits.reserve(hits.size());
    // Each row starts with fresh pieces, so its text is split at its first drawing with the new
    // pattern.
    for (CExcerpt& hit : hits)
        m_hits.push_back({std::move(hit), {}});
    message = Refill();
    return count;
}

wxString CExcerptListCtrl::Refill()
{
    SetItemCount(m_hits.size());
    // A single-selection list starts new results with no row chosen, since an old index would
    // point at an unrelated hit.
    if (!m_hits.empty() && HasMultipleSelection() == false)
        SetSelection(-1);
    wxVListBox::Refresh();
    const size_t n = m_hits.size();
    if (n == 0)
        return BibleString(BibleStringId::FoundNoMatches);
    if (n == 1)
        return BibleString(BibleStringId::FoundOneMatch);
    wxString text = BibleString(BibleStringId::FoundMatches);
    text.Replace(wxT("%u"), wxString::Format(wxT("%u"), static_cast<unsigned>(n)));
    return text;
}

// Hides the difference between the two list modes: the rows come in ascending order, with at most
// one in single mode, and the result is empty when nothing is selected.
std::vector<int> CExcerptListCtrl::GetSelectedRows() const
{
    std::vector<int> rows;
    if (HasMultipleSelection()) {
        unsigned long cookie = 0;
        for (int item = GetFirstSelected(cookie); item != wxNOT_FOUND; item = GetNextSelected(cookie))
            rows.push_back(item);
    } else if (GetSelection() != wxNOT_FOUND) {
        rows.push_back(GetSelection());
    }
    return rows;
}

wxCoord CExcerptListCtrl::OnMeasureItem(size_t) const
{
    InitFonts();
    wxClientDC dc(const_cast<CExcerptListCtrl*>(this));
    dc.SetFont(m_match);
    // All rows get the same height. In the deck look 19 is the minimum, which at normal scaling
    // leaves the 15 pixel picture 2 pixels above and 2 below.
    return std::max(dc.GetCharHeight() + FromDIP(4), m_deckLook ? FromDIP(19) : 0);
}

// Selection shows only in this background; OnDrawItem uses the same text colours either way.
void CExcerptListCtrl::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(IsSelected(n) ? kHighlight : GetBackgroundColour()));
    dc.DrawRectangle(rect);
}

// Draws the label, then the text before, in and after the match, each starting where the last one
// ended. The label and the split are made on first drawing and kept in the row, which is why
// m_hits is mutable. Rows that never scroll into view cost neither.
void CExcerptListCtrl::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
    if (n >= m_hits.size())
        return;
    InitFonts();
    CExcerptRow& row = m_hits[n];
    if (row.hit.label.empty())
        row.hit.FormatLabel();
    // 20 leaves room for the 18 pixel wide picture of the deck look.
    int x = rect.x + FromDIP(m_deckLook ? 20 : 2);
    const int y = rect.y + FromDIP(2);
    dc.SetFont(m_label);
    dc.SetTextForeground(kLabel);
    dc.DrawText(row.hit.label, x, y);
    x += dc.GetTextExtent(row.hit.label).x + FromDIP(5);
    if (!row.pieces.measured) {
        CExcerptMeasure measure;
        measure.normal = [&dc, this](const wxString& s) {
            dc.SetFont(m_normal);
            return dc.GetTextExtent(s).x;
        };
        measure.match = [&dc, this](const wxString& s) {
            dc.SetFont(m_match);
            return dc.GetTextExtent(s).x;
        };
        // The width offered is what remains right of the label, less a margin of 5. Measuring
        // changes the font of the device context, so the drawing below sets its font again for
        // each piece.
        row.pieces = SplitAtMatch(m_searchText, row.hit.text, rect.GetRight() - x - FromDIP(5), measure);
    }
    const wxColour text = GetForegroundColour();
    const auto draw = [&](const wxString& piece, const wxFont& font, const wxColour& colour) {
        if (piece.empty())
            return;
        dc.SetFont(font);
        dc.SetTextForeground(colour);
        dc.DrawText(piece, x, y);
        x += dc.GetTextExtent(piece).x;
    };
    draw(row.pieces.before, m_normal, text);
    draw(row.pieces.match, m_match, kMatch);
    draw(row.pieces.after, m_normal, text);
    if (m_deckLook)
        dc.DrawBitmap(BiblePicture(), rect.x, rect.y + (rect.height - 15) / 2, true);
}

// Built at the first call and shared afterwards, so that call must come once wxWidgets can create
// bitmaps. The reference stays valid for later use.
const wxBitmap& BiblePicture()
{
    static wxBitmap picture;
    if (!picture.IsOk()) {
        wxImage image(18, 15);
        // Every pixel starts transparent; only the cover, columns 2 to 15 and rows 1 to 13, is
        // made opaque, so the row's background shows around it.
        image.InitAlpha();
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 18; ++x)
                image.SetAlpha(x, y, 0);
        // A dark red cover with light page edges and a gold cross.
        for (int y = 1; y < 14; ++y)
            for (int x = 2; x < 16; ++x) {
                const bool edge = x >= 14;
                image.SetRGB(x, y, edge ? 240 : 128, edge ? 232 : 24, edge ? 200 : 32);
                image.SetAlpha(x, y, 255);
            }
        // The upright is column 8, rows 3 to 11; the bar is row 5, columns 6 to 10, two pixels to
        // each side of it.
        for (int y = 3; y < 12; ++y)
            image.SetRGB(8, y, 230, 190, 60);
        for (int x = 6; x < 11; ++x)
            image.SetRGB(x, 5, 230, 190, 60);
        picture = wxBitmap(image);
    }
    return picture;
}

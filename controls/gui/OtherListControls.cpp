/*
 * Small controls that keep data of their own beside the toolkit's state and have to hold the two
 * in step. The sorted list and the slide list give the toolkit only a row count and answer its
 * calls for text, height and drawing from their vectors, so the vector changes first and the count
 * or a repaint follows. The storing combo moves its entries to and from a profile, with the full
 * path kept as the entry's tooltip. The link opens its target through a replaceable function, and
 * the painter freezes a window for as long as it lives.
 */
#include "controls/gui/OtherListControls.h"

#include "base/GlobalHelpers.h"
#include "controls/PathHistory.h"
#include "controls/gui/ControlHooks.h"

#include <wx/dc.h>
#include <wx/mimetype.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/uri.h>
#include <wx/utils.h>

#include <algorithm>

// ---------------------------------------------------------------- separator combo

CSeparatorComboBox::CSeparatorComboBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                       long style)
    : CDropButtonComboBox(parent, id, wxString(), pos, size, 0, nullptr, style)
{
}

void CSeparatorComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const
{
    // A negative item means that nothing is chosen: there is no text to draw.
    if (item < 0)
        return;
    // Centred in height: a text 14 pixels high in an entry of 20 starts 3 pixels down.
    dc.DrawText(GetString(item), rect.x + 2, rect.y + (rect.height - dc.GetCharHeight()) / 2);
    // The closed control shows the text alone; separator lines belong to the drop-down list.
    if (flags & wxODCB_PAINTING_CONTROL)
        return;
    for (int row : SeparatorRows(m_marks, static_cast<int>(GetCount()))) {
        if (row != item)
            continue;
        // On the entry's last pixel row, which the next entry does not paint over.
        dc.SetPen(*wxBLACK_PEN);
        const int y = rect.GetBottom();
        // DrawLine leaves out its end point, hence the + 1. In an entry at x 0, 100 wide, with
        // margin 2, GetRight is 99 and the line runs from 2 to 98, so its last pixel is 97 and two
        // stay free on either side.
        dc.DrawLine(rect.x + m_margin, y, rect.GetRight() + 1 - m_margin, y);
        break;
    }
}

// ---------------------------------------------------------------- sorted list

CSortedListCtrl::CSortedListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxListCtrl(parent, id, pos, size, style | wxLC_REPORT | wxLC_VIRTUAL)
{
    Bind(wxEVT_LIST_COL_CLICK, &CSortedListCtrl::OnColumnClick, this);
}

void CSortedListCtrl::Initialize(wxListCtrlCompare compare)
{
    m_compare = compare;
    SetWindowStyleFlag(GetWindowStyleFlag() | wxLC_HRULES | wxLC_VRULES);
}

void CSortedListCtrl::SortColumn(int column)
{
    // The number goes to the compare function as its third argument, the same for the whole sort.
    // Without a compare function the rows stay as they are and only the arrow changes.
    const long param = m_sort.Next(column);
    if (m_compare) {
        // Row numbers mean other rows after the sort: the selection and the focus go, one
        // deselection event per selected row, as with the toolkit's own sort.
        for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
             row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            SetItemState(row, 0, wxLIST_STATE_SELECTED);
        const long focused = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
        if (focused != -1)
            SetItemState(focused, 0, wxLIST_STATE_FOCUSED);
        // The toolkit sorts with std::sort and this predicate; the same algorithm keeps
        // its order of equal rows too.
        std::sort(m_rows.begin(), m_rows.end(), [this, param](const Row& a, const Row& b) {
            // Compares the rows' data, not their numbers or texts: a row whose data was not set
            // counts as 0. The test must stay a strict "less than", as std::sort requires that
            // equal rows give false both ways.
            return m_compare(static_cast<wxIntPtr>(a.data), static_cast<wxIntPtr>(b.data), param) < 0;
        });
    }
    // Also repaints the list, which then asks for the texts of the rows in their new places.
    SetSortArrow(column, m_sort.reverse);
}

int CSortedListCtrl::SetSortArrow(int column, bool reverse)
{
    const int previous = GetSortIndicator();
    // The state follows the arrow, so that the next click on a header goes on from what is shown.
    m_sort.column = column;
    m_sort.reverse = reverse;
    // The arrow points up for the reverse order.
    ShowSortIndicator(column, reverse);
    Refresh();
    return previous;
}

void CSortedListCtrl::OnColumnClick(wxListEvent& event)
{
    SortColumn(event.GetColumn());
}

long CSortedListCtrl::InsertItem(long index, const wxString& label)
{
    if (index < 0)
        return -1;
    const long count = static_cast<long>(m_rows.size());
    // Past the end means append: index 9 in a list of 3 rows becomes 3.
    index = std::min(index, count);
    // The toolkit keeps the selection and the focus of a virtual list by row number; the
    // rows after the new one take theirs along, as in a list that holds its items.
    std::vector<long> moved;
    long focused = -1;
    // An appended row moves no other, so there is nothing to carry along.
    if (index < count) {
        if (GetSelectedItemCount() > 0)
            for (long row = GetNextItem(index - 1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
                 row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
                moved.push_back(row);
        // GetNextItem looks after the row it is given, so index - 1 includes the row at index
        // itself; for index 0 that is -1, the start of the list.
        focused = GetNextItem(index - 1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    }
    // The row is in place, with its label in column 0 and data 0, before the toolkit learns of the
    // new count and asks for its text.
    m_rows.insert(m_rows.begin() + index, Row{{label}, 0});
    // A new count lays the list out and paints it again.
    SetItemCount(count + 1);
    // From the last row up. With rows 2 and 3 selected and a new row at 1, 3 goes to 4 and then 2
    // to 3. The other way round, 2 would select 3 and the next step would clear it again, leaving
    // only 4.
    for (auto row = moved.rbegin(); row != moved.rend(); ++row) {
        SetItemState(*row, 0, wxLIST_STATE_SELECTED);
        SetItemState(*row + 1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    if (focused != -1)
        SetItemState(focused + 1, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    return index;
}

bool CSortedListCtrl::SetItem(long index, int column, const wxString& label)
{
    if (!IsRow(index) || column < 0 || column >= GetColumnCount())
        return false;
    std::vector<wxString>& texts = m_rows[size_t(index)].texts;
    // A row holds texts only up to the last column set: setting column 3 of a new row makes four
    // texts, with 1 and 2 empty.
    if (texts.size() <= size_t(column))
        texts.resize(size_t(column) + 1);
    texts[size_t(column)] = label;
    RefreshItem(index);
    return true;
}

bool CSortedListCtrl::SetItemPtrData(long item, wxUIntPtr data)
{
    if (!IsRow(item))
        return false;
    // No repaint: the data is not shown, and the order changes only with the next SortColumn.
    m_rows[size_t(item)].data = data;
    return true;
}

wxUIntPtr CSortedListCtrl::GetItemData(long item) const
{
    // 0 stands both for a row that does not exist and for one whose data is 0.
    return IsRow(item) ? m_rows[size_t(item)].data : 0;
}

wxString CSortedListCtrl::GetItemText(long item, int column) const
{
    if (!IsRow(item) || column < 0)
        return wxString();
    const std::vector<wxString>& texts = m_rows[size_t(item)].texts;
    // A column that was not set in this row reads as empty.
    return size_t(column) < texts.size() ? texts[size_t(column)] : wxString();
}

wxString CSortedListCtrl::OnGetItemText(long item, long column) const
{
    // The toolkit calls this while painting; GetItemText checks the row and the column.
    return GetItemText(item, static_cast<int>(column));
}

long CSortedListCtrl::FindItem(long start, wxUIntPtr data) const
{
    // The start row itself is searched too, unlike with GetNextItem: to go on after a hit, pass
    // the hit plus one. A search for 0 also finds rows whose data was not set.
    for (long row = std::max(start, 0L); row < static_cast<long>(m_rows.size()); ++row)
        if (m_rows[size_t(row)].data == data)
            return row;
    return -1;
}

bool CSortedListCtrl::DeleteItem(long item)
{
    if (!IsRow(item))
        return false;
    // Our row goes first, so that a handler of the toolkit's events already meets the shortened
    // list.
    m_rows.erase(m_rows.begin() + item);
    // The toolkit drops the row's selection, moves the later rows' up and says so.
    return wxListCtrl::DeleteItem(item);
}

bool CSortedListCtrl::DeleteAllItems()
{
    m_rows.clear();
    // The class name is needed: without it the method would call itself. The same holds in
    // DeleteItem.
    return wxListCtrl::DeleteAllItems();
}

// ---------------------------------------------------------------- storing combo

CStoringCombo::CStoringCombo(wxWindow* parent, wxWindowID id, const wxString& entryPrefix, const wxString& section,
                             const wxPoint& pos, const wxSize& size, long style)
    : CFilePathComboBox(parent, id, TOOLTIPCOMBO_ITEMTIPS, pos, size, style), m_prefix(entryPrefix),
      m_section(section)
{
}

void CStoringCombo::SaveHistory(IProfileValues* profile)
{
    if (!profile)
        profile = GetControlsProfile();
    // There may be no application profile either; then nothing is saved.
    if (!profile)
        return;
    std::vector<HistoryEntry> entries;
    for (int i = 0; i < static_cast<int>(GetCount()); ++i)
        entries.push_back({GetString(i), GetFullPath(i)});
    SaveHistoryEntries(*profile, m_section, m_prefix, entries);
}

void CStoringCombo::LoadHistory(IProfileValues* profile)
{
    if (!profile)
        profile = GetControlsProfile();
    // Emptied before the profile is checked: without one the combo ends up empty and does not keep
    // its old entries.
    ResetContent();
    if (!profile)
        return;
    AppendItemsWithTips(LoadHistoryEntries(*profile, m_section, m_prefix));
}

int CStoringCombo::AddHistoryEntry(const wxString& entry)
{
    const HistoryEntry split = SplitHistoryValue(entry);
    const int index = InsertItem(GetCount(), split.text);
    // The tooltip is where the path is stored: GetFullPath reads it from there, and SaveHistory
    // writes what GetFullPath returns.
    SetItemTooltip(index, split.path);
    return index;
}

wxString CStoringCombo::GetFullPath(int index) const
{
    const ItemInfo* info = Info(index);
    return info && info->hasTip ? info->tip : wxString();
}

CStoringCombo* CreateFastFolderCombo(wxWindow* parent, wxWindowID id)
{
    // The parent window deletes the combo. Its history is not read here: that takes a call of
    // LoadHistory.
    return new CStoringCombo(parent, id, FastFolderHistoryPrefix, FastFolderHistorySection);
}

// ---------------------------------------------------------------- tab check list

namespace {
constexpr unsigned SlideLabelStringId = 50248;
// Shared by OnDrawItem and OnLeftDown, so that the box is clicked where it is drawn.
constexpr int CheckBoxLeft = 2;
}

CTabCheckListBox::CTabCheckListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxVListBox(parent, id, pos, size)
{
    Bind(wxEVT_LEFT_DOWN, &CTabCheckListBox::OnLeftDown, this);
    Bind(wxEVT_KEY_DOWN, &CTabCheckListBox::OnKeyDown, this);
}

wxString CTabCheckListBox::SlideLabel(int index)
{
    // Slides count from 0 in the code and from 1 on the screen. The resource text has to hold one
    // place for an integer.
    return wxString::Format(LoadResString(SlideLabelStringId), index + 1);
}

int CTabCheckListBox::AddSlide(const wxBitmap& picture)
{
    m_slides.push_back({picture, false});
    SetItemCount(m_slides.size());
    Refresh();
    return static_cast<int>(m_slides.size()) - 1;
}

void CTabCheckListBox::DeleteSlide(int index)
{
    if (index < 0 || index >= GetSlideCount())
        return;
    // Later slides move up and their labels with them, as a label comes from the position: with
    // the second of three deleted, the third becomes number 2.
    m_slides.erase(m_slides.begin() + index);
    // Must follow the erase directly: OnMeasureItem and OnDrawItem index the vector without a
    // check, so the toolkit's count may not stay above its size.
    SetItemCount(m_slides.size());
    Refresh();
}

void CTabCheckListBox::ClearSlides()
{
    m_slides.clear();
    SetItemCount(0);
    Refresh();
}

bool CTabCheckListBox::IsChecked(int index) const
{
    return index >= 0 && index < GetSlideCount() && m_slides[index].checked;
}

void CTabCheckListBox::Check(int index, bool check)
{
    if (index < 0 || index >= GetSlideCount())
        return;
    // Sends no event; only Toggle, the operator's way in, does.
    m_slides[index].checked = check;
    RefreshRow(index);
}

void CTabCheckListBox::Toggle(int index)
{
    if (index < 0 || index >= GetSlideCount())
        return;
    // The mark changes before the event goes out, so a handler that asks IsChecked gets the new
    // state.
    Check(index, !m_slides[index].checked);
    wxCommandEvent event(wxEVT_CHECKLISTBOX, GetId());
    event.SetEventObject(this);
    event.SetInt(index);
    ProcessWindowEvent(event);
}

wxCoord CTabCheckListBox::OnMeasureItem(size_t n) const
{
    const wxBitmap& picture = m_slides[n].picture;
    // The picture is drawn 8 pixels down, and 16 leaves as much below it. A picture 60 high with
    // characters of 16 gives max(76, 36) = 76; without a picture the row is 36.
    return std::max(picture.IsOk() ? picture.GetHeight() + 16 : 0, GetCharHeight() + 20);
}

void CTabCheckListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
    const Slide& slide = m_slides[n];
    // A disabled list is drawn in grey throughout, its selected row included.
    const bool selected = IsSelected(n) && IsEnabled();
    dc.SetTextForeground(!IsEnabled() ? wxColour(128, 128, 128)
                         : selected   ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                      : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    // The renderer wants a window that is not const, though this method is.
    const wxSize box = wxRendererNative::Get().GetCheckBoxSize(const_cast<CTabCheckListBox*>(this));
    wxRendererNative::Get().DrawCheckBox(const_cast<CTabCheckListBox*>(this), dc,
                                         wxRect(wxPoint(rect.x + CheckBoxLeft, rect.y + 10), box),
                                         slide.checked ? static_cast<int>(wxCONTROL_CHECKED) : 0);
    if (slide.picture.IsOk())
        dc.DrawBitmap(slide.picture, rect.x + 90, rect.y + 8, false);
    dc.DrawText(SlideLabel(static_cast<int>(n)), rect.x + 20, rect.y + 10);
}

void CTabCheckListBox::OnLeftDown(wxMouseEvent& event)
{
    const int item = VirtualHitTest(event.GetPosition().y);
    // Skipped before the returns below, so that the toolkit selects the row whether or not the box
    // was hit.
    event.Skip();
    if (item == wxNOT_FOUND)
        return;
    const wxSize box = wxRendererNative::Get().GetCheckBoxSize(this);
    // Only x counts, so the strip reaches over the row's full height. With a box 16 wide, 2 to 17
    // toggle and 18 does not.
    if (event.GetPosition().x >= CheckBoxLeft && event.GetPosition().x < CheckBoxLeft + box.x)
        Toggle(item);
}

void CTabCheckListBox::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_SPACE && GetSelection() != wxNOT_FOUND) {
        Toggle(GetSelection());
        // The space is used up here; other keys, and a space with nothing selected, go on to the
        // toolkit.
        return;
    }
    event.Skip();
}

// ---------------------------------------------------------------- static link

const wxColour CStaticLink::UnvisitedColour(0, 0, 255);
const wxColour CStaticLink::VisitedColour(128, 0, 128);

namespace {

bool OpenWithSystem(const wxString& link)
{
    // A link with "://" anywhere in it, or a mailto, goes to the browser; the rest, such as a file
    // or folder path, to the application the system has for it.
    if (link.Contains("://") || link.StartsWith("mailto:"))
        return wxLaunchDefaultBrowser(link);
    return wxLaunchDefaultApplication(link);
}

CStaticLink::Opener& LinkOpener()
{
    static CStaticLink::Opener opener = &OpenWithSystem;
    return opener;
}

} // namespace

void CStaticLink::SetOpener(Opener opener)
{
    // An empty opener brings the system's back, so the stored one can be called without a check.
    LinkOpener() = opener ? std::move(opener) : Opener(&OpenWithSystem);
}

CStaticLink::CStaticLink(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& link,
                         const wxPoint& pos, const wxSize& size, long style)
    : wxStaticText(parent, id, label, pos, size, style), m_link(link)
{
    wxFont font = GetFont();
    font.SetUnderlined(true);
    SetFont(font);
    SetForegroundColour(UnvisitedColour);
    SetCursor(wxCursor(wxCURSOR_HAND));
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { Open(); });
}

bool CStaticLink::Open()
{
    // An empty link does not reach the opener. On failure the colour and the visited mark stay as
    // they were.
    if (m_link.empty() || !LinkOpener()(m_link)) {
        wxBell();
        return false;
    }
    m_visited = true;
    SetForegroundColour(VisitedColour);
    Refresh();
    return true;
}

// ---------------------------------------------------------------- painter

CSmartWindowPainter::CSmartWindowPainter(wxWindow* window) : m_window(window)
{
    // Freezes nest in the toolkit, so several painters may hold one window at a time.
    if (m_window)
        m_window->Freeze();
}

CSmartWindowPainter::~CSmartWindowPainter()
{
    if (!m_window)
        return;
    // The window has to outlive the painter, which keeps a bare pointer. Thaw comes first, so that
    // the full repaint is asked of a window that draws again.
    m_window->Thaw();
    m_window->Refresh(true);
}

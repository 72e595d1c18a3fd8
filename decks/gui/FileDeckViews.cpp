// The Files deck's views of a folder: the folder combo, the list and the picture grid.
#include "decks/gui/FileDeck.h"
#include "decks/gui/FileDeckParts.h"

#include <wx/artprov.h>
#include <wx/dcbuffer.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/settings.h>

namespace {

constexpr int kIconSize = 32;
constexpr int kSmallIcon = 16;
// Image indexes of the small and large lists: folder, file, picture, sound, video, text.
enum : int { ImageFolder = 0, ImageFile, ImagePicture, ImageSound, ImageVideo, ImageText, ImageCount };

// The picture follows the media kind, where each kind is its own power of two. A folder is tested
// first, so its mediaKind is not looked at. Kinds 16 and 32 share the video picture, 1 and 64 the
// text picture; a kind outside the list, such as 0 or a sum of two kinds, falls to the plain file.
int ImageOfRow(const FileRow& row)
{
    if (row.folder)
        return ImageFolder;
    switch (row.mediaKind) {
    case 4: return ImagePicture;
    case 8: return ImageSound;
    case 16: case 32: return ImageVideo;
    case 1: case 64: return ImageText;
    default: return ImageFile;
    }
}

// Builds one picture list at the given size; the caller owns it. The art ids stand in the order of
// the Image enum, because the list numbers its pictures in the order they are added and ImageOfRow
// returns those numbers.
wxImageList* MakeImages(int size)
{
    auto* images = new wxImageList(size, size, true, ImageCount);
    const wxArtID ids[ImageCount] = {wxART_FOLDER, wxART_NORMAL_FILE, wxART_NORMAL_FILE,
                                     wxART_NORMAL_FILE, wxART_NORMAL_FILE, wxART_REPORT_VIEW};
    for (const wxArtID& id : ids) {
        wxBitmap bitmap = wxArtProvider::GetBitmap(id, wxART_LIST, wxSize(size, size));
        // A missing picture is replaced by an empty bitmap instead of being left out: a gap would
        // shift the index of the pictures after it.
        if (!bitmap.IsOk())
            bitmap = wxBitmap(size, size);
        // The art provider may answer with another size than asked, while an image list holds
        // pictures of one size.
        if (bitmap.GetWidth() != size || bitmap.GetHeight() != size)
            bitmap = wxBitmap(bitmap.ConvertToImage().Rescale(size, size));
        images->Add(bitmap);
    }
    return images;
}

} // namespace

// ---------------------------------------------------------------- folder combo

CFolderComboBox::CFolderComboBox(wxWindow* parent, wxWindowID id)
    : wxOwnerDrawnComboBox(parent, id, wxString(), wxDefaultPosition, wxSize(180, -1), 0, nullptr,
                           wxTE_PROCESS_ENTER),
      m_folder(wxArtProvider::GetBitmap(wxART_FOLDER, wxART_MENU, FromDIP(wxSize(kSmallIcon, kSmallIcon))))
{
}

// Fills the drop-down and marks the current folder. Names go in with the same index as their
// entries, which GetChosenPath and OnDrawItem rely on. When several entries are marked current,
// the last one is selected.
void CFolderComboBox::SetEntries(std::vector<FolderComboEntry> entries, const wxString& current)
{
    m_entries = std::move(entries);
    wxArrayString names;
    int selection = wxNOT_FOUND;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        names.push_back(m_entries[i].name);
        if (m_entries[i].current)
            selection = int(i);
    }
    Set(names);
    if (selection != wxNOT_FOUND)
        SetSelection(selection);
    // The edit field shows the whole path, which the operator may type over.
    ChangeValue(current);
}

// Translates the selection to a path by index. With nothing selected the index is -1 and the
// answer is an empty string, which the caller has to test for.
wxString CFolderComboBox::GetChosenPath() const
{
    const int selection = GetSelection();
    return selection >= 0 && selection < int(m_entries.size()) ? m_entries[size_t(selection)].path : wxString();
}

// Draws one entry, in the pop-up or in the control itself. At 100% scaling an entry of depth 2
// starts at 2 + 24 = 26 pixels from the left and, after a 16 pixel folder and a gap of 4, its name
// at 46.
void CFolderComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const
{
    if (item < 0 || item >= int(m_entries.size()))
        return;
    const FolderComboEntry& entry = m_entries[size_t(item)];
    // In the pop-up each folder sits under its parent; the control itself shows no tree.
    const int indent = (flags & wxODCB_PAINTING_CONTROL) ? 0 : entry.indent * FromDIP(12);
    int x = rect.x + FromDIP(2) + indent;
    if (m_folder.IsOk()) {
        dc.DrawBitmap(m_folder, x, rect.y + (rect.height - m_folder.GetHeight()) / 2, true);
        x += m_folder.GetWidth() + FromDIP(4);
    }
    const wxFont font = dc.GetFont();
    // The current folder stands out in bold. The old font is put back at the end, since the same
    // device context may go on to draw other entries.
    if (entry.current)
        dc.SetFont(font.Bold());
    dc.DrawText(entry.name, x, rect.y + (rect.height - dc.GetCharHeight()) / 2);
    dc.SetFont(font);
}

wxCoord CFolderComboBox::OnMeasureItem(size_t) const
{
    return std::max(FromDIP(20), GetCharHeight() + FromDIP(4));
}

// The width is built from the same parts that OnDrawItem lays out: the indent, then 26 units for
// margin, folder picture and gaps, then the name. For an index past the entries, -1 leaves the
// measuring to the control.
wxCoord CFolderComboBox::OnMeasureItemWidth(size_t item) const
{
    if (item >= m_entries.size())
        return -1;
    return m_entries[item].indent * FromDIP(12) + FromDIP(kSmallIcon + 10) + GetTextExtent(m_entries[item].name).x;
}

// ---------------------------------------------------------------- list

CFileListContrl::CFileListContrl(CFileDeck* deck, wxWindow* parent)
    : wxListView(parent, IDC_FILE_LIST, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxBORDER_THEME),
      m_deck(deck)
{
    // The list control does not take over a picture list given with SetImageList, so these members
    // own the three of them and must live as long as the control uses them.
    m_small.reset(MakeImages(kSmallIcon));
    m_medium.reset(MakeImages(kIconSize));
    m_large.reset(MakeImages(filedeck::kThumbSize));
    // The order of the columns is a contract: OnGetItemText answers by column number and ApplyView
    // sets the widths by it.
    AppendColumn(filedeck::Text(64705, "Name"), wxLIST_FORMAT_LEFT, 220);
    AppendColumn(filedeck::Text(139, "Size"), wxLIST_FORMAT_RIGHT, 80);
    AppendColumn(filedeck::Text(140, "Type"), wxLIST_FORMAT_LEFT, 70);
    AppendColumn(filedeck::Text(141, "Modified"), wxLIST_FORMAT_LEFT, 130);
    ApplyView(FileViewDetails);
}

// Takes over the rows and tells the virtual list how many there are. The rows are stored first,
// because from SetItemCount on the control may ask for their text. Pointers handed out by RowAt
// before this call are no longer valid.
void CFileListContrl::SetRows(std::vector<FileRow> rows)
{
    m_rows = std::move(rows);
    SetItemCount(long(m_rows.size()));
    Refresh();
}

// Answers null for a row out of range, so callers can pass -1 or an outdated index. The pointer
// leads into m_rows and holds until the next SetRows.
const FileRow* CFileListContrl::RowAt(long row) const
{
    return row >= 0 && row < long(m_rows.size()) ? &m_rows[size_t(row)] : nullptr;
}

// Switches the list's pictures and columns without touching its rows or selection. Outside Details
// the name column takes the whole width, so a client area of 600 gives 596, and the other columns
// shrink to 0.
void CFileListContrl::ApplyView(int view)
{
    m_view = view;
    // The list draws only the rows in sight in every view; the views differ by the
    // picture size and the columns shown.
    const bool large = view == FileViewThumbnails || view == FileViewIcons;
    SetImageList(large ? m_large.get() : m_small.get(), wxIMAGE_LIST_SMALL);
    const bool details = view == FileViewDetails;
    // Before the first layout the client area can be tiny; a width of 50 or less falls back to
    // 220.
    const int width = GetClientSize().GetWidth() > 50 ? GetClientSize().GetWidth() - 4 : 220;
    SetColumnWidth(0, details ? 220 : width);
    for (int column = 1; column < GetColumnCount(); ++column)
        SetColumnWidth(column, details ? (column == 3 ? 130 : 80) : 0);
    Refresh();
}

// Adds the picture behind the kind pictures of the large list and remembers its index by path, so
// it still fits when the rows are sorted or filtered anew. An invalid picture is dropped and the
// row keeps the picture of its kind.
void CFileListContrl::SetThumbnail(const wxString& path, const wxBitmap& picture)
{
    if (!picture.IsOk())
        return;
    const int image = m_large->Add(picture);
    m_thumbs[path] = image;
    // In the other views the picture is only stored; it appears when the operator changes to
    // thumbnails. The grid pointer is null until the deck has made its grid, hence the test.
    if (m_view == FileViewThumbnails) {
        Refresh();
        if (CFileGrid* grid = m_deck->GetGrid())
            grid->Refresh();
    }
}

int CFileListContrl::PictureSize(int view)
{
    switch (view) {
    case FileViewThumbnails: return filedeck::kThumbSize;
    case FileViewIcons: return kIconSize;
    default: return kSmallIcon;
    }
}

// The grid's way to a row's picture. In the thumbnails view a file whose thumbnail has not arrived
// is drawn with its kind's picture from the same large list, so the cell is not empty while the
// worker runs.
void CFileListContrl::DrawPicture(long row, int view, wxDC& dc, const wxPoint& point) const
{
    const FileRow* file = RowAt(row);
    if (!file)
        return;
    if (view == FileViewThumbnails) {
        const auto found = m_thumbs.find(file->path);
        m_large->Draw(found != m_thumbs.end() ? found->second : ImageOfRow(*file), dc, point.x, point.y,
                      wxIMAGELIST_DRAW_TRANSPARENT);
        return;
    }
    wxImageList* images = view == FileViewIcons ? m_medium.get() : m_small.get();
    images->Draw(ImageOfRow(*file), dc, point.x, point.y, wxIMAGELIST_DRAW_TRANSPARENT);
}

// Called by the virtual list for the cells it needs, so nothing is formatted in advance. Folders
// leave size and type blank; a file "photo.jpg" has the type "JPG", and an empty file the size "0
// B".
wxString CFileListContrl::OnGetItemText(long item, long column) const
{
    const FileRow* row = RowAt(item);
    if (!row)
        return wxString();
    switch (column) {
    case 0: return row->name;
    case 1: return row->folder ? wxString() : wxFileName::GetHumanReadableSize(wxULongLong(row->size), "0 B", 1);
    case 2: return row->folder ? wxString() : wxFileName(row->name).GetExt().Upper();
    case 3: return wxDateTime(time_t(row->modified)).Format("%Y-%m-%d %H:%M");
    default: return wxString();
    }
}

int CFileListContrl::OnGetItemImage(long item) const
{
    const FileRow* row = RowAt(item);
    if (!row)
        return -1;
    // Thumbnail indexes exist in the large list alone, so they are used in the thumbnails view and
    // nowhere else. An answer of -1 above means no picture.
    if (m_view == FileViewThumbnails) {
        const auto found = m_thumbs.find(row->path);
        if (found != m_thumbs.end())
            return found->second;
    }
    return ImageOfRow(*row);
}

// ---------------------------------------------------------------- grid

CFileGrid::CFileGrid(CFileDeck* deck, CFileListContrl* list, wxWindow* parent)
    : wxVScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_THEME | wxWANTS_CHARS),
      m_deck(deck), m_list(list)
{
    // The buffered paint device used in OnPaint needs this style, and it keeps the system from
    // erasing the background first, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
    Bind(wxEVT_PAINT, &CFileGrid::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CFileGrid::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &CFileGrid::OnMouse, this);
    Bind(wxEVT_LEFT_DCLICK, &CFileGrid::OnMouse, this);
    Bind(wxEVT_MOTION, &CFileGrid::OnMouse, this);
    Bind(wxEVT_RIGHT_DOWN, &CFileGrid::OnMouse, this);
    Bind(wxEVT_KEY_DOWN, &CFileGrid::OnKey, this);
    // The number of columns depends on the width, so a new size changes the number of lines too.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        RowsChanged();
    });
    // The selection is the list's: the grid shows each change of it.
    const auto show = [this](wxListEvent& event) {
        // Skipping lets other handlers of the list's event, such as the deck's, run as well.
        event.Skip();
        Refresh();
    };
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, show);
    m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, show);
    m_list->Bind(wxEVT_LIST_ITEM_FOCUSED, show);
}

void CFileGrid::SetView(int view)
{
    m_view = view;
    RowsChanged();
}

// The cell holds the picture, its margins and the name. At 100% a thumbnail cell is 124 by 126:
// the 96 pixel picture plus 28 across and 30 down.
wxSize CFileGrid::CellSize() const
{
    switch (m_view) {
    case FileViewThumbnails: return FromDIP(wxSize(filedeck::kThumbSize + 28, filedeck::kThumbSize + 30));
    case FileViewIcons: return FromDIP(wxSize(84, kIconSize + 36));
    case FileViewList: return FromDIP(wxSize(200, 22));
    default: return FromDIP(wxSize(150, 22));
    }
}

// How many cells fit side by side: a client width of 500 holds 4 thumbnail cells of 124. The
// result is at least 1, which the divisions by it in the other methods depend on.
int CFileGrid::Columns() const
{
    return std::max(1, GetClientSize().x / std::max(1, CellSize().x));
}

// Recomputes the number of lines, rounded up: 10 rows in 4 columns make (10 + 3) / 4 = 3 lines,
// the last one half full. It has to run after a change of rows, view or width.
void CFileGrid::RowsChanged()
{
    const size_t count = size_t(m_list->GetItemCount());
    const size_t columns = size_t(Columns());
    SetRowCount((count + columns - 1) / columns);
    Refresh();
}

// One height for all lines; HitTest and CellRect calculate with it instead of asking line by line.
wxCoord CFileGrid::OnGetRowHeight(size_t) const
{
    return CellSize().y;
}

int CFileGrid::HitTest(const wxPoint& client) const
{
    const wxSize cell = CellSize();
    const int columns = Columns();
    if (client.x < 0 || client.y < 0 || client.x >= columns * cell.x)
        return -1;
    const int line = int(GetVisibleRowsBegin()) + client.y / cell.y;
    const int row = line * columns + client.x / cell.x;
    return row < m_list->GetItemCount() ? row : -1;
}

wxRect CFileGrid::CellRect(int row) const
{
    const wxSize cell = CellSize();
    const int columns = Columns();
    const int line = row / columns - int(GetVisibleRowsBegin());
    return wxRect(wxPoint((row % columns) * cell.x, line * cell.y), cell);
}

void CFileGrid::ShowRow(int row)
{
    if (row < 0)
        return;
    const size_t line = size_t(row / Columns());
    const size_t begin = GetVisibleRowsBegin(), end = GetVisibleRowsEnd();
    // The last line in sight may show only in part: the line goes fully into sight.
    const size_t whole = std::max<size_t>(1, size_t(GetClientSize().y / std::max(1, CellSize().y)));
    if (line < begin)
        ScrollToRow(line);
    else if (line >= end || line >= begin + whole)
        ScrollToRow(line + 1 - std::min(line + 1, whole));
}

// Changes the list's selection, whose events repaint the grid. Ctrl wins over Shift when both are
// held, and Shift without a focused row acts as a plain press. Ctrl on an empty place keeps the
// selection.
void CFileGrid::ClickRow(int row, bool ctrl, bool shift)
{
    if (row < 0) {
        if (!ctrl)
            m_deck->SelectRow(-1);
        return;
    }
    if (ctrl) {
        m_list->Select(row, !m_list->IsSelected(row));
    } else if (shift && m_list->GetFocusedItem() >= 0) {
        // The range may run either way: focus 8 and a press on 5 select 5 to 8. Rows outside are
        // deselected first, and rows already selected inside are left alone, which spares needless
        // selection events.
        const long from = std::min<long>(m_list->GetFocusedItem(), row), to = std::max<long>(m_list->GetFocusedItem(), row);
        for (long selected = m_list->GetFirstSelected(); selected >= 0; selected = m_list->GetNextSelected(selected))
            if (selected < from || selected > to)
                m_list->Select(selected, false);
        for (long i = from; i <= to; ++i)
            if (!m_list->IsSelected(i))
                m_list->Select(i, true);
    } else {
        m_deck->SelectRow(row);
    }
    // The focus moves to the pressed row, so the next Shift press measures its range from here.
    m_list->Focus(row);
    ShowRow(row);
}

// True means the key is used up, also when there is no row to go to: with 10 rows in 4 columns,
// Down from row 8 would reach 12 and so stays at 8. An empty list or another key answers false.
bool CFileGrid::MoveFocus(int key)
{
    const int count = m_list->GetItemCount();
    if (count == 0)
        return false;
    const int focused = std::max(0L, m_list->GetFocusedItem());
    int row = focused;
    switch (key) {
    case WXK_UP: row = focused - Columns(); break;
    case WXK_DOWN: row = focused + Columns(); break;
    case WXK_HOME: row = 0; break;
    case WXK_END: row = count - 1; break;
    default: return false;
    }
    if (row < 0 || row >= count)
        return true;
    ClickRow(row, false, false);
    return true;
}

// Enter comes first, then the deck's own keys, then the movement. Keys that none of them takes are
// skipped on for default handling.
void CFileGrid::OnKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        m_deck->ActivateSelection();
        return;
    }
    if (m_deck->OnListKey(key, event.ControlDown()) || MoveFocus(key))
        return;
    event.Skip();
}

void CFileGrid::OnMouse(wxMouseEvent& event)
{
    const int row = HitTest(event.GetPosition());
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN) {
        SetFocus();
        m_pressAt = event.GetPosition();
        m_pressed = true;
        // A plain press on a row of a larger selection keeps it for a drag.
        if (!(row >= 0 && m_list->IsSelected(row) && !event.ControlDown() && !event.ShiftDown()))
            ClickRow(row, event.ControlDown(), event.ShiftDown());
        else
            m_list->Focus(row);
    } else if (type == wxEVT_LEFT_UP) {
        // The counterpart of the press that kept a larger selection: when the button comes up
        // without a drag, the row under it becomes the sole selection.
        if (m_pressed && row >= 0 && m_list->IsSelected(row) && !event.ControlDown() && !event.ShiftDown() &&
            m_list->GetSelectedItemCount() > 1)
            ClickRow(row, false, false);
        m_pressed = false;
        // Put off until the mouse event is finished, so the deck reacts to the settled selection.
        CallAfter([this] { m_deck->OnListClick(); });
    } else if (type == wxEVT_MOTION) {
        if (m_pressed && event.LeftIsDown() && m_list->GetSelectedItemCount() > 0) {
            const wxPoint moved = event.GetPosition() - m_pressAt;
            if (std::abs(moved.x) > FromDIP(4) || std::abs(moved.y) > FromDIP(4)) {
                // Cleared before the drag starts, so further movement cannot start a second one
                // and a later release does not shrink the selection.
                m_pressed = false;
                m_deck->DragSelection();
            }
        }
    } else if (type == wxEVT_LEFT_DCLICK) {
        if (row >= 0)
            m_deck->ActivateSelection();
    } else if (type == wxEVT_RIGHT_DOWN) {
        SetFocus();
        // A right press on an unselected row selects it first, so the menu acts on what lies under
        // the pointer; on a selected row the whole selection stays.
        if (row >= 0 && !m_list->IsSelected(row))
            ClickRow(row, false, false);
        const wxPoint screen = ClientToScreen(event.GetPosition());
        CallAfter([this, row, screen] { m_deck->ShowListMenu(m_list->GetSelectedItemCount() > 0 ? row : -1, screen); });
    }
}

// Draws the lines in sight, the last of which may be cut off. At 100% a thumbnail cell of 124
// shrinks to 120 by the margin, so its 96 pixel picture starts 12 pixels in.
void CFileGrid::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(GetFont());
    const int columns = Columns();
    const int picture = FromDIP(CFileListContrl::PictureSize(m_view));
    const int count = m_list->GetItemCount();
    const bool focused = HasFocus();
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT);
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const wxColour highlightText = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
    const int gap = FromDIP(4);
    for (size_t line = GetVisibleRowsBegin(); line < GetVisibleRowsEnd(); ++line)
        for (int column = 0; column < columns; ++column) {
            const int row = int(line) * columns + column;
            if (row >= count)
                break;
            const FileRow* file = m_list->RowAt(row);
            if (!file)
                continue;
            const wxRect rect = CellRect(row).Deflate(FromDIP(2));
            const bool selected = m_list->IsSelected(row);
            const bool above = m_view == FileViewThumbnails || m_view == FileViewIcons;
            // The picture over its name, or beside it in the small views.
            const wxPoint at = above ? wxPoint(rect.x + (rect.width - picture) / 2, rect.y + gap)
                                     : wxPoint(rect.x + gap, rect.y + (rect.height - picture) / 2);
            m_list->DrawPicture(row, m_view, dc, at);
            // Under a picture the name may use the cell's width less a gap on both sides; beside
            // it, what is left to the right edge. Longer names end in an ellipsis, and the max
            // guards against a negative width.
            const int nameWidth = above ? rect.width - 2 * gap : rect.GetRight() - (at.x + picture + gap);
            const wxString name = wxControl::Ellipsize(file->name, dc, wxELLIPSIZE_END, std::max(0, nameWidth));
            const wxSize extent = dc.GetTextExtent(name);
            const wxRect label = above ? wxRect(rect.x + (rect.width - extent.x) / 2, at.y + picture + gap, extent.x,
                                                extent.y)
                                       : wxRect(at.x + picture + gap, rect.y + (rect.height - extent.y) / 2, extent.x,
                                                extent.y);
            if (selected) {
                dc.SetPen(*wxTRANSPARENT_PEN);
                dc.SetBrush(wxBrush(highlight));
                dc.DrawRectangle(label.Inflate(FromDIP(2), FromDIP(1)));
            }
            dc.SetTextForeground(selected ? highlightText : text);
            dc.DrawText(name, label.GetTopLeft());
            // The dotted frame marks the row that the arrow keys start from, so it is drawn only
            // while the grid has the keyboard.
            if (focused && row == m_list->GetFocusedItem()) {
                dc.SetPen(wxPen(text, 1, wxPENSTYLE_DOT));
                dc.SetBrush(*wxTRANSPARENT_BRUSH);
                dc.DrawRectangle(rect);
            }
        }
}

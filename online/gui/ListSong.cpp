/*
 * Shows songs in a virtual list whose rows come from the library, from a set or from online
 * sources that register their own fill functions. The rows on show are pointers in m_rows, the
 * entries belong to m_owned in an order of its own, and m_unreadRecords holds the record numbers
 * of library rows whose texts are not read yet. Painting, tooltips and typing fetch entries
 * through GetEntry, which reads missing rows in blocks. Code that adds, removes or reorders rows
 * must call ReadAllRows first, because an unread row is known only by its position.
 */
#include "online/gui/ListSong.h"

#include "controls/gui/ControlHooks.h"
#include "library/LyricArchive.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/SongLoadSave.h"
#include "library/SongSearch.h"
#include "library/SongTable.h"
#include "model/LyricItem.h"
#include "online/SongFinder.h"
#include "online/gui/FinderEvents.h"

#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <algorithm>
#include <functional>

namespace {

// Selected rows of the song lists are drawn on the program's own blue, whatever the
// theme; other windows keep the toolkit's selection.
class CSongListRenderer : public wxDelegateRendererNative {
public:
    CSongListRenderer() : wxDelegateRendererNative(wxRendererNative::GetDefault()) {}
    void DrawItemSelectionRect(wxWindow* win, wxDC& dc, const wxRect& rect, int flags) override
    {
        // The window being drawn may be the list or an inner window of it, so the parent is tried
        // as well. A null window falls through to the standard drawing.
        CListSong* list = win ? dynamic_cast<CListSong*>(win) : nullptr;
        if (!list && win)
            list = dynamic_cast<CListSong*>(win->GetParent());
        if (!list || !list->DrawsOwnColours() || !(flags & wxCONTROL_SELECTED)) {
            wxDelegateRendererNative::DrawItemSelectionRect(win, dc, rect, flags);
            return;
        }
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(CListSong::SelectedBackground()));
        dc.DrawRectangle(rect);
    }
};

// Called by the constructor of each list; the flag keeps it to one installation however many lists
// are opened.
void InstallSongListRenderer()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // The toolkit owns the renderer from here on and deletes the one it replaced.
    delete wxRendererNative::Set(new CSongListRenderer);
}

// The seven pictures: circle, up, down, note, note with red mark, green plus, bubble.
wxBitmap DrawPicture(int index)
{
    wxBitmap bitmap(16, 16, 32);
    {
        // The inner block ends the device context before the mask is made, since a bitmap still
        // selected into one must not be used elsewhere.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(wxPen(wxColour(64, 64, 64)));
        switch (index) {
        case ImageSortNone:
            dc.SetBrush(wxBrush(wxColour(160, 160, 160)));
            dc.DrawCircle(8, 8, 3);
            break;
        case ImageSortUp: {
            const wxPoint up[] = {{8, 4}, {13, 11}, {3, 11}};
            dc.SetBrush(wxBrush(wxColour(80, 80, 80)));
            dc.DrawPolygon(3, up);
            break;
        }
        case ImageSortDown: {
            const wxPoint down[] = {{3, 5}, {13, 5}, {8, 12}};
            dc.SetBrush(wxBrush(wxColour(80, 80, 80)));
            dc.DrawPolygon(3, down);
            break;
        }
        case ImageInLibrary:
        case ImageNotInLibrary:
            dc.SetBrush(wxBrush(wxColour(20, 40, 140)));
            dc.SetPen(wxPen(wxColour(20, 40, 140)));
            dc.DrawEllipse(3, 10, 5, 4);
            dc.DrawRectangle(7, 2, 2, 10);
            dc.DrawRectangle(7, 2, 5, 2);
            // The two note pictures share their drawing; the red square is laid over the lower
            // right corner for the second.
            if (index == ImageNotInLibrary) {
                dc.SetBrush(wxBrush(wxColour(220, 0, 0)));
                dc.SetPen(wxPen(wxColour(220, 0, 0)));
                dc.DrawRectangle(11, 9, 4, 4);
            }
            break;
        case ImageOnlineNew:
            dc.SetBrush(wxBrush(wxColour(0, 160, 0)));
            dc.SetPen(wxPen(wxColour(0, 160, 0)));
            dc.DrawRectangle(6, 2, 4, 12);
            dc.DrawRectangle(2, 6, 12, 4);
            break;
        default:
            dc.SetBrush(wxBrush(wxColour(250, 240, 150)));
            dc.DrawRoundedRectangle(1, 1, 14, 11, 3);
            dc.SetTextForeground(wxColour(0, 0, 160));
            dc.DrawText("i", 6, -1);
            break;
        }
    }
    // White becomes transparent, background included, so a picture cannot show white of its own.
    bitmap.SetMask(new wxMask(bitmap, *wxWHITE));
    return bitmap;
}

wxString SongStanzaName(const CVerse10& verse)
{
    return verse.GetName();
}

} // namespace

// One set of callbacks for all lists, created on first use. A callback may be empty, so callers
// test it before the call.
ListSongSourceFills& GetListSongSourceFills()
{
    static ListSongSourceFills fills;
    return fills;
}

// The pictures are drawn once and shared. The lists take them with SetImageList, which leaves
// ownership here, so closing a list does not delete them for the others.
wxImageList* CListSong::SharedImages()
{
    static wxImageList* images = nullptr;
    if (!images) {
        images = new wxImageList(16, 16, true, 7);
        // The position in the image list is the picture's number, so an entry's Image value can be
        // used as it is.
        for (int i = 0; i < 7; ++i)
            images->Add(DrawPicture(i));
    }
    return images;
}

CListSong::CListSong(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : CTooltipListCtrl(parent, id, pos, size, wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES)
{
    InstallSongListRenderer();
    Bind(wxEVT_KEY_DOWN, &CListSong::OnKeyDown, this);
    Bind(wxEVT_CHAR, &CListSong::OnChar, this);
    Bind(wxEVT_LIST_COL_CLICK, &CListSong::OnColumnClick, this);
    // Kinds 100 and 101: a sync song was linked to or unlinked from the library.
    Bind(EVT_SYNCHORA_DATA, [this](wxCommandEvent& e) {
        if (const auto& data = GetListSongSourceFills().synchoraData)
            data(*this, e);
    });
    Bind(EVT_SERVICE_AUTHORISED, [this](wxCommandEvent& e) {
        if (const auto& authorised = GetListSongSourceFills().authorised)
            authorised(*this, e.GetInt());
    });
    // Destroy events of child windows travel up to the list too, hence the check of the window.
    // The widths are read here while the columns still exist.
    Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
        if (e.GetWindow() == this)
            SaveColumnWidths();
        e.Skip();
    });
}

// Covers a list that got no destroy event; if the widths were saved already, the call does
// nothing.
CListSong::~CListSong()
{
    SaveColumnWidths();
}

void CListSong::SaveColumnWidths()
{
    // Saves once, and only for the wide layout (kind 0) with its columns set up; the two-column
    // layouts work out their widths from the window.
    if (m_widthsSaved || m_listKind != 0 || GetColumnCount() < 4)
        return;
    m_widthsSaved = true;
    if (IProfileValues* profile = GetControlsProfile()) {
        const int title = 1;
        // The author column stands at 2 when shown and pushes id and date from 2 and 3 to 3 and 4.
        // Its own width is not saved.
        const int id = FiveColumns() ? 3 : 2;
        const int date = FiveColumns() ? 4 : 3;
        SaveDeckColumnWidths(*profile, GetColumnWidth(title), GetColumnWidth(id), GetColumnWidth(date));
    }
}

void CListSong::Init(int imageMode, bool multipleSelection, int listKind)
{
    // Reset before SetupColumns, which may sort and picks the next mode from the current one. The
    // list kind also has to be set first, as it chooses the layout.
    m_sortMode = 0;
    m_listKind = listKind;
    SetSingleStyle(wxLC_SINGLE_SEL, !multipleSelection);
    SetupColumns(imageMode);
}

void CListSong::SetupColumns(int imageMode)
{
    DeleteAllColumns();
    if (imageMode != 0)
        SetImageList(SharedImages(), wxIMAGE_LIST_SMALL);
    if (m_listKind == 0) {
        // A display that reports no resolution counts as 96 dpi.
        const auto columns = DeckColumns(GetControlsProfile(), GetDPI().y > 0 ? GetDPI().y : 96);
        for (size_t i = 0; i < columns.size(); ++i) {
            // The author column goes in just before the id and borrows the width of the title
            // column.
            if (i == 2 && m_authorColumn)
                AppendColumn("Author", wxLIST_FORMAT_LEFT, columns[1].width);
            AppendColumn(columns[i].caption, wxLIST_FORMAT_LEFT, columns[i].width);
        }
    } else {
        const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
        for (const SongListColumn& column : TwoColumnColumns(GetClientSize().x, scrollBar, m_listKind))
            AppendColumn(column.caption, wxLIST_FORMAT_LEFT, std::max(column.width, 20));
    }
    // No column has a sort picture until one is applied; -1 stands for none.
    m_headerImages.assign(static_cast<size_t>(GetColumnCount()), -1);
    // Mode 1 also sorts at once, as if a header had been clicked: the first column in the
    // two-column layouts and for SongSelect, else the title.
    if (imageMode == 1) {
        const bool songSelect = SourceKind() == FinderSongSelect;
        if (m_listKind != 0)
            SortByColumn(0);
        else
            SortByColumn(songSelect ? 0 : 1);
    }
}

// Changing the layout rebuilds all columns and goes through the starting sort again, so a call
// that changes nothing returns early.
void CListSong::SetAuthorColumn(bool on)
{
    if (m_authorColumn == on)
        return;
    m_authorColumn = on;
    SetupColumns(1);
}

int CListSong::SourceKind() const
{
    return m_host ? m_host->GetListSourceKind() : FinderStandard;
}

// Replaces the whole content of the list. The old rows go first, so a null source, a closed
// library or a source without a fill function leaves an empty list. Drawing is frozen meanwhile to
// avoid flicker, and each Freeze needs its Thaw.
void CListSong::Refresh(const wxString& text, unsigned searchFields, const CSongSourceEntry* source,
                        const wxString& selectTitle, const wxString& selectSongId)
{
    wxBusyCursor wait;
    Freeze();
    DeleteAllRows();
    if (source) {
        const ListSongSourceFills& fills = GetListSongSourceFills();
        switch (source->Kind) {
        case SourceLibrary:
        case SourceSongGroup: FillFromLibrary(text, searchFields, *source, selectTitle, selectSongId); break;
        case SourceTeamlyreSet: FillFromTeamlyreSet(*source); break;
        case SourceSynchoraPlaylist:
        case SourceSynchoraCurrent:
            if (fills.synchora)
                fills.synchora(*this, *source);
            break;
        case SourceSongSelect:
            if (fills.songSelect)
                fills.songSelect(*this, *source, text);
            break;
        case SourcePlanningCenterRoot:
        case SourcePlanningCenterPlan:
            if (fills.planningCenter)
                fills.planningCenter(*this, *source);
            break;
        default: break;
        }
    }
    Thaw();
    // The class name is needed: this method has the same name as the window's repaint.
    wxListCtrl::Refresh(true);
}

void CListSong::FillFromLibrary(const wxString& text, unsigned fields, const CSongSourceEntry& source,
                                const wxString& selectTitle, const wxString& selectSongId)
{
    // The rows have been cleared by now, so without an open library the list is simply empty.
    if (!IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_OPEN))
        return;
    if (m_listKind == 0)
        SetImageList(SharedImages(), wxIMAGE_LIST_SMALL);
    if (m_sortMode != 0) {
        // Sorted by a text or the date, every row is wanted at once: one read of them all.
        FillWholeRows(text, fields, source, selectTitle, selectSongId);
        return;
    }
    // In the natural order only the records of the songs found: the list shows a few rows of
    // what may be tens of thousands, and reads a row's texts when it is shown (ReadRows).
    std::vector<uint32_t> found;
    int row = -1;
    try {
        // -1 searches the whole library rather than one song group.
        const int group = source.Kind == SourceSongGroup ? source.IdValue() : -1;
        found = SearchSongRecords(TheSongLibrary().SongLibrarySession, text, fields, group,
                                  TheSongLibrary().SongLibraryReady);
        // The natural order of library rows is their records', which most searches give.
        std::vector<uint32_t> shown = found;
        // Sorting is skipped when the search already gave ascending records. LibraryFillRow
        // depends on this order for its binary search.
        if (!std::is_sorted(shown.begin(), shown.end()))
            std::sort(shown.begin(), shown.end());
        // Worked out before the move below empties the vector, and inside the try because it
        // queries the database as well.
        row = LibraryFillRow(found, shown, selectTitle, selectSongId);
        m_unreadRecords = std::move(shown);
    } catch (const COLEDBException& error) {
        // A failed search must not pass for a shorter list.
        m_unreadRecords.clear();
        ReportLibraryErrors(error);
        return;
    }
    m_owned.clear();
    // One null pointer per record: row i stands for m_unreadRecords[i] until ReadRows puts an
    // entry there. The two vectors must keep equal length and order while records are unread.
    m_rows.assign(m_unreadRecords.size(), nullptr);
    SetItemCount(static_cast<long>(m_rows.size()));
    // A song asked for by title and id but not among the results selects the first row; with
    // either text empty nothing is selected.
    if (row < 0 && !selectTitle.empty() && !selectSongId.empty() && !m_rows.empty())
        row = 0;
    ShowFilledRow(row);
}

void CListSong::FillWholeRows(const wxString& text, unsigned fields, const CSongSourceEntry& source,
                              const wxString& selectTitle, const wxString& selectSongId)
{
    std::vector<std::unique_ptr<CSongListEntry>> rows;
    try {
        rows = ReadLibraryRows(TheSongLibrary().SongLibrarySession, text, fields, source,
                               TheSongLibrary().SongLibraryReady);
    } catch (const COLEDBException& error) {
        // A failed search must not pass for a shorter list.
        ReportLibraryErrors(error);
        return;
    }
    // Chosen in the search's order, before sorting moves the rows.
    const int chosen = FillSelectionRow(rows, selectTitle, selectSongId);
    // The pointer outlives the move of the vector, since only the owning pointers move and the
    // entry stays where it is.
    const CSongListEntry* selected = chosen >= 0 ? rows[static_cast<size_t>(chosen)].get() : nullptr;
    m_owned = std::move(rows);
    m_rows.clear();
    m_rows.reserve(m_owned.size());
    for (const auto& entry : m_owned)
        m_rows.push_back(entry.get());
    // The list has to know its size before SortRows asks it for selected and focused rows.
    SetItemCount(static_cast<long>(m_rows.size()));
    SortRows();
    int row = -1;
    // Finds where the sort has put the chosen entry.
    if (selected) {
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i] == selected)
                row = static_cast<int>(i);
    } else if (!selectTitle.empty() && !selectSongId.empty() && !m_rows.empty()) {
        row = 0;
    }
    ShowFilledRow(row);
}

// A negative row selects nothing; the list then scrolls to the first selected row, or to the top
// when there is none.
void CListSong::ShowFilledRow(int row)
{
    if (row >= 0)
        SelectRow(row);
    const int first = GetFirstSelected();
    if (!m_rows.empty())
        EnsureVisible(first >= 0 ? first : 0);
}

int CListSong::LibraryFillRow(const std::vector<uint32_t>& found, const std::vector<uint32_t>& shown,
                              const wxString& title, const wxString& songId) const
{
    // The row to select, as FillSelectionRow picks it among the rows in the search's order:
    // the first, or the first whose title and id equal the given ones (case counts).
    uint32_t chosen = 0;
    if (found.empty())
        return -1;
    // A title of one line feed is a marker for "take the first song found", whatever its title.
    if (title == "\n") {
        chosen = found.front();
    } else {
        CDbSession& session = TheSongLibrary().SongLibrarySession;
        // The columns compare without case and an empty text stands for NULL too: the
        // candidates the index finds are checked below.
        std::vector<uint32_t> candidates;
        for (const bool nullTitle : {false, true})
            for (const bool nullId : {false, true}) {
                // Only an empty text may also match NULL. For title "Grace" and an empty id two of
                // the four forms run: the id equal to the empty text, and the id NULL.
                if ((nullTitle && !title.empty()) || (nullId && !songId.empty()))
                    continue;
                // Each form names both values, so both bind.
                CDbStatement q(session, std::string("SELECT Record FROM Songs WHERE ") +
                                            (nullTitle ? "Title IS NULL AND ?1 IS NOT NULL" : "Title=?1") +
                                            (nullId ? " AND SongID IS NULL AND ?2 IS NOT NULL" : " AND SongID=?2"));
                q.Bind(1, title);
                q.Bind(2, songId);
                while (q.Step())
                    candidates.push_back(uint32_t(q.ColumnInt64(0)));
            }
        // Reads the candidates' real texts, so the comparison below can tell upper from lower
        // case.
        std::vector<CSongSearchRow> rows;
        ReadSongListRows(session, candidates.data(), candidates.size(), rows);
        std::vector<uint32_t> matching;
        for (const CSongSearchRow& r : rows)
            if (r.Title == title && r.SongID == songId)
                matching.push_back(r.Record);
        if (matching.empty())
            return -1;
        // Sorted so that each found record can be looked up by binary search.
        std::sort(matching.begin(), matching.end());
        // The search's order decides, not the lowest record. With found 9, 4, 7 and matching 7, 9
        // the choice is 9, which is row 2 of the shown order 4, 7, 9.
        const auto first = std::find_if(found.begin(), found.end(), [&](uint32_t record) {
            return std::binary_search(matching.begin(), matching.end(), record);
        });
        if (first == found.end())
            return -1;
        chosen = *first;
    }
    // The shown records are the found ones in ascending order, so the lower bound is the record's
    // own row.
    return static_cast<int>(std::lower_bound(shown.begin(), shown.end(), chosen) - shown.begin());
}

// Fills in the missing entries of a range of rows. It is const because painting calls it; the rows
// act as a cache of the database. With no unread records left it has nothing to do.
void CListSong::ReadRows(size_t first, size_t count) const
{
    if (m_unreadRecords.empty())
        return;
    // The range is cut to the rows there are, so callers may ask beyond the end.
    first = std::min(first, m_rows.size());
    count = std::min(count, m_rows.size() - first);
    // Runs of unread rows, each read in one go.
    size_t i = first;
    while (i < first + count) {
        if (m_rows[i]) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < first + count && !m_rows[end])
            ++end;
        std::vector<CSongSearchRow> read;
        try {
            // Row numbers index the unread records directly, which is why rows must not move while
            // any are unread.
            ReadSongListRows(TheSongLibrary().SongLibrarySession, m_unreadRecords.data() + i, end - i, read);
        } catch (const COLEDBException&) {
            // The song is shown without its texts rather than not at all.
            read.clear();
            // Entries with just the record number are made, so the rows are no longer null and a
            // failing read is not repeated at each repaint.
            for (size_t k = i; k < end; ++k) {
                CSongSearchRow& r = read.emplace_back();
                r.Record = m_unreadRecords[k];
            }
        }
        std::vector<std::unique_ptr<CSongListEntry>> entries = SongListEntries(read);
        // Entries are placed by position, which relies on one result per record in the order asked
        // for. Pointers handed out earlier stay valid as m_owned grows, for the entries themselves
        // do not move.
        for (size_t k = 0; k < entries.size(); ++k) {
            m_rows[i + k] = entries[k].get();
            m_owned.push_back(std::move(entries[k]));
        }
        i = end;
    }
    // Every row now has its entry, so the record numbers are of no more use.
    if (m_owned.size() == m_rows.size())
        m_unreadRecords.clear();
}

// Ends the tie between row numbers and record numbers. Call it before changing m_rows; otherwise a
// later read would put songs into the wrong rows.
void CListSong::ReadAllRows() const
{
    ReadRows(0, m_rows.size());
    m_unreadRecords.clear();
}

void CListSong::FillFromTeamlyreSet(const CSongSourceEntry& source)
{
    ITeamlyreSets* sets = GetTeamlyreSets();
    if (!sets)
        return;
    // The set is matched with the library by two callbacks: one finds a song's record by title and
    // id, the other loads it for its modification time, 0 if it does not load.
    auto rows = ReadTeamlyreRows(
        *sets, source, [](const wxString& title, const wxString& id) { return FindSongRecord(title, id); },
        [](int record) {
            CLyricItem song;
            return LoadFromCueRecord(song, record) ? song.ModificationTime : int64_t{0};
        });
    AddRows(std::move(rows));
}

void CListSong::AddRows(std::vector<std::unique_ptr<CSongListEntry>> rows)
{
    // Appended rows have no counterpart in the unread records, so those are read first.
    ReadAllRows();
    for (auto& row : rows) {
        m_rows.push_back(row.get());
        m_owned.push_back(std::move(row));
    }
    SetItemCount(static_cast<long>(m_rows.size()));
    wxListCtrl::Refresh(false);
}

void CListSong::AddRowsSorted(std::vector<std::unique_ptr<CSongListEntry>> rows)
{
    AddRows(std::move(rows));
    SortRows();
}

// Sorts the row pointers and carries selection and focus over to the new positions. The list keeps
// these states by row number, so without this the marks would stay in place and fall on other
// songs.
void CListSong::SortRows()
{
    if (m_rows.size() < 2)
        return;
    // Sorting compares texts and dates, so every entry must be present.
    ReadAllRows();
    std::vector<CSongListEntry*> selected;
    for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        selected.push_back(m_rows[static_cast<size_t>(row)]);
    const long focusRow = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    // Without a focused row the number is -1 and the entry null.
    const CSongListEntry* focused = GetEntry(static_cast<int>(focusRow));
    SortSongRows(m_rows, m_sortMode, SourceKind() == FinderSongSelect);
    if (!selected.empty() || focused) {
        // Many selected rows are looked up by address, not by a walk through them per row.
        std::sort(selected.begin(), selected.end(), std::less<>());
        // Row -1 addresses all rows: the old marks are cleared before the new ones are set, or
        // both would remain.
        SetItemState(-1, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const bool isSelected = std::binary_search(selected.begin(), selected.end(), m_rows[i], std::less<>());
            long state = isSelected ? wxLIST_STATE_SELECTED : 0;
            if (m_rows[i] == focused)
                state |= wxLIST_STATE_FOCUSED;
            if (state)
                SetItemState(static_cast<long>(i), state, state);
        }
    }
    wxListCtrl::Refresh(false);
}

void CListSong::SortByColumn(int column)
{
    if (m_listKind == 0) {
        // The next mode follows from the current one and the column, so calling this again with
        // the same column can change the order.
        m_sortMode = NextSortModeDeck(m_sortMode, column, FiveColumns());
        m_lastClicked = column;
        ApplyHeaderImages(HeaderImagesDeck(m_sortMode, column, FiveColumns(), SourceKind() == FinderSongSelect));
    } else {
        m_sortMode = NextSortModeTwoColumn(m_sortMode, column);
        ApplyHeaderImages(HeaderImagesTwoColumn(m_sortMode));
    }
    SortRows();
}

void CListSong::ApplyHeaderImages(const std::vector<int>& images)
{
    m_headerImages = images;
    // Fills up with -1 if fewer pictures than columns were given, so the loop below stays in
    // range.
    m_headerImages.resize(static_cast<size_t>(GetColumnCount()), -1);
    for (int c = 0; c < GetColumnCount(); ++c) {
        wxListItem item;
        // Only the picture is named in the mask, which leaves caption and width of the column
        // alone.
        item.SetMask(wxLIST_MASK_IMAGE);
        item.SetImage(m_headerImages[static_cast<size_t>(c)]);
        SetColumn(c, item);
    }
}

int CListSong::GetHeaderImage(int column) const
{
    return column >= 0 && column < static_cast<int>(m_headerImages.size()) ? m_headerImages[static_cast<size_t>(column)]
                                                                            : -1;
}

void CListSong::DeleteRow(int row)
{
    if (row < 0 || row >= GetRowCount())
        return;
    ReadAllRows();
    // The entry is remembered before its row goes, since m_owned has its own order and must be
    // searched by address.
    const CSongListEntry* entry = m_rows[static_cast<size_t>(row)];
    // Changes when rows are deleted, inserted, replaced or cleared; sorting and appending leave it
    // as it is.
    ++m_rowsVersion;
    m_rows.erase(m_rows.begin() + row);
    m_owned.erase(std::find_if(m_owned.begin(), m_owned.end(), [entry](const auto& e) { return e.get() == entry; }));
    SetItemCount(static_cast<long>(m_rows.size()));
    wxListCtrl::Refresh(false);
}

void CListSong::InsertRow(int row, std::unique_ptr<CSongListEntry> entry)
{
    // Out-of-range positions are moved to the nearest end; a position equal to the row count
    // appends.
    row = std::clamp(row, 0, GetRowCount());
    ReadAllRows();
    ++m_rowsVersion;
    // The plain pointer is taken before ownership moves on the next line; afterwards the parameter
    // is empty.
    m_rows.insert(m_rows.begin() + row, entry.get());
    m_owned.push_back(std::move(entry));
    SetItemCount(static_cast<long>(m_rows.size()));
    wxListCtrl::Refresh(false);
}

void CListSong::ReplaceRow(int row, std::unique_ptr<CSongListEntry> entry)
{
    if (row < 0 || row >= GetRowCount())
        return;
    ReadAllRows();
    const CSongListEntry* old = m_rows[static_cast<size_t>(row)];
    ++m_rowsVersion;
    m_rows[static_cast<size_t>(row)] = entry.get();
    // Taking over the old entry's place in m_owned deletes that entry, so pointers to it kept
    // elsewhere are dead from here on. The row is not sorted anew.
    const auto owned = std::find_if(m_owned.begin(), m_owned.end(), [old](const auto& e) { return e.get() == old; });
    if (owned != m_owned.end())
        *owned = std::move(entry);
    else
        m_owned.push_back(std::move(entry));
    RefreshItem(row);
}

void CListSong::DeleteAllRows()
{
    // Selection and focus are cleared while the rows still exist, so they do not pass to the rows
    // filled in next.
    SetItemState(-1, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    ++m_rowsVersion;
    m_rows.clear();
    m_owned.clear();
    m_unreadRecords.clear();
    SetItemCount(0);
}

int CListSong::FindRow(const wxString& title, const wxString& songId) const
{
    // The online layouts have the author between title and id.
    const int idColumn = ColumnOfTitle() + (m_listKind == 0 && m_authorColumn ? 2 : 1);
    // Compares the texts as shown, with case, so in the wide layout a set item is found by its own
    // name rather than the song's title. The walk reads unread rows on its way.
    for (int i = 0; i < GetRowCount(); ++i)
        if (OnGetItemText(i, ColumnOfTitle()) == title && OnGetItemText(i, idColumn) == songId)
            return i;
    return -1;
}

void CListSong::UpdateRowTime(const wxString& title, const wxString& songId, int64_t time)
{
    const int row = FindRow(title, songId);
    if (row < 0)
        return;
    GetEntry(row)->ModificationTime = time;
    // In these two modes the time decides a row's place, so it has to be sorted in again; the
    // others keep their order.
    if (m_sortMode == 5 || m_sortMode == 6)
        SortRows();
    // The row number dates from before the sort. SortRows repaints the list itself, so this
    // repaint serves the modes that did not sort.
    RefreshItem(row);
}

int CListSong::GetFirstSelected() const
{
    return static_cast<int>(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
}

CSongListEntry* CListSong::GetFirstSelectedEntry() const
{
    return GetEntry(GetFirstSelected());
}

CSongListEntry* CListSong::GetEntry(int row) const
{
    // Accepts -1, the list's answer for "no such row", so callers may pass a lookup's result
    // straight in.
    if (row < 0 || row >= GetRowCount())
        return nullptr;
    // Row 70 starts the read at 70 - 6 = 64 and takes 64 rows, up to 127.
    const size_t i = static_cast<size_t>(row);
    // The rows about it are read with it: a painted page of the list asks for them next.
    if (!m_rows[i])
        ReadRows(i - i % 32, 64);
    return m_rows[i];
}

// Compares addresses and does not look into the entry, so it can be asked about a pointer whose
// entry may be gone. Rows not read yet do not match.
bool CListSong::HasEntry(const void* entry) const
{
    return entry && std::find(m_rows.begin(), m_rows.end(), entry) != m_rows.end();
}

// A negative record marks a song outside the library. With nothing selected the answer is true, so
// callers have to check for a selection themselves.
bool CListSong::AllSelectedInLibrary() const
{
    for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        if (GetEntry(static_cast<int>(row))->Record < 0)
            return false;
    return true;
}

void CListSong::SetHighlightedRow(int row)
{
    const int old = m_highlighted;
    m_highlighted = row < 0 ? -1 : row;
    // The old row may have been removed since, hence the range check before it is repainted.
    if (old >= 0 && old < GetRowCount())
        RefreshItem(old);
    if (m_highlighted >= 0 && m_highlighted < GetRowCount())
        RefreshItem(m_highlighted);
}

// Adds to the selection; in a list with multiple selection the other rows stay selected.
void CListSong::SelectRow(int row, bool focus)
{
    if (row < 0 || row >= GetRowCount())
        return;
    const long state = wxLIST_STATE_SELECTED | (focus ? wxLIST_STATE_FOCUSED : 0);
    SetItemState(row, state, state);
}

wxString CListSong::OnGetItemText(long item, long column) const
{
    const CSongListEntry* entry = GetEntry(static_cast<int>(item));
    if (!entry)
        return wxString();
    if (m_listKind != 0)
        return column == 0 ? entry->Title : column == 1 ? entry->SongID : wxString();
    // With the author column on, column 2 is the author and later ones move back by one: 3 becomes
    // the id and 4 the date, so one switch serves both layouts. Column 0 has a picture and no
    // text.
    long c = column;
    if (m_authorColumn) {
        if (c == 2)
            return entry->Online().Authors;
        if (c > 2)
            --c;
    }
    switch (c) {
    case 1: return entry->SetItem ? entry->SetItem->Name : entry->Title;
    case 2: return entry->SongID;
    case 3: return FormatRowTime(entry->ModificationTime);
    default: return wxString();
    }
}

int CListSong::OnGetItemColumnImage(long item, long column) const
{
    if (column != 0 || m_listKind != 0)
        return -1;
    const CSongListEntry* entry = GetEntry(static_cast<int>(item));
    return entry ? entry->Image : -1;
}

wxColour CListSong::RowBackground(long row) const
{
    // An invalid colour tells OnGetItemAttr to leave the row in the list's normal look.
    if (m_host && m_host->IsInDialog())
        return wxNullColour;
    const CSongListEntry* entry = GetEntry(static_cast<int>(row));
    if (!entry || !m_host || m_host->GetListSourceKind() != FinderSynchora)
        return wxNullColour;
    // The green of the highlighted row goes before the grey for songs that are not in the library.
    if (row == m_highlighted && m_host->IsCurrentPlaylistSource())
        return wxColour(0, 255, 0);
    return entry->Record < 0 ? wxColour(192, 192, 192) : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
}

wxItemAttr* CListSong::OnGetItemAttr(long item) const
{
    const wxColour background = RowBackground(item);
    if (!background.IsOk())
        return nullptr;
    // The list gets a pointer to this one member, not a copy of its own, so each call starts it
    // afresh and overwrites the last row's answer.
    m_attr = wxItemAttr();
    m_attr.SetBackgroundColour(background);
    return &m_attr;
}

wxString CListSong::GetRowTooltip(long row) const
{
    CSongListEntry* entry = GetEntry(static_cast<int>(row));
    if (!entry)
        return wxString();
    const int kind = SourceKind();
    const bool dialog = m_host && m_host->IsInDialog();
    // The text is fetched when the tooltip is first wanted and kept in the entry; while it is
    // empty each new tooltip asks again.
    if (kind == FinderSongSelect && !dialog && entry->Record < 1 && entry->Online().OnlineText.empty()) {
        if (const auto& preview = GetListSongSourceFills().preview)
            preview(*entry);
    }
    if (kind == FinderSongSelect && !dialog && entry->Record < 1)
        return "Title: " + entry->Title + "\nAuthor: " + entry->Online().Authors + "\n\n" + entry->Online().OnlineText;
    if (kind == FinderPlanningCenter && entry->Record < 0)
        return entry->SongID.empty() ? entry->Title : entry->Title + " (" + entry->SongID + ")";
    // Other sources have no tooltip. SongSelect rows also end here when they have a library record
    // or are shown in a dialog.
    if (kind != FinderStandard && kind != FinderPlanningCenter)
        return wxString();
    auto song = std::make_unique<CLyricItem>();
    bool loaded = false;
    try {
        loaded = LoadFromCueRecord(*song, entry->Record);
        if (!loaded) {
            // A song whose stored cue does not read still shows its stanzas.
            song = std::make_unique<CLyricItem>();
            loaded = LoadFromSongLibrary(*song, TheSongLibrary().SongLibrarySession, entry->Record, false, false);
            song->ModificationTime = 0;
        }
    } catch (const COLEDBException&) {
        // A database error costs the name and time; title and id from the entry are still shown.
        loaded = false;
    }
    std::vector<SongTipStanza> stanzas;
    for (const CVerse10WithText& verse : song->Content) {
        // The tooltip shows the first two stanzas at most.
        if (stanzas.size() == 2)
            break;
        stanzas.push_back({SongStanzaName(verse), verse.Text});
    }
    return FormatToolTip(entry->Title, entry->SongID, loaded ? song->GetName() : wxString(),
                         loaded ? song->ModificationTime : 0, stanzas, entry->Record < 0);
}

void CListSong::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
        // The parent handles Enter at once and the key goes no further. Other keys are skipped on,
        // without which neither the list's own navigation nor OnChar would get them.
        wxCommandEvent enter(EVT_SONGLIST_ENTER, GetId());
        enter.SetEventObject(this);
        if (wxWindow* parent = GetParent())
            parent->GetEventHandler()->ProcessEvent(enter);
        return;
    }
    event.Skip();
}

// Typing in the list goes to the first song whose title starts with the letters typed
// within a second of each other; the same letter again goes on to the next such song.
void CListSong::OnChar(wxKeyEvent& event)
{
    const wxChar typed = event.GetUnicodeKey();
    const int count = GetRowCount();
    // Spaces, control keys and shortcuts go to the list itself. The test for an empty list also
    // protects the division by the count below.
    if (typed == WXK_NONE || typed <= ' ' || event.ControlDown() || event.AltDown() || count == 0) {
        event.Skip();
        return;
    }
    const wxLongLong now = wxGetLocalTimeMillis();
    if (now - m_typedAt > 1000)
        m_typed.clear();
    m_typedAt = now;
    const wxString letter = wxString(typed).Lower();
    // The same single letter again leaves the typed text at one letter, so "a", "a" steps through
    // the songs with A, while "a", "m" looks for "am".
    const bool again = m_typed == letter;
    if (!again)
        m_typed += letter;
    // A first letter, or the same one again, looks on from the song after the focused one.
    const int focused = static_cast<int>(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED));
    // With row 4 focused a first letter starts at row 5, but a longer text starts at row 4, so a
    // song that still fits is kept. Without focus both start at row 0.
    const int start = m_typed.length() == 1 ? focused + 1 : std::max(focused, 0);
    for (int i = 0; i < count; ++i) {
        // Wraps past the end, so each row is tried once and, for a single letter, the focused one
        // last.
        const int row = (start + i) % count;
        const CSongListEntry* entry = GetEntry(row);
        if (!entry || !entry->Title.Lower().StartsWith(m_typed))
            continue;
        // Other rows are deselected first, since SelectRow alone would only add to the selection.
        for (long selected = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); selected >= 0;
             selected = GetNextItem(selected, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            if (selected != row)
                SetItemState(selected, 0, wxLIST_STATE_SELECTED);
        SelectRow(row);
        EnsureVisible(row);
        return;
    }
}

void CListSong::OnColumnClick(wxListEvent& event)
{
    SortByColumn(event.GetColumn());
}

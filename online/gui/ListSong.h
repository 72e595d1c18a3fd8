// The song list: a report list of the songs of one source of the song finder (or of the
// song dialogs), virtual over its own rows. Rows are CSongListEntry records the list
// owns; sorting, columns and tips follow online/SongList.h.
#pragma once

#include "controls/gui/TooltipControls.h"
#include "online/PlanningCenter.h"
#include "online/SongList.h"

#include <wx/longlong.h>

#include <functional>
#include <memory>
#include <vector>

class wxImageList;

// What the list asks of the page that hosts it; a list without a host acts as on a deck
// page showing the library.
class IListSongHost {
public:
    virtual ~IListSongHost() = default;
    // The finder's source kind (FinderSourceKind) and whether the page sits in a dialog.
    virtual int GetListSourceKind() const = 0;
    virtual bool IsInDialog() const = 0;
    // The page shows the sync station's current playlist.
    virtual bool IsCurrentPlaylistSource() const = 0;
    // The organisation's lines replace the Planning Center placeholder; the first plan
    // is chosen and shown.
    virtual void ShowPlanningCenterLines(const std::vector<PlanningCenterSourceLine>& /*lines*/) {}
};

class CListSong;
// Fills of the sources that the online services bring (kinds 3 to 7); each may be empty,
// and then the list shows nothing for that source.
struct ListSongSourceFills {
    std::function<void(CListSong& list, const CSongSourceEntry& source, const wxString& text)> songSelect;
    std::function<void(CListSong& list, const CSongSourceEntry& source)> planningCenter;
    std::function<void(CListSong& list, const CSongSourceEntry& source)> synchora;
    // Sync data for the list (the private event 0x602; kinds 100 and 101).
    std::function<void(CListSong& list, const wxCommandEvent& event)> synchoraData;
    // A service was authorised (0 SongSelect, 1 Planning Center Online).
    std::function<void(CListSong& list, int serviceIndex)> authorised;
    // A SongSelect row's preview for its tip.
    std::function<void(CSongListEntry& entry)> preview;
    // The next page of the SongSelect search.
    std::function<void(CListSong& list)> moreSongSelect;
};
ListSongSourceFills& GetListSongSourceFills();

class CListSong : public CTooltipListCtrl {
public:
    CListSong(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize);
    ~CListSong() override;

    // imageMode 1: header pictures and the first sort; 2: row pictures; 0 neither.
    void Init(int imageMode, bool multipleSelection, int listKind);
    void SetHost(IListSongHost* host) { m_host = host; }
    IListSongHost* GetHost() const { return m_host; }
    // The online layouts' "Author" column (image, Title, Author, ID, Date Modified).
    void SetAuthorColumn(bool on);

    void Refresh(const wxString& text, unsigned searchFields, const CSongSourceEntry* source,
                 const wxString& selectTitle, const wxString& selectSongId);
    using wxListCtrl::Refresh;
    void SortByColumn(int column);
    // Appends rows that a source fill made (pictures in the entries).
    void AddRows(std::vector<std::unique_ptr<CSongListEntry>> rows);
    // Adds rows and sorts the whole list by its current mode.
    void AddRowsSorted(std::vector<std::unique_ptr<CSongListEntry>> rows);
    void DeleteRow(int row);
    void DeleteAllRows();
    // A row at the position (the end past the last row), and a row's entry replaced (the
    // old one is freed): the sync playlist's rows keep the playlist's order.
    void InsertRow(int row, std::unique_ptr<CSongListEntry> entry);
    void ReplaceRow(int row, std::unique_ptr<CSongListEntry> entry);
    int FindRow(const wxString& title, const wxString& songId) const;
    void UpdateRowTime(const wxString& title, const wxString& songId, int64_t time);
    int GetFirstSelected() const;
    CSongListEntry* GetFirstSelectedEntry() const;
    int GetSelectedRowCount() const { return GetSelectedItemCount(); }
    bool AllSelectedInLibrary() const;
    void SetHighlightedRow(int row);
    int GetHighlightedRow() const { return m_highlighted; }
    void SelectRow(int row, bool focus = true);

    CSongListEntry* GetEntry(int row) const;
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    // True while the entry is one of the list's rows (a posted entry may be gone).
    bool HasEntry(const void* entry) const;
    // Counts the fills and deletions: a posted entry is the list's own only while the
    // count is the one it was posted with (a new row may take a freed row's address).
    long GetRowsVersion() const { return m_rowsVersion; }
    int GetSortMode() const { return m_sortMode; }
    int GetListKind() const { return m_listKind; }
    // The header picture of a column (-1 none), as last set.
    int GetHeaderImage(int column) const;
    // The row's tip (FormatToolTip for library songs).
    wxString GetRowTooltip(long row) const;
    wxString GetRowTipText(long row) const override { return GetRowTooltip(row); }
    // Colours a row is drawn with; a list in a dialog keeps the toolkit's.
    wxColour RowBackground(long row) const;
    bool DrawsOwnColours() const { return !(m_host && m_host->IsInDialog()); }

    // The shared pictures of the rows and header.
    static wxImageList* SharedImages();
    static wxColour SelectedBackground() { return wxColour(49, 106, 197); }

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemColumnImage(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

private:
    void SetupColumns(int imageMode);
    void FillFromLibrary(const wxString& text, unsigned fields, const CSongSourceEntry& source,
                         const wxString& selectTitle, const wxString& selectSongId);
    void FillWholeRows(const wxString& text, unsigned fields, const CSongSourceEntry& source,
                       const wxString& selectTitle, const wxString& selectSongId);
    void FillFromTeamlyreSet(const CSongSourceEntry& source);
    void SortRows();
    void ApplyHeaderImages(const std::vector<int>& images);
    void SaveColumnWidths();
    void OnKeyDown(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnColumnClick(wxListEvent& event);
    int SourceKind() const;
    bool FiveColumns() const { return m_authorColumn; }
    int ColumnOfTitle() const { return m_listKind == 0 ? 1 : 0; }

    IListSongHost* m_host = nullptr;
    int m_sortMode = 0;
    int m_listKind = 0;
    int m_lastClicked = 1;
    bool m_authorColumn = false;
    bool m_widthsSaved = false;
    int m_highlighted = -1;
    long m_rowsVersion = 0;
    // The letters typed into the list, and when the last one came.
    wxString m_typed;
    wxLongLong m_typedAt = 0;
    std::vector<int> m_headerImages;
    // The rows the list owns, and the same rows in the order shown. A library search
    // leaves its rows unread (null) with their records beside them, and a row is read
    // when first wanted; any change of the rows reads all of them first.
    mutable std::vector<std::unique_ptr<CSongListEntry>> m_owned;
    mutable std::vector<CSongListEntry*> m_rows;
    mutable std::vector<uint32_t> m_unreadRecords;
    void ReadRows(size_t first, size_t count) const;
    void ReadAllRows() const;
    // Selects the row a fill chose (-1: none) and scrolls to the selection or the top.
    void ShowFilledRow(int row);
    int LibraryFillRow(const std::vector<uint32_t>& found, const std::vector<uint32_t>& shown, const wxString& title,
                       const wxString& songId) const;
    mutable wxItemAttr m_attr;

public:
    wxString SearchText;
    int NextPageStart = 0;
};

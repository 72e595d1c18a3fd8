// The rows of a deck's cue list without the window: each row owns its cue, and the
// rows keep the selection, the focus, the deck's current mark, the row image and the
// dimmed (cut) state. The list window only mirrors them, so the deck's firing and
// editing rules run and are tested without a display.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CMainItem;
class CMainItemArray;

// Kinds of deck list: 0 the cue deck, 2 a video playlist, 3 a sound playlist.
enum CueListKind : int { CueListDeck = 0, CueListVideoPlaylist = 2, CueListSoundPlaylist = 3 };

// Bits of the deck list's selection-state word.
constexpr uint32_t CueSelectionOne = 1;
constexpr uint32_t CueSelectionSeveral = 2;
constexpr uint32_t CueSelectionScriptControl = 8;
constexpr uint32_t CueSelectionComment = 0x2000;

// What a window showing the rows is told. Every call names rows as they are now.
class ICueRowsObserver {
public:
    virtual ~ICueRowsObserver() = default;
    // Everything may have changed (sort, several rows deleted).
    virtual void OnRowsReset() = 0;
    virtual void OnRowInserted(int row) = 0;
    virtual void OnRowDeleting(int row) = 0;
    // Text, image, state or the cue's fields changed.
    virtual void OnRowChanged(int row) = 0;
    virtual void EnsureRowVisible(int row) = 0;
};

class CCueRows {
public:
    explicit CCueRows(int listKind = CueListDeck);
    ~CCueRows();
    CCueRows(const CCueRows&) = delete;
    CCueRows& operator=(const CCueRows&) = delete;

    void SetObserver(ICueRowsObserver* observer) { m_observer = observer; }
    int GetListKind() const { return m_listKind; }

    int GetCount() const { return static_cast<int>(m_rows.size()); }
    bool IsRow(int row) const { return row >= 0 && row < GetCount(); }
    // The row's cue; null for a row without one or outside the list.
    CMainItem* GetItem(int row) const;
    int FindRowOfItem(const CMainItem* item) const;
    int FindRowOfUniqueNumber(int32_t uniqueNumber) const;

    // Inserts a row owning `item` (which may be null) at `row` (clamped to the list).
    int Insert(int row, std::unique_ptr<CMainItem> item, int image, bool select);
    // Takes the row's cue out and deletes the row.
    std::unique_ptr<CMainItem> Take(int row);
    void Delete(int row);
    void DeleteAll();

    // Row text is the cue's name; the image an index into the view's image list.
    wxString GetText(int row) const;
    int GetImage(int row) const;
    void SetImage(int row, int image);
    void NotifyChanged(int row);
    void EnsureVisible(int row);

    // The deck's current mark (its last fired cue).
    bool IsCurrent(int row) const;
    void SetCurrent(int row, bool current);

    // Selection and focus.
    bool IsSelected(int row) const;
    void Select(int row, bool on);
    void SetFocused(int row);
    int GetFocused() const;
    int GetFirstSelected() const;
    int GetLastSelected() const;
    int GetSelectedCount() const;
    void SelectAll();
    bool AreAllSelected() const;
    void SaveSelection(std::vector<int>& rows) const;
    void ClearSelection();
    void RestoreSelection(std::vector<int>& rows);
    void GetSelectedItems(CMainItemArray& items) const;
    uint32_t GetSelectionState(bool details) const;

    // The placeholder row of a new, empty playlist.
    bool HasPlaceholder() const { return m_placeholder; }
    void SetPlaceholder(bool on) { m_placeholder = on; }

    // Type options: rows whose cue type's bit is clear are dimmed.
    static uint32_t TypeOptionMask(int cueType);
    uint32_t GetTypeOptions() const { return m_typeOptions; }
    void SetOptionFlag(uint32_t bits, bool on);
    void ApplyTypeOptions();
    bool IsDimmed(int row) const;

    // Rows a playlist of this kind can hold, and rows the deck plays with its own player.
    bool IsPlaylistKindRow(int row) const;
    bool IsPlayedByDeck(int row) const;
    wxString GetItemTipText(int row) const;

    // Stable sort of the rows (state travels with its row).
    void Sort(const std::function<bool(const CMainItem*, const CMainItem*)>& less);

private:
    struct Row {
        std::unique_ptr<CMainItem> item;
        int image = -1;
        bool selected = false;
        bool focused = false;
        bool current = false;
        bool dimmed = false;
    };
    void ApplyTypeOption(Row& row);
    void ResetAll();

    std::vector<Row> m_rows;
    ICueRowsObserver* m_observer = nullptr;
    int m_listKind;
    bool m_placeholder = false;
    uint32_t m_typeOptions = 0xFFFFFFFFu;
};

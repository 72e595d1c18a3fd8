// The list control of the cue deck and the audio decks: it shows the rows of a deck's
// CCueRows (List, Icons or Thumbnails), keeps their selection in step both ways, gives
// each row its tip, dims rows of unwanted cue types, greys the rows a playlist cannot
// play itself, selects all with Ctrl+A and offers the deck's context menus.
#pragma once

#include "firing/CueRows.h"

#include "base/gui/ContextMenuControls.h"
#include "controls/gui/TooltipControls.h"

#include <wx/imaglist.h>

#include <memory>
#include <vector>

class CMainItem;
class wxBitmap;

// Context menus of the decks.
constexpr int IDR_CUEBOX_MENU = 422;            // "CueBox"
constexpr int IDR_CUEBOX_SELECTED_MENU = 423;   // "CueBoxSelected"
constexpr int IDR_AUDIO_DECK_MENU = 416;
constexpr int IDR_PLAYLIST_MENU = 417;          // "VovivPlayList"

constexpr int kCueThumbnailSize = 96;

// A row's picture for Thumbnails view: 96 x 96 on white, the cue's current page (its
// type's placeholder for a sound cue or a cue without pictures), a one-pixel grey frame.
wxBitmap RenderCueThumbnail(CMainItem& item);

// The path of the only file of a file drop; empty for no file, several files or a
// script file (those open as scripts instead).
wxString GetSingleDroppedFile(const wxArrayString& files);

class CCueListCtrl : public CTooltipListCtrl, public CContextMenuHost, public ICueRowsObserver {
public:
    // menuSelection -1 uses the same menu with and without a selection.
    CCueListCtrl(wxWindow* parent, wxWindowID id, CCueRows& rows, int menuNoSelection, int menuSelection);
    ~CCueListCtrl() override;

    CCueRows& Rows() { return m_rows; }
    int GetListKind() const { return m_rows.GetListKind(); }

    // Type options (see CCueRows); the rows are drawn again.
    void SetOptionFlag(uint32_t bits, bool on);
    virtual void OnTypeOptionsChanged();
    void ApplyTypeOptions();
    bool HasPlaceholder() const { return m_rows.HasPlaceholder(); }
    void SetPlaceholder(bool on);
    bool IsPlaylistKindRow(int row) const { return m_rows.IsPlaylistKindRow(row); }
    bool IsPlayedByDeck(int row) const { return m_rows.IsPlayedByDeck(row); }
    wxString GetRowTipText(long row) const override;

    // Selection operations.
    void SelectAll();
    bool AreAllSelected() const { return m_rows.AreAllSelected(); }
    void SaveSelection(std::vector<int>& rows) const { m_rows.SaveSelection(rows); }
    void ClearSelection() { m_rows.ClearSelection(); }
    void RestoreSelection(std::vector<int>& rows) { m_rows.RestoreSelection(rows); }
    void GetSelectedItems(CMainItemArray& items) const { m_rows.GetSelectedItems(items); }
    uint32_t GetSelectionState(bool details) const { return m_rows.GetSelectionState(details); }

    // Rename: the label edit of the row. Labels are edited only when asked for here, never
    // by a click on a selected row.
    void BeginRename(int row);

    // The menu the context menu would use now (-1: none).
    int GetContextMenuId() const;

    // Views: 2 List, 0 Icons (75 x 75 spacing), 4 Thumbnails (125 x 140).
    void ApplyViewStyle(int viewMode);
    void ClearThumbnails();
    int GetThumbnailCount() const;
    int AddThumbnail(CMainItem& item);
    void ReplaceThumbnail(int index, CMainItem& item);
    wxImageList* GetThumbnailImages() { return &m_thumbnails; }
    // The text colour a row is drawn with.
    wxColour GetRowTextColour(int row) const;

    // ICueRowsObserver
    void OnRowsReset() override;
    void OnRowInserted(int row) override;
    void OnRowDeleting(int row) override;
    void OnRowChanged(int row) override;
    void EnsureRowVisible(int row) override;

private:
    void ShowRow(int row);
    int IconIndex(int cueType) const;
    void OnSelectionEvent(wxListEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnContextMenuEvent(wxContextMenuEvent& event);
    void OnBeginLabelEdit(wxListEvent& event);

    CCueRows& m_rows;
    wxImageList m_smallIcons;
    wxImageList m_largeIcons;
    wxImageList m_thumbnails;
    int m_viewMode = 2;
    bool m_syncing = false;
    // The row (and its cue) to scroll into view at the events' next turn; -1 for none.
    int m_visibleRow = -1;
    const CMainItem* m_visibleItem = nullptr;
    bool m_renaming = false;
};

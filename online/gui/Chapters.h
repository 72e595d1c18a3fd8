// The section preview of the song finder: a vertical strip of page tiles, one per page
// of the selected song. The fire button of a tile fires that page of the quick song
// deck's item (the deck hears code 5); its caption or number button makes the page the
// current one without firing (code 6).
#pragma once

#include "decks/gui/BiblePages.h"
#include "online/SongFinder.h"

#include <wx/panel.h>

#include <memory>
#include <vector>

class wxTextCtrl;

enum : int {
    kChaptersForm = 126,
    kChapterForm = 124,
    kChapterText = 633,
    kChapterPageButton = 5485,
    kChapterCaption = 1033,
    kChapterGoTo = 1208,
    kChapterPageName = 10074,
};

class CChapters;

// One tile: the passage deck's page tile, its clicks going to the quick song deck.
class CChapterOFSong : public CPageOf {
public:
    CChapterOFSong(CChapters* strip, int page, const wxString& caption, const wxString& text);

    void OnPageClicked();
    void OnGoToPage();
    void SetLook(int look);
    // Shows another page in the tile (the strip keeps its tiles for the next song).
    void ShowPage(int page, const wxString& caption, const wxString& text);

    int GetPage() const { return GetPageIndex(); }
    int GetLook() const { return m_state.look; }
    TileState& State() { return m_state; }
    wxTextCtrl* GetTextBox() const { return GetTextEdit(); }
    CFaceButton* GetCaptionButton() const { return CPageOf::GetCaptionButton(); }
    CFaceButton* GetPageButton() const { return GetFireButton(); }

protected:
    void OnCaptionClicked() override { OnGoToPage(); }
    void OnNumberClicked() override { OnGoToPage(); }
    void OnFireClicked() override { OnPageClicked(); }

private:
    CChapters* m_strip;
    bool m_ready = false;
    int m_shownLook = -1;
    TileState m_state;
};

class CChapters : public wxPanel {
public:
    explicit CChapters(wxWindow* parent);
    ~CChapters() override;

    // The window that hears the tiles (the quick song deck); the strip's parent when none.
    static void SetDeckWindow(wxWindow* window);
    static wxWindow* GetDeckWindow();
    // The page last clicked (-1 none) and the page last fired or gone to.
    static int MarkedPage();
    static int FiredPage();
    static void SetMarkedPage(int page);
    static void SetFiredPage(int page);

    void AddPage(const wxString& caption, const wxString& text);
    void RemoveAllPages();
    void ResetScroll();
    void SetSelectedPage(int index) { m_selectedPage = index; }
    int GetSelectedPage() const { return m_selectedPage; }
    void UpdatePageLooks();

    int GetTileCount() const { return static_cast<int>(m_tiles.size()); }
    CChapterOFSong* GetTile(int index) const;
    int GetScrollPosition() const { return m_scrollPosition; }
    int GetTotalHeight() const { return m_totalHeight; }
    int TileHeight() const;
    // A scroll step (StripScrollCode) and a wheel turn, as the scroll bar and wheel send them.
    void ScrollBy(int code, int thumb = 0);
    bool OnWheel(int delta, int wheelLines);

private:
    void OnSize(wxSizeEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void UpdateScrollBar();
    void PlaceTiles();

    int m_totalHeight = 0;
    int m_scrollPosition = 0;
    int m_selectedPage = 0;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    std::vector<CChapterOFSong*> m_tiles;
    // Tiles of an earlier song, hidden until a page takes them again: making text boxes
    // is what costs when a song is shown.
    std::vector<CChapterOFSong*> m_spare;
};

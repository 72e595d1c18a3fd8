/*
 * Shows a song's pages as a scrolling column of tiles and queues a notification for each click, to
 * the deck window or else the strip's parent. RemoveAllPages hides tiles in a spare list that
 * AddPage draws on before making new ones. The marked and fired page numbers are shared by all
 * strips and reset when a strip is built; UpdatePageLooks derives the tiles' looks from them.
 * Scroll bar and wheel both go through ScrollBy, which repositions the tiles.
 */
#include "online/gui/Chapters.h"

#include "base/GlobalHelpers.h"
#include "online/gui/FinderEvents.h"

#include <wx/settings.h>
#include <wx/textctrl.h>

namespace {

int g_markedPage = -1;
int g_firedPage = 0;
wxWindow* g_deckWindow = nullptr;

} // namespace

CChapterOFSong::CChapterOFSong(CChapters* strip, int page, const wxString& caption, const wxString& text)
    : CPageOf(strip, nullptr), m_strip(strip)
{
    SetId(kChapterForm);
    ShowPage(page, caption, text);
    m_ready = true;
}

void CChapterOFSong::ShowPage(int page, const wxString& caption, const wxString& text)
{
    // A reused tile may still carry the marks of its page in the earlier song.
    m_state = TileState();
    SetPage(caption.empty() ? LoadResString(kChapterPageName) : caption, page);
    SetPageText(text);
    // The value SetLook(0) computes is never -1, so the call below is sure to repaint.
    m_shownLook = -1;
    SetLook(0);
}

// Packs the look and both flags into one number: look 1 on a marked and fired tile gives 4 + 2 + 1
// = 7, without the mark 5. A changed flag therefore repaints even when the look stays.
void CChapterOFSong::SetLook(int look)
{
    m_state.look = look;
    // Repainting the buttons is what costs: only a change repaints.
    const int shown = look * 4 + (m_state.marked ? 2 : 0) + (m_state.fired ? 1 : 0);
    if (shown == m_shownLook)
        return;
    m_shownLook = shown;
    SetMarked(m_state.marked);
    SetCurrent(m_state.fired);
    SetHighlight(look);
}

// Moves the mark, the fired page and the selection here, while OnGoToPage moves only the fired
// page. The notification is queued, so the looks are updated before the deck handles it.
void CChapterOFSong::OnPageClicked()
{
    if (!m_ready)
        return;
    m_state.marked = true;
    CChapters::SetMarkedPage(GetPage());
    CChapters::SetFiredPage(GetPage());
    m_strip->SetSelectedPage(GetPage());
    wxWindow* deck = CChapters::GetDeckWindow();
    PostFinderNotify(deck ? deck : m_strip->GetParent(), FinderFirePage, GetPage());
    SetLook(1);
    m_strip->UpdatePageLooks();
}

void CChapterOFSong::OnGoToPage()
{
    m_state.fired = true;
    CChapters::SetFiredPage(GetPage());
    SetLook(1);
    m_strip->UpdatePageLooks();
    wxWindow* deck = CChapters::GetDeckWindow();
    PostFinderNotify(deck ? deck : m_strip->GetParent(), FinderGoToPage, GetPage());
}

CChapters::CChapters(wxWindow* parent)
    : wxPanel(parent, kChaptersForm, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxALWAYS_SHOW_SB | wxBORDER_THEME)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    m_scrollPosition = 0;
    g_firedPage = 0;
    g_markedPage = -1;
    Bind(wxEVT_SIZE, &CChapters::OnSize, this);
    Bind(wxEVT_SCROLLWIN_TOP, &CChapters::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_BOTTOM, &CChapters::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_LINEUP, &CChapters::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_LINEDOWN, &CChapters::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_PAGEUP, &CChapters::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_PAGEDOWN, &CChapters::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_THUMBTRACK, &CChapters::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_THUMBRELEASE, &CChapters::OnScroll, this);
    Bind(wxEVT_MOUSEWHEEL, &CChapters::OnMouseWheel, this);
}

CChapters::~CChapters() = default;

void CChapters::SetDeckWindow(wxWindow* window)
{
    g_deckWindow = window;
}

wxWindow* CChapters::GetDeckWindow()
{
    return g_deckWindow;
}

int CChapters::MarkedPage()
{
    return g_markedPage;
}

int CChapters::FiredPage()
{
    return g_firedPage;
}

void CChapters::SetMarkedPage(int page)
{
    g_markedPage = page;
}

void CChapters::SetFiredPage(int page)
{
    g_firedPage = page;
}

int CChapters::TileHeight() const
{
    // A tile's own height, as the tile lays itself out.
    if (!m_tiles.empty())
        return m_tiles.front()->GetSize().y;
    if (!m_spare.empty())
        return m_spare.front()->GetSize().y;
    return FromDIP(114);
}

void CChapters::AddPage(const wxString& caption, const wxString& text)
{
    const int index = GetTileCount();
    CChapterOFSong* tile = nullptr;
    if (!m_spare.empty()) {
        tile = m_spare.back();
        m_spare.pop_back();
        tile->ShowPage(index, caption, text);
    } else {
        tile = new CChapterOFSong(this, index, caption, text);
    }
    // The tile is in neither list yet, so a first page with no spares left gets the default
    // height; later pages follow the first tile.
    const int height = TileHeight();
    // With height 114 and scroll position 50, index 2 goes to 228 + 1 - 50 = 179. Before the first
    // size event m_clientWidth is 0, hence the fallback.
    tile->SetSize(0, height * index + 1 - m_scrollPosition, m_clientWidth > 0 ? m_clientWidth : GetClientSize().x,
                  height);
    m_tiles.push_back(tile);
    m_totalHeight = height * GetTileCount();
    UpdateScrollBar();
    tile->Show();
}

void CChapters::RemoveAllPages()
{
    // Runs backwards because AddPage takes from the end of m_spare: tiles 0, 1, 2 are stored as 2,
    // 1, 0 and come out in page order.
    for (auto it = m_tiles.rbegin(); it != m_tiles.rend(); ++it) {
        (*it)->Hide();
        m_spare.push_back(*it);
    }
    m_tiles.clear();
    m_totalHeight = 0;
}

void CChapters::ResetScroll()
{
    m_scrollPosition = 0;
    UpdateScrollBar();
    PlaceTiles();
}

CChapterOFSong* CChapters::GetTile(int index) const
{
    return index >= 0 && index < GetTileCount() ? m_tiles[static_cast<size_t>(index)] : nullptr;
}

void CChapters::UpdatePageLooks()
{
    std::vector<TileState> states;
    for (CChapterOFSong* tile : m_tiles)
        states.push_back(tile->State());
    ::UpdatePageLooks(states, g_markedPage, g_firedPage);
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        // SetLook reads the marks from the tile's own state, so the new state must be stored
        // first.
        m_tiles[i]->State() = states[i];
        m_tiles[i]->SetLook(states[i].look);
    }
}

// Pulls the position back when pages have gone or the window has grown. A wx scroll bar stops one
// thumb short of its full length, so range 500 and page 300 are set as 800 and the last position
// is 500.
void CChapters::UpdateScrollBar()
{
    const StripScroll scroll = ComputeStripScroll(m_totalHeight, m_clientHeight);
    m_scrollPosition = std::min(m_scrollPosition, scroll.range);
    SetScrollbar(wxVERTICAL, m_scrollPosition, std::max(1, scroll.page), scroll.range + std::max(1, scroll.page));
}

void CChapters::PlaceTiles()
{
    const int height = TileHeight();
    for (int i = 0; i < GetTileCount(); ++i)
        m_tiles[static_cast<size_t>(i)]->SetSize(0, height * i + 1 - m_scrollPosition, m_clientWidth, height);
}

void CChapters::OnSize(wxSizeEvent& event)
{
    event.Skip();
    const wxSize client = GetClientSize();
    m_clientWidth = client.x;
    m_clientHeight = client.y;
    // This may lower the scroll position, which PlaceTiles then uses, so it has to come first.
    UpdateScrollBar();
    PlaceTiles();
}

void CChapters::ScrollBy(int code, int thumb)
{
    const int next = StripScrollPosition(m_scrollPosition, code, thumb, m_totalHeight, GetTileCount(), m_clientHeight);
    if (next == m_scrollPosition)
        return;
    m_scrollPosition = next;
    SetScrollPos(wxVERTICAL, m_scrollPosition);
    PlaceTiles();
}

void CChapters::OnScroll(wxScrollWinEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SCROLLWIN_LINEUP)
        ScrollBy(StripLineUp);
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
        ScrollBy(StripLineDown);
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
        ScrollBy(StripPageUp);
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        ScrollBy(StripPageDown);
    else if (type == wxEVT_SCROLLWIN_THUMBTRACK || type == wxEVT_SCROLLWIN_THUMBRELEASE)
        ScrollBy(StripThumb, event.GetPosition());
    else if (type == wxEVT_SCROLLWIN_TOP)
        ScrollBy(StripThumb, 0);
    else if (type == wxEVT_SCROLLWIN_BOTTOM)
        ScrollBy(StripThumb, m_totalHeight);
}

// False when there is nothing to scroll, which lets OnMouseWheel pass the event on. Otherwise each
// step is its own ScrollBy: a count of -3 without pages makes three line-up steps.
bool CChapters::OnWheel(int delta, int wheelLines)
{
    if (ComputeStripScroll(m_totalHeight, m_clientHeight).range == 0)
        return false;
    const WheelSteps steps = StripWheelSteps(delta, wheelLines);
    const int count = steps.count < 0 ? -steps.count : steps.count;
    for (int i = 0; i < count; ++i)
        ScrollBy(steps.pages ? (steps.count < 0 ? StripPageUp : StripPageDown)
                             : (steps.count < 0 ? StripLineUp : StripLineDown));
    return true;
}

void CChapters::OnMouseWheel(wxMouseEvent& event)
{
    // The toolkit's lines per notch; a page per notch when it asks for pages.
    const int lines = event.IsPageScroll() ? -1 : event.GetLinesPerAction();
    if (!OnWheel(event.GetWheelRotation(), lines))
        event.Skip();
}

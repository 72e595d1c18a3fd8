// The looks of the passage page tiles: which face and caption colours a tile takes for
// the live and the previewed page, and which tiles a change redraws.
#pragma once

#include <cstdint>
#include <vector>

// Colours as 0x00BBGGRR.
inline constexpr uint32_t kTileBlue = 0xFF0000;
inline constexpr uint32_t kTileYellow = 0x00FFFF;
inline constexpr uint32_t kTileBlack = 0x000000;
inline constexpr uint32_t kTileWhite = 0xFFFFFF;

struct CTileLook {
    bool normalFace = true; // the tile's own face colour
    uint32_t face = 0;
    uint32_t text = kTileBlack;
};

// live and previewed: whether the tile is the live page and the previewed page.
CTileLook BibleTileLook(bool live, bool previewed);

// The strip's live and previewed pages; each change lists the tiles to redraw.
class CPageMarks {
public:
    explicit CPageMarks(int count) : m_count(count) {}
    std::vector<int> SetLivePage(int index, bool alsoPreview);
    std::vector<int> SetPreviewPage(int index);
    int GetLivePage() const { return m_live; }
    int GetPreviewPage() const { return m_preview; }
    CTileLook LookOf(int index) const { return BibleTileLook(index == m_live, index == m_preview); }
    bool IsValid(int index) const { return index >= 0 && index < m_count; }

private:
    int m_count;
    int m_live = -1, m_preview = -1;
};

// Scroll steps of the strip: the range is the content height less the visible height.
int TileScrollRange(int contentHeight, int clientHeight);
// Position after a line (±1) or page (±2) step, kept within 0..range.
int TileScrollStep(int position, int range, int step);
// Position after a wheel turn: a page when the desktop scrolls wheels by pages, else one
// line step per three wheel lines (at least one); nothing when the range is empty.
// rotation > 0 is a turn forward (up).
int TileWheelScroll(int position, int range, int rotation, int wheelDelta, int linesPerAction, bool pageScroll);

/*
 * Decides tile colours from the live and previewed marks, works out which tiles a change of marks
 * touches, and computes scroll positions. The wheel function repeats TileScrollStep, which does
 * the clamping; its range must not be negative, as TileScrollRange ensures.
 */
#include "decks/PageTileLooks.h"

#include <algorithm>
#include <cstdlib>

CTileLook BibleTileLook(bool live, bool previewed)
{
    CTileLook look;
    if (live && previewed) {
        look = {false, kTileBlue, kTileWhite};
    } else if (live) {
        look = {false, kTileYellow, kTileBlack};
    } else if (previewed) {
        look = {false, kTileBlack, kTileWhite};
    }
    return look;
}

std::vector<int> CPageMarks::SetLivePage(int index, bool alsoPreview)
{
    std::vector<int> redraw{index, m_live};
    const int oldPreview = m_preview;
    m_live = index;
    if (alsoPreview) {
        m_preview = index;
        // redraw[1] holds the old live page, since m_live is already overwritten. From live 2 and
        // preview 5, moving both to 3 gives 3, 2, 5.
        if (oldPreview != index && oldPreview != redraw[1])
            redraw.push_back(oldPreview);
    }
    std::vector<int> valid;
    // Drops the -1 of an unset mark and repeated tiles, keeping the order.
    for (int i : redraw)
        if (IsValid(i) && std::find(valid.begin(), valid.end(), i) == valid.end())
            valid.push_back(i);
    return valid;
}

std::vector<int> CPageMarks::SetPreviewPage(int index)
{
    if (index == m_preview)
        return {};
    std::vector<int> redraw;
    for (int i : {index, m_preview})
        if (IsValid(i))
            redraw.push_back(i);
    m_preview = index;
    return redraw;
}

int TileScrollRange(int contentHeight, int clientHeight)
{
    return std::max(0, contentHeight - clientHeight);
}

int TileScrollStep(int position, int range, int step)
{
    // The minimum of 1 keeps short ranges moving: a range of 50 gives a line of 1 and a page of 5.
    const int line = std::max(1, range / 100), page = std::max(1, range / 10);
    int delta = 0;
    switch (step) {
    case -2: delta = -page; break;
    case -1: delta = -line; break;
    case 1: delta = line; break;
    case 2: delta = page; break;
    default: break;
    }
    return std::clamp(position + delta, 0, range);
}

int TileWheelScroll(int position, int range, int rotation, int wheelDelta, int linesPerAction, bool pageScroll)
{
    if (range <= 0 || rotation == 0)
        return position;
    const int direction = rotation > 0 ? -1 : 1;
    if (pageScroll)
        return TileScrollStep(position, range, 2 * direction);
    // A rotation of 240 with a delta of 120 and 3 lines gives 2 steps; a partial turn of 60 gives
    // 0 notches but still 1 step.
    const int notches = wheelDelta > 0 ? std::abs(rotation) / wheelDelta : 1;
    const int steps = std::max(1, notches * linesPerAction / 3);
    for (int i = 0; i < steps; ++i)
        position = TileScrollStep(position, range, direction);
    return position;
}

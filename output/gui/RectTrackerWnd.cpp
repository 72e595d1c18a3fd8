/*
 * Paints a CRectTracker with wx drawing calls, picks the cursor for a hit code, and ends a mouse
 * drag on Escape. Drawing and cursor choice keep no state; a drag lives in TrackerDrag, whose hit
 * is negative while idle.
 */
#include "output/gui/RectTrackerWnd.h"

#include <wx/dc.h>

void DrawTracker(wxDC& dc, const CRectTracker& tracker)
{
    const int previousMode = dc.GetBackgroundMode();
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    // The rectangle is put in order first because a drag can pull one edge past its opposite, and
    // the bands below are built from ordered edges.
    const MonitorRect r = CRectTracker::Normalized(tracker.m_rect);
    auto rect = [](const MonitorRect& m) { return wxRect(m.left, m.top, m.Width(), m.Height()); };
    if (tracker.m_nStyle & (CRectTracker::solidLine | CRectTracker::dottedLine)) {
        dc.SetPen(wxPen(*wxBLACK, 1, (tracker.m_nStyle & CRectTracker::dottedLine) ? wxPENSTYLE_DOT : wxPENSTYLE_SOLID));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(rect(r));
    }
    if (tracker.m_nStyle & CRectTracker::hatchedBorder) {
        const MonitorRect outer = tracker.GetTrueRect();
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(*wxBLACK, wxBRUSHSTYLE_BDIAGONAL_HATCH));
        // Four bands that do not overlap: top and bottom take the full outer width, the sides only
        // the height between them, so no corner is hatched twice.
        dc.DrawRectangle(rect({outer.left, outer.top, outer.right, r.top}));
        dc.DrawRectangle(rect({outer.left, r.bottom, outer.right, outer.bottom}));
        dc.DrawRectangle(rect({outer.left, r.top, r.left, r.bottom}));
        dc.DrawRectangle(rect({r.right, r.top, outer.right, r.bottom}));
    }
    if (tracker.m_nStyle & (CRectTracker::resizeInside | CRectTracker::resizeOutside)) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(*wxBLACK_BRUSH);
        for (int hit = CRectTracker::hitTopLeft; hit <= CRectTracker::hitLeft; ++hit)
            dc.DrawRectangle(rect(tracker.GetHandleRect(hit)));
    }
    dc.SetBackgroundMode(previousMode);
}

wxCursor TrackerCursor(int hit)
{
    static const wxStockCursor cursors[] = {wxCURSOR_SIZENWSE, wxCURSOR_SIZENESW, wxCURSOR_SIZENWSE,
                                            wxCURSOR_SIZENESW, wxCURSOR_SIZENS,   wxCURSOR_SIZEWE,
                                            wxCURSOR_SIZENS,   wxCURSOR_SIZEWE,   wxCURSOR_SIZING};
    // The hit code is the table index, so the table must keep the order of the codes; -1 gives
    // wxNullCursor.
    if (hit < 0 || hit >= int(std::size(cursors)))
        return wxNullCursor;
    return wxCursor(cursors[hit]);
}

bool TrackerDrag::CancelOnEscape(wxKeyEvent& event, wxWindow* window, CRectTracker* tracker, const MonitorRect& rect)
{
    if (hit < 0 || event.GetKeyCode() != WXK_ESCAPE) {
        event.Skip();
        return false;
    }
    hit = -1;
    cancelled = true;
    if (tracker)
        tracker->m_rect = rect;
    // wxWidgets asserts when a window releases a capture it does not hold.
    if (window && window->HasCapture())
        window->ReleaseMouse();
    return true;
}

// The window side of the rectangle tracker: drawing into a window and the cursor over
// its handles.
#pragma once

#include "output/RectTracker.h"

#include <wx/cursor.h>

class wxDC;
class wxKeyEvent;
class wxWindow;

// Draws the tracker's border and handles with the background mode opaque; the previous
// mode is restored.
void DrawTracker(wxDC& dc, const CRectTracker& tracker);
// The cursor over a hit code (hitNothing: the window's own).
wxCursor TrackerCursor(int hit);

// The state of a tracker drag with the mouse captured by window.
struct TrackerDrag {
    int hit = -1;              // the handle dragged; -1 when no drag is under way
    bool cancelled = false;    // Escape ended the drag: its button release is no click
    // Escape during a drag puts the tracker back where the drag began (rect) and ends the
    // drag; true when it did. Other keys are skipped on.
    bool CancelOnEscape(wxKeyEvent& event, wxWindow* window, CRectTracker* tracker, const MonitorRect& rect);
};

// The window side of the rectangle tracker: drawing into a window and the cursor over
// its handles.
#pragma once

#include "output/RectTracker.h"

#include <wx/cursor.h>

class wxDC;

// Draws the tracker's border and handles with the background mode opaque; the previous
// mode is restored.
void DrawTracker(wxDC& dc, const CRectTracker& tracker);
// The cursor over a hit code (hitNothing: the window's own).
wxCursor TrackerCursor(int hit);

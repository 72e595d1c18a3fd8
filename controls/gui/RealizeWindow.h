// A window made hidden and shown later pays on its first show for work the toolkit does
// once: its toolkit windows (one per control, a few hundred in a large dialog) and the
// display's drawing surface of its size. Both can be done while nobody waits for it.
#pragma once

#include <cstddef>

class wxWindow;

// Makes the toolkit windows of a hidden window and of every window below it, hidden ones
// too (a page shown later), and draws a picture once on a display surface of the window's
// size, as its first paint will. Nothing is shown; a window already shown is left alone.
void RealizeHiddenWindow(wxWindow* window);
// The same work in parts, for work cut into short steps: part 0 the window's own toolkit
// window, then one part for each of its children's trees, then the rest and the drawing.
// False when there is no such part (all are done, or the window is shown).
bool RealizeHiddenWindowPart(wxWindow* window, size_t part);

// Whether input or another window system event waits to be handled: work done while the
// program is idle leaves its next step until it has been.
bool WindowSystemInputWaits();

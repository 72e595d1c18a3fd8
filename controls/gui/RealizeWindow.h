// A window made hidden and shown later pays on its first show for its toolkit windows
// (one per control, a few hundred in a large dialog). They can be made while nobody waits.
#pragma once

class wxWindow;

// Makes the toolkit windows of a hidden window and of every window below it, hidden ones
// too (a page shown later). Nothing is shown; a window already shown is left alone.
void RealizeHiddenWindow(wxWindow* window);

// Pictures of the theme's own drawings (a combo's drop button, a push button's face), each
// drawn once per kind, size, inner place and state and copied at every later paint: the
// toolkit sets the theme's styles up anew for each such drawing, the larger part of a
// small control's paint. They are kept as the drawing library's own pictures drawn over
// nothing, with a margin for the shadows and frames that reach past their place, so they
// lie over whatever is beneath as the drawing would. A theme change drops them.
#pragma once

#include <wx/gdicmn.h>

#include <cstddef>
#include <functional>

class wxDC;

// Draws into dc over place what draw draws (given a surface and inner, the drawing's
// rectangle within place, moved onto that surface) from the picture kept for kind, the
// place's size, inner and state. False when dc takes no kept picture (a scaled surface, or
// none of the drawing library's): nothing was drawn then.
bool DrawKeptThemePicture(wxDC& dc, const wxRect& place, int kind, const wxRect& inner, int state,
                          const std::function<void(wxDC& surface, const wxRect& inner)>& draw);
// How many pictures are kept.
size_t KeptThemePictureCount();

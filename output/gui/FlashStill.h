// The stills of Flash movies, drawn by the Flash player in a window off the screen, one
// movie at a time, without sound: what the player shows once it has the movie in (its
// first frame; the player cannot go to another) is kept in the thumbnail cache.
#pragma once

#include <wx/string.h>

#include <functional>

// Asks for the still of `frame` (from 0) of the movie with layout kind `layoutKind`;
// `drawn` runs on the user-interface thread once it is in the cache. Any thread. False
// when the player is not there, or when this still could not be drawn before.
bool RequestFlashStill(const wxString& path, int frame, int layoutKind, std::function<void()> drawn);

// How long one still may take (the player's first start included).
constexpr int kFlashStillWaitMs = 30000;
// The size a still is drawn at.
constexpr int kFlashStillWidth = 640;
constexpr int kFlashStillHeight = 480;

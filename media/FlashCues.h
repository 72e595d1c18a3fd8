// Flash cues. Movies play in the Flash player that runs in the browser engine (the
// player's files lie in the program folder's "flashplayer" folder once the set-up has
// fetched them); without them, or without the engine, a movie shows the Flash
// placeholder and has no still of its own.
#pragma once

#include <wx/string.h>

#include <functional>

// The cache key of a movie's still: the frame shown in thumbnails, "_", and 1 when the
// second layout value is set, else 0 (for example "25_1").
wxString FlashThumbnailKey(int piconMark, int layoutType2);

// What a movie's header says of it.
struct FlashMovieInfo {
    int frames = 0;
    double frameRate = 0; // frames per second
    int width = 0;        // pixels
    int height = 0;
};

// Reads the header of a plain ("FWS") or zlib-compressed ("CWS") movie; false for any
// other file (an LZMA-compressed "ZWS" movie too: the player still plays it).
bool ReadFlashMovieInfo(const wxString& path, FlashMovieInfo& info);
// The same from the file's bytes.
bool ParseFlashMovieHeader(const unsigned char* data, size_t size, FlashMovieInfo& info);

// The working copy of a movie for a still. The player that paints stills plays it with
// its sound off, so the copy is the movie itself. Nonzero on success.
int MakeSilentFlashCopy(const wxString& sourcePath, const wxString& outputPath);

// The folder of the Flash player's files; empty when the player is not there.
wxString FlashPlayerFolder();
// Tests name a folder of their own; an empty one goes back to the program folder's.
void SetFlashPlayerFolder(const wxString& folder);

// Asks for the still of a movie's frame `frame` (counted from 0) with layout kind
// `layoutKind` (0 fitted, else stretched): the still maker of the user-interface side,
// installed by the program, draws it with the player in the background and keeps it in
// the thumbnail cache under FlashThumbnailKey(frame, layoutKind); the windows that show
// the movie's still then draw again. May be called on any thread. False when no still
// will come (no player).
using FlashStillMaker = std::function<bool(const wxString& path, int frame, int layoutKind)>;
void SetFlashStillMaker(FlashStillMaker maker);
const FlashStillMaker& TheFlashStillMaker();

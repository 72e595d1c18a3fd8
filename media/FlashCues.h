// Flash cues. No Flash player or Flash generator exists on this system, so movies are
// never played or painted: their pictures are the Flash placeholder, and they have no
// frames and no length.
#pragma once

#include <wx/string.h>

// The cache key of a movie's still: the frame shown in thumbnails, "_", and 1 when the
// second layout value is set, else 0 (for example "25_1").
wxString FlashThumbnailKey(int piconMark, int layoutType2);

// A silent working copy of a movie for a still: there is no generator and no player
// to take a still from a copy, so the answer is always 0 (failed) and nothing is
// written; callers then show the Flash placeholder.
int MakeSilentFlashCopy(const wxString& sourcePath, const wxString& outputPath);

// The slide and lyric import wizards joined to the program: File > Import > PowerPoint
// Slides, the song finder's From PowerPoint Slides, the quick song deck's drops and
// Text to Song Library, with the script view's cue conversion behind them.
#pragma once

#include <wx/string.h>

#include <vector>

class CMainItem;

void InstallSlideImportConnections();

// Imports one song file through the import run (kind 2 song text or 9 by extension);
// true when a song was imported, which the song finders then show.
bool ImportSongTextFile(const wxString& path, int kind, bool showResults);
// The texts of the text cues as songs: lyric and Bible cues and text layouts through the
// lyric import, the files of other text cues through it or the song file import.
void ImportSongsFromCueTexts(const std::vector<CMainItem*>& cues);

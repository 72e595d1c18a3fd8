// What the Planning Center song link dialog does to the library song it shows, apart
// from its windows: an edited stanza written into the song, a stanza deleted with all
// its slides, the texts it asks with, and the lyrics it shows for a plan song.
#pragma once

#include <wx/string.h>

#include <string>

class CLyricItem;

// The stanza at `stanza` of the song's stanza list takes the text, and so does its first
// slide: a run over several pages becomes one slide again, is paginated anew and every
// other occurrence follows. False for an index outside the list.
bool StoreStanzaText(CLyricItem& song, int stanza, const wxString& text);

// Removes the stanza from the stanza list and every slide of it from the play order.
// Returns the index to select afterwards (the previous entry when the last went; -1 when
// the list is empty).
int DeleteStanzaWithSlides(CLyricItem& song, int stanza);

// "Song <title>(<id>) is changed in memory. ..." asked before the shown song is left.
wxString LinkSongSavePrompt(const wxString& title, const wxString& songId);
// The question before a library song that is linked already takes another link.
wxString LinkSongAlreadyLinkedText();

// The text the link dialog shows for a plan song: title, authors and copyright (each on
// its own line when not empty), a blank line, then the chord chart's lyrics.
wxString PlanSongLinkLyrics(const wxString& title, const wxString& authors, const wxString& copyright,
                            const std::string& chordChartUtf8);

// Line feeds become carriage return and line feed (the import pages' line ends).
wxString ToImportLineEnds(const wxString& text);

// Editing the stanzas of a lyric cue while its slides, its stanza list and its play
// order stay consistent: a page's edited text carried to every other occurrence of its
// stanza, a stanza (or a title or blank page) inserted, the current slide deleted. The
// text is cut into pages with the cue's pagination (shared hidden text control).
#pragma once

#include <wx/string.h>

#include <cstddef>

class CLyricItem;
class CVerse10WithText;

// The longest lyric line a song may hold. A song's pages are laid out when it is stored
// and whenever its rows are drawn, and that work grows with the length of its lines: a
// line of a megabyte held the window for minutes.
constexpr size_t kMaxLyricLine = 1000;
// Breaks every line of more than kMaxLyricLine characters after its last blank within
// the limit, or at the limit when it has none; true when the text changed.
bool BreakLongLyricLines(wxString& text);
// The same for every stanza of the song; each occurrence of a stanza so changed is cut
// into pages anew from its text. Every road a song takes into the library passes here.
bool BreakLongLyricLines(CLyricItem& song);
// Whether a stanza of the song holds a line longer than kMaxLyricLine.
bool HasLongLyricLines(const CLyricItem& song);

// After the text of the stanza shown on page p was edited: every other occurrence of
// the stanza takes the text and is paginated again (an occurrence that keeps its page
// count keeps its per-page media), and the stanza's record takes the plain text.
void RefreshPages(CLyricItem& song, int page);

// Adds one slide for the stanza of Content[stanzaIndex] with the text of
// Content[textIndex], or a blank page (a title page when stanzaIndex is the Content
// count plus one) for indexes outside Content, and makes it current. atEnd puts it
// after the last slide (before a trailing blank page); appendLast after the very last.
void InsertStanza(CLyricItem& song, int textIndex, int stanzaIndex, bool atEnd, bool appendLast);

// Removes the current slide, or the whole occurrence when the current slide is its
// lead-in page; a run left with one page becomes a single slide.
void DeleteCurrentStanza(CLyricItem& song);

// After the rename or duplicate dialog: the old stanza `oldIndex`, the stanza the dialog
// made and its place in the list.
void RenameStanza(CLyricItem& cue, int oldIndex, const CVerse10WithText& renamed, int position);
void DuplicateStanza(CLyricItem& cue, const CVerse10WithText& copy, int chosen, int position);

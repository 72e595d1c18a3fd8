// What the object bars of the cue properties box do to the edited copy, without a
// window: the head of a page's group in the play order, the text bar's page removal, the
// lyric bar's stanza commands and the Bible bar's neighbouring verses and page removal.
#pragma once

#include <wx/string.h>

class CBibleItem;
class CLyricItem;
class CMediaItem;
class CTextItem;
class CVerse;
class CVerse10WithText;

// The head of the group holding `page`: back over the later parts of a split stanza,
// stopping at title and blank pages and at Sub 0 or 1. -1 for a page out of range.
int FindGroupHead(const CTextItem& cue, int page);

// ---------------------------------------------------------------- text bar

// "Delete from play order" (33325) is enabled: a page is current, the cue has more than
// one page, and its foreground is embedded text, or it is a Bible or lyric cue, or the
// current page is a blank page.
bool CanRemoveTextBarPage(const CMediaItem& cue);
// Removes the current page; the page before it takes over its "NextSymbol" when the page
// after it continues the same stanza, else 0. The pages are rebuilt from that index.
bool RemoveTextBarPage(CTextItem& cue);

// ---------------------------------------------------------------- lyric bar

enum LyricBarCommand : int {
    kLyricRemove = 1921, kLyricAddStanza = 40108, kLyricTitle = 40115, kLyricBlank = 40116, kLyricAddAll = 40119,
    kLyricNewStanza = 40121, kLyricRename = 40125, kLyricDuplicate = 40126, kLyricDelete = 40127,
    kLyricAddAllEntry = 11000, kLyricFirstStanza = 11002, kLyricLastStanza = 12003,
};
bool IsLyricBarCommandEnabled(const CLyricItem& cue, int command);
// The stanza of the current page's group head in the song's stanza list; -1 for none.
int CurrentGroupStanza(const CLyricItem& cue);
void AddAllStanzas(CLyricItem& cue);
// Adds the stanza of the list at `index` to the play order.
bool AddStanzaToPlayOrder(CLyricItem& cue, int index);
// A title (or blank) page after the last page.
void AddTitleOrBlankPage(CLyricItem& cue, bool title);
// "Delete Stanza...": the current group's stanza out of the list and the play order.
bool DeleteCurrentGroupStanza(CLyricItem& cue);

// ---------------------------------------------------------------- Bible bar

enum BibleBarCommand : int {
    kBibleRemove = 1921, kBibleAdd = 40110, kBibleNextVerse = 40113, kBibleTitle = 40115, kBiblePreviousVerse = 40151,
    kBibleBlank = 33214,
};
// The verse before the passage (same first chapter); false at verse 1.
bool PreviousBibleVerse(const CBibleItem& cue, int& chapter, int& verse);
// The verse after the passage in its last chapter; false when the last verse is the
// chapter's last (`chapterLastVerse`).
bool NextBibleVerse(const CBibleItem& cue, int chapterLastVerse, int& chapter, int& verse);
// The new page `index` (or, for a blank page with Sub 1, the parts after it) takes the
// cue's foreground transition and advance; the page to make current.
int TakeCueSettingsForNewPage(CBibleItem& cue, int index);
// A title (next free number) or blank page appended, with the cue's transition and
// advance, made current.
void AppendBibleTitleOrBlank(CBibleItem& cue, bool title);
// Removes the current group (the page and its later parts); true when the passage's
// verses changed (the removed head was no title and no plain blank page).
bool RemoveBibleGroup(CBibleItem& cue);

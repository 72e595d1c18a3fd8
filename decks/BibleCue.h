// Passages in Bible cues: the Bible readers fill a passage record, which goes into and
// out of the cue here, with the cue's title, pagination and inherited backgrounds.
#pragma once

#include "decks/BiblePassage.h"

#include <functional>
#include <memory>
#include <vector>

class CBibleItem;

CBiblePassage PassageOfCue(const CBibleItem& cue);
void CopyPassageToCue(const CBiblePassage& passage, CBibleItem& cue);

// A passage the readers loaded goes into the cue: its title, layout and backgrounds.
void TakeLoadedPassage(const CBiblePassage& passage, CBibleItem& cue, bool reload);

// The book number of a book name in the version; the stored number when the version
// does not know the name.
int BookNumberInVersion(const wxString& version, const wxString& book, int storedNumber);

// Loads the passage into the cue, names the cue after it, lays it out again (with reload,
// its header, footer and title texts first) and lets every slide show the cue's
// background. False, the cue unchanged, when no verse could be loaded.
bool LoadBibleCuePassage(CBibleItem& cue, const wxString& version, const wxString& book, int firstChapter,
                         int lastChapter, int firstVerse, int lastVerse, int unused, bool reload);
// The same by book number (the engine's parsed passage).
bool LoadBibleCuePassageByNumber(CBibleItem& cue, const wxString& version, int bookNumber, int firstChapter,
                                 int lastChapter, int firstVerse, int lastVerse, bool reload);

// Adds one verse of the version to the cue, after its last slide (atEnd) or before its
// first verse; the new page's index, or -1 (the cue unchanged) when the version or the
// verse is not there. The cue takes the default name of its longer passage and the new
// page is laid out like the others.
int AddBibleCueVerse(CBibleItem& cue, const wxString& version, int bookNumber, int chapter, int verse, bool atEnd);

// A new Bible cue for a search hit: the named template, then the hit's verse of the
// version.
std::unique_ptr<CBibleItem> CreateItemFromExcerpt(const CExcerpt& excerpt, const wxString& version,
                                                  const wxString& templateName);

// The passage one verse longer at its end (next) or its start; false at the first verse
// of the book, its last verse, or when the version is not there. lastChapter and
// lastVerse of the book list give the limits.
struct CPassageRange {
    int firstChapter = 1, lastChapter = 1, firstVerse = 1, lastVerse = 1;
};
bool ExtendPassageRange(CPassageRange& range, bool next, const std::function<int()>& bookLastChapter,
                        const std::function<int(int chapter)>& chapterLastVerse);

// Whether the quick Bible deck's extend commands are enabled.
bool CanExtendPrevious(const CPassageRange& range);
bool CanExtendNext(const CPassageRange& range, int bookLastChapter, int endChapterLastVerse);

// The slides the page tiles show, in order: every slide but the blank pages that
// continue a verse.
std::vector<int> ShownPageSlides(const CBibleItem& cue);

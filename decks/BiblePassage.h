// Bible passages: the books of a version, typed references taken to loaded passages,
// the slides of a passage, the next-verse step and the text search.
#pragma once

#include "decks/BibleDatabase.h"
#include "decks/BibleVersions.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <memory>
#include <utility>
#include <vector>

enum : int { BibleSlideTitle = 101, BibleSlideBlank = 102, BibleSlideVerse = 200 };

// One slide of a Bible cue.
struct CBibleVerseSlide {
    int type = BibleSlideVerse;
    int chapter = 0;
    int verse = 0;            // for a merged row, its last verse
    int startVerseOffset = 0; // verse minus the row's first verse
    wxString text;
    wxString pageNumber;
    int sub = 0;
};

// The passage part of a Bible cue: what the passage readers fill in.
struct CBiblePassage {
    wxString Book;
    int BookNumber = 100;
    wxString Abbrev;
    wxString Version;
    int FirstChapter = 1, LastChapter = 1, FirstVerse = 1, LastVerse = 1;
    wxString PageRange;
    int SplitMode = 0;
    bool IncludeTitleScreen = false;
    bool IncludeBlankScreen = false;    // a blank page at the end
    bool IncludeBlankScreenTop = false; // a blank page at the start
    std::vector<CBibleVerseSlide> slides;
    int currentPage = 0;
    wxString title;

    // Flags: 1 book name, 2|4 chapter and verses, 16 " (abbreviation)";
    // 23 gives "John 3:16-18 (KJV)".
    wxString FormatReference(int flags) const;
    // The first slide's page number, or first and last joined by "-" when they differ.
    wxString GetPageRange() const;
};

// Which book a typed reference was taken to, for the caller to show.
struct CReferenceBook {
    wxString typed; // the book as typed ("Juan")
    wxString book;  // the book loaded, as the version names it ("Joshua")
    // The typed book is no book of the version: the book was taken by its first letter,
    // or is the version's first book.
    bool guessed = false;
};

class CBibleSearchStatements;

// The books of one version with that version's open database.
class CBibleBookList {
public:
    CBibleBookList();
    ~CBibleBookList();
    CBibleBookList(const CBibleBookList&) = delete;
    CBibleBookList& operator=(const CBibleBookList&) = delete;

    void Clear();
    // version: in and out. comboText: the version combo box's text, when there is one.
    bool LoadBooks(wxString& version, const wxString* comboText = nullptr);
    int FindBook(wxString& name) const;
    bool HasBook(int bookNumber) const;
    int NextBookNumber(const wxString& bookName) const;
    wxString GetVersionName() const { return versionName; }
    int GetLastChapter(int bookNumber);
    int GetLastVerse(int bookNumber, int chapter);
    void ClampRange(int bookNumber, int& firstChapter, int& lastChapter, int& firstVerse, int& lastVerse);
    // comboVersion: the version combo box's selected text. text becomes the cue's reference.
    // taken, when given, says which book was loaded and whether it was a guess.
    bool ParseReference(CBiblePassage& cue, wxString& text, const wxString& comboVersion, bool& versionChanged,
                        CReferenceBook* taken = nullptr);

    const std::vector<int>& GetNumbers() const { return numbers; }
    const wxArrayString& GetNames() const { return names; }
    bool HasDetails() const { return hasDetails != 0; }
    CDbSession* GetDatabase() { return database.get(); }
    wxString GetVerseTable() const { return BibleVerseTable(versionName, hasDetails != 0); }
    // What every text search of this version asks its database: made at the first search
    // and kept while the version stays open. Null without a database.
    CBibleSearchStatements* GetSearchStatements();
    // Readies the open version for its first text search: its statements made and its
    // file mapped. Called when the window is idle after the books were loaded; a search
    // meanwhile is correct.
    void WarmForSearches();

private:
    int SingleInt(const std::string& sql, const CDbParams& params);

    std::vector<int> numbers;
    wxArrayString names;
    std::unique_ptr<CDbSession> database;
    wxString versionName;
    int hasDetails = 0;
    // After the database: its statements are finalized before the connection closes.
    std::unique_ptr<CBibleSearchStatements> searchStatements;
};

// Replaces the cue's slides by the passage. The argument before reload is not used.
void LoadBiblePassage(CBiblePassage& cue, const wxString& version, int bookNumber, int firstChapter,
                      int lastChapter, int firstVerse, int lastVerse, int unused, bool reload);

// Adds one verse slide at the end or at the front; its index, or -1 when the version or
// its database is not available.
int AddBibleVerse(CBiblePassage& cue, const wxString& version, int bookNumber, int chapter, int verse, bool atEnd);

// Moves the cue to the verse after its passage (the next chapter or book at the ends).
void RefreshBibleSource(CBiblePassage& cue);

// One hit of the text search.
struct CExcerpt {
    CExcerpt() = default;
    CExcerpt(const CExcerpt&) = default;
    CExcerpt& operator=(const CExcerpt&) = default;
    // wxString has no moves of its own and copies instead: a moved excerpt takes the
    // other's string buffers, so result lists of thousands move without copying texts.
    CExcerpt(CExcerpt&& other) noexcept { *this = std::move(other); }
    CExcerpt& operator=(CExcerpt&& other) noexcept
    {
        bookNumber = other.bookNumber;
        chapter = other.chapter;
        verse = other.verse;
        span = other.span;
        bookName.swap(other.bookName);
        text.swap(other.text);
        label.swap(other.label);
        return *this;
    }

    int bookNumber = 0;
    wxString bookName;
    int chapter = 0;
    int verse = 0;
    int span = 0;
    wxString text;
    wxString label;

    void FormatLabel();
};

enum BibleSearchScope : int { SearchEntireBible = 0, SearchOldTestament = 1, SearchNewTestament = 2, SearchBookRange = 3 };

// Finds the verses that contain the text (case ignored, typographic quote marks match
// plain ones; '%' and '_' match any text and any one character). rangeFirst and rangeLast give the books of SearchBookRange.
// message receives "Found %u matches". Returns the number of hits.
unsigned SearchBible(CBibleBookList& books, const wxString& searchText, int scope, int rangeFirst, int rangeLast,
                     std::vector<CExcerpt>& excerpts, wxString& message);

// True when text matches "%pattern%" as the search compares (Unicode case folding,
// quote marks folded).
bool BibleTextContains(const wxString& pattern, const wxString& text);
// Where the search finds the pattern in the text: from the start of its first piece to
// the end of its last, in characters of the text. False when it does not match.
bool FindBibleMatch(const wxString& pattern, const wxString& text, size_t& start, size_t& length);

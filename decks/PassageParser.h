// Reads a typed Bible reference ("John 3:16", "1st John 1.9", "II Kings 2", "first peter 1",
// "iii john 4", "Ps 23 (KJV)", "John 3:16–18") into a book name, a chapter range, a verse range
// and an optional translation. It only reads text: finding the book number, clamping
// the numbers and loading verses is done by the book list.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class CPassageParser {
public:
    // How the book was found; callers tell the operator when it was only guessed.
    enum class BookSource {
        None,        // not parsed (empty text)
        VersionName, // a book name of the version
        ShortForm,   // a short form of the built-in table ("jn", "dt")
        FirstLetter, // no name matched: the first table book with the same first letter
        AsTyped,     // a first letter that begins no known book: the typed letters
    };

    // Tabs become blanks, outer blanks are cut and runs of blanks become one.
    explicit CPassageParser(const wxString& text);

    // bookNames: the current version's book names in its own order (may be empty).
    // False only for an empty text, in which case nothing changes.
    bool Parse(const wxArrayString& bookNames);

    const wxString& GetBook() const { return book; }
    const wxString& GetTranslation() const { return translation; }
    const wxString& GetText() const { return text; }

    wxString book;
    // The book as the operator typed it, blanks and case kept ("Juan", "II Kings").
    wxString typedBook;
    BookSource bookSource = BookSource::None;
    wxString translation;
    int startChapter = 1;
    int endChapter = 0;
    int startVerse = 0;
    int endVerse = 1;

private:
    void ParseBook(const wxArrayString& bookNames);
    void ParseNumbers();
    void ParseTranslation();
    int NextToken();

    static constexpr int kMaxTokens = 7;

    wxString text;
    size_t length = 0;
    size_t position = 0;
    int tokenCount = 0;
    int tokens[kMaxTokens] = {};
    bool endOfText = false;
};

// The book name that the typed text starts, for auto-completion: the parser's book
// when the text parses against the given book names, else the typed text.
wxString CompleteBibleReference(const wxString& typed, const wxArrayString& bookNames);

// A book name as references are compared: a leading number word as its digit, no
// blanks, lower case ("II Kings" and "2 Kings" both give "2kings").
wxString BibleBookKey(const wxString& name);

// Removes every occurrence of ch from text.
void RemoveChar(wxString& text, wxUniChar ch);

// Lower case independent of the process locale, so book names with accents
// ("Génesis", "Éxodo") compare the same in every environment.
wxString BibleLower(const wxString& text);

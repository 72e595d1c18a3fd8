// The passage picker without its window: the operator clicks a book, a chapter, a start
// verse and an end verse, and the picker writes the reference into the passage combo
// box step by step ("John", "John 3:", "John 3:16", "John 3:16-18").
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

// n values in two columns: the first ceil(n/2) on the left, the rest on the right,
// listed in pairs (left i, right ceil(n/2) + i). Returns value indexes in list order.
std::vector<int> TwoColumnOrder(int count);
// Whether the value index stands in the left column.
inline bool InLeftColumn(int index, int count) { return index < (count + 1) / 2; }

struct CPickerRow {
    wxString text;
    int value = 0;    // book number, chapter or verse
    bool left = true; // the column
};

// Prompt string ids of the steps.
enum : unsigned {
    kPickBook = 51794,
    kPickChapter = 51795,
    kPickStartVerse = 51796,
    kPickEndVerse = 51797,
    kPickDone = 51798,
};

class CBiblePickerSteps {
public:
    struct Books {
        std::vector<int> numbers;
        std::vector<wxString> names;
        std::function<int(int book)> lastChapter;
        std::function<int(int book, int chapter)> lastVerse;
    };
    // What a click did, for the window to pass on.
    enum class Outcome { None, NextStep, Completed };

    void SetBooks(Books books) { m_books = std::move(books); }
    int GetStep() const { return m_step; }
    void Reset() { m_step = 1; }

    // Fills the rows for the current step (at step 4 the verse rows stay, with "Done" on
    // the start verse). Returns the prompt's string id.
    unsigned Refresh(std::vector<CPickerRow>& rows);
    bool IsBackEnabled() const { return m_step >= 2; }

    // The row's value and text; text is the passage combo box's text, in and out.
    Outcome Click(const CPickerRow& row, wxString& text);
    // One step back: false at step 1. text takes the text kept for that step.
    bool Back(wxString& text);

    int GetBook() const { return m_book; }
    int GetChapter() const { return m_chapter; }
    int GetStartVerse() const { return m_startVerse; }
    int GetEndVerse() const { return m_endVerse; }

private:
    Books m_books;
    int m_step = 1;
    int m_book = 0, m_chapter = 0, m_startVerse = 0, m_endVerse = 0;
    wxString m_bookName;
    wxString m_texts[4];
};

// Type-ahead of the version combo box: the entry to select for the letters typed so far
// (names in list order, sorted by name), or -1 when every name lies below them.
int VersionTypeAheadIndex(const std::vector<wxString>& names, const wxString& typed);

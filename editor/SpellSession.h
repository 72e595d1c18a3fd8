// A spelling check over a range of a text control: the word walk, the words the options
// let pass, the automatic replacements of the change-all list and the replacing of the
// current word. The "Spelling" dialog drives it from word to word.
#pragma once

#include <wx/string.h>

#include <string>

class CTextControl;
namespace SpellCheckerLib {
class CSpellChecker;
}

struct SpellSession {
    SpellCheckerLib::CSpellChecker* checker = nullptr;
    wxString word;          // the current unknown word
    long rangeStart = 0;
    long rangeEnd = 0;      // moves when replacements change the text's length
    long wordStart = 0;
    long wordEnd = 0;
    CTextControl* control = nullptr;
};

// Words longer than this pass unchecked.
constexpr size_t kLongestCheckedWord = 63;

// The next word at or after start: a run of letters, digits and apostrophes. False when
// there is none.
bool FindWord(const std::u32string& text, long start, long& wordStart, long& length);
// Whether the options let the word pass without asking the dictionary.
bool IsWordSkipped(const SpellCheckerLib::CSpellChecker& checker, const std::u32string& word);
// From the session's word start on: replaces the words of the change-all list and stops
// at the first unknown word of the range (true; the session holds it), or false when the
// range holds none. Checker failures pass as CSpellCheckerException.
bool FindNextMisspelling(SpellSession& session);
// Replaces the current word with text (nothing for an empty text); the range end moves by
// the difference in length.
void ReplaceCurrentWord(SpellSession& session, const wxString& text);
// Orders the two ends into the session's range and puts the word position at its start;
// false for an empty range.
bool StartSpellRange(SpellSession& session, long from, long to);

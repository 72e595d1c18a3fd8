/*
 * Walks the words of a range in a text control and stops at each one the checker does not know.
 * StartSpellRange sets the range, FindNextMisspelling moves through it, and ReplaceCurrentWord
 * puts new text in the current word's place. They share the SpellSession: wordStart is where the
 * next search begins, and rangeEnd follows each replacement so that the walk ends at the same
 * text. After a stop the caller moves wordStart on, or the same word is examined again.
 */
#include "editor/SpellSession.h"

#include "editor/SpellChecker.h"
#include "editor/TextControl.h"
#include "editor/TextDocument.h"

#include <algorithm>

using SpellCheckerLib::CSpellChecker;

namespace {
bool IsWordChar(char32_t c)
{
    return c == U'\'' || CSpellChecker::IsLetter(wchar_t(c)) || CSpellChecker::IsDigit(wchar_t(c));
}

wxString ToWx(const std::u32string& text)
{
    wxString result;
    for (char32_t c : text)
        result += wxUniChar(c);
    return result;
}
} // namespace

bool FindWord(const std::u32string& text, long start, long& wordStart, long& length)
{
    const long size = long(text.size());
    if (start < 0)
        start = 0;
    if (start >= size)
        return false;
    long pos = start;
    const char32_t first = text[size_t(pos)];
    const bool letterOrDigit = CSpellChecker::IsLetter(wchar_t(first)) || CSpellChecker::IsDigit(wchar_t(first));
    // A start inside a word passes over the rest of it: in "don't go" a start of 2 finds "go" at
    // 6, while a start of 0 finds "don't".
    if (!(letterOrDigit && (pos == 0 || !IsWordChar(text[size_t(pos - 1)])))) {
        while (pos < size && IsWordChar(text[size_t(pos)]))
            ++pos;
        while (pos < size && !IsWordChar(text[size_t(pos)]))
            ++pos;
        if (pos >= size)
            return false;
    }
    long end = pos;
    while (end < size && IsWordChar(text[size_t(end)]))
        ++end;
    wordStart = pos;
    length = end - pos;
    return length > 0;
}

bool IsWordSkipped(const CSpellChecker& checker, const std::u32string& word)
{
    if (word.empty() || word[0] == U'_' || word.size() > kLongestCheckedWord)
        return true;
    if (std::all_of(word.begin(), word.end(), [](char32_t c) { return CSpellChecker::IsDigit(wchar_t(c)); }))
        return true;
    if (checker.GetIgnoreWordsInUppercase() &&
        std::all_of(word.begin(), word.end(), [](char32_t c) { return CSpellChecker::IsUpperCaseLetter(wchar_t(c)); }))
        return true;
    if (checker.GetIgnoreWordsWithNumbers() &&
        std::any_of(word.begin(), word.end(), [](char32_t c) { return CSpellChecker::IsDigit(wchar_t(c)); }))
        return true;
    return false;
}

bool FindNextMisspelling(SpellSession& s)
{
    while (true) {
        // Fetched anew on each turn, because a replacement in the turn before has changed the
        // document.
        const std::u32string& text = s.control->Document().Text();
        long start = 0, length = 0;
        if (!FindWord(text, s.wordStart, start, length) || start < 0 || length < 1 ||
            start + length > long(text.size()))
            return false;
        // A word that begins after the range is not the range's.
        if (start >= s.rangeEnd)
            return false;
        s.wordStart = start;
        s.wordEnd = start + length;
        const std::u32string word = text.substr(size_t(start), size_t(length));
        s.word = ToWx(word);
        if (s.word.empty())
            return false;
        // A word written straight after "_" is a placeholder ("_Title"): it passes.
        const bool underscored = start > 0 && text[size_t(start - 1)] == U'_';
        if (!underscored && !IsWordSkipped(*s.checker, word) && !s.checker->DoesWordExist(s.word)) {
            const std::string replacement = s.checker->GetReplacement(s.word);
            if (replacement.empty())
                return true;
            ReplaceCurrentWord(s, s.checker->Widen(replacement));
        }
        // Continues behind the word, or behind its replacement, so a replacement that contains the
        // old word is not replaced again.
        s.wordStart = s.wordEnd;
        if (s.rangeEnd <= s.wordStart)
            return false;
    }
}

void ReplaceCurrentWord(SpellSession& s, const wxString& text)
{
    if (text.empty())
        return;
    const long oldLength = s.wordEnd - s.wordStart;
    // ReplaceSel works on the selection, so the word has to be selected first.
    s.control->SetSel(s.wordStart, s.wordEnd);
    s.control->ReplaceSel(text);
    // A visible control's host takes the change as it takes typing.
    s.control->Notify(TextNotifyChanged);
    const long newLength = long(text.length());
    // Replacing "teh" with "there" in a range that ends at 20 moves the end to 22.
    s.rangeEnd += newLength - oldLength;
    s.wordEnd = s.wordStart + newLength;
}

bool StartSpellRange(SpellSession& s, long from, long to)
{
    s.rangeStart = std::min(from, to);
    s.rangeEnd = std::max(from, to);
    s.wordStart = s.rangeStart;
    s.wordEnd = s.rangeEnd;
    // The session is filled in for an empty range too; only the answer tells the caller that there
    // is nothing to check.
    return s.rangeStart != s.rangeEnd;
}

// The spelling checker over Hunspell: one dictionary (the ".dic" word list with its ".aff"
// beside it), the user's custom dictionary (a UTF-8 word list, one word a line), the
// ignore-all and change-all lists of the session, and three options. Words travel to the
// engine in the dictionary's own encoding. Every failure is a CSpellCheckerException
// whose text the spelling dialogs and the checker's creators show.
#pragma once

#include <wx/string.h>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

class Hunspell;

namespace SpellCheckerLib {

class CSpellCheckerException : public std::runtime_error {
public:
    explicit CSpellCheckerException(std::string message)
        : std::runtime_error("Spell Checker exception"), m_message(std::move(message))
    {
    }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

class CSpellChecker {
public:
    CSpellChecker();
    ~CSpellChecker();
    CSpellChecker(const CSpellChecker&) = delete;
    CSpellChecker& operator=(const CSpellChecker&) = delete;

    // The ".dic" file; its ".aff" must lie beside it. Replaces a dictionary opened before
    // (the custom words are added again).
    void OpenDictionary(const wxString& path);
    // The user's word list; its words are accepted from now on and AddWord appends to it.
    void OpenCustomDictionary(const wxString& path);
    // The language a dictionary file is for, named from its file stem ("en_US").
    std::string GetLanguageName(const wxString& path) const;

    void SetAlwaysSuggest(bool on) { m_alwaysSuggest = on; }
    bool GetAlwaysSuggest() const { return m_alwaysSuggest; }
    void SetIgnoreWordsInUppercase(bool on) { m_ignoreUppercase = on; }
    bool GetIgnoreWordsInUppercase() const { return m_ignoreUppercase; }
    void SetIgnoreWordsWithNumbers(bool on) { m_ignoreNumbers = on; }
    bool GetIgnoreWordsWithNumbers() const { return m_ignoreNumbers; }

    // Word operations: the wide forms convert into the dictionary's encoding and call the
    // 8-bit forms. Results are in the dictionary's encoding (Widen turns them back).
    bool DoesWordExist(const wxString& word);
    bool DoesWordExist(const std::string& word);
    std::string GetReplacement(const wxString& word);
    std::string GetReplacement(const std::string& word);
    void AddToIgnoreAll(const wxString& word);
    void AddToIgnoreAll(const std::string& word);
    void AddWord(const wxString& word);
    void AddWord(const std::string& word);
    int GetSuggestionCount(const wxString& word);
    int GetSuggestionCount(const std::string& word);
    std::string GetSuggestion(const wxString& word, int index);
    std::string GetSuggestion(const std::string& word, int index);
    void AddToChangeAll(const wxString& word, const wxString& replacement);
    void AddToChangeAll(const std::string& word, const std::string& replacement);

    static bool IsLetter(wchar_t c);
    static bool IsDigit(wchar_t c);
    static bool IsUpperCaseLetter(wchar_t c);

    std::string Narrow(const wxString& text) const;
    wxString Widen(const std::string& text) const;
    bool IsOpen() const { return m_engine != nullptr; }

private:
    void RequireDictionary(const char* message) const;
    const std::vector<std::string>& Suggestions(const std::string& word);

    std::unique_ptr<Hunspell> m_engine;
    std::string m_encoding = "UTF-8";
    wxString m_customPath;
    std::vector<std::string> m_customWords;   // UTF-8, as in the file
    std::set<std::string> m_ignoreAll;
    std::map<std::string, std::string> m_changeAll;
    std::string m_suggestedWord;
    std::vector<std::string> m_suggestions;
    bool m_alwaysSuggest = true;
    bool m_ignoreUppercase = false;
    bool m_ignoreNumbers = false;
};

} // namespace SpellCheckerLib

// The language a dictionary stem names ("en_US" gives "English (U.S.)"); the stem itself
// when the locale tables do not know it.
wxString DictionaryLanguageName(const wxString& stem);

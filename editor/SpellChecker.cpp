/*
 * Wraps one Hunspell engine and keeps the session's word lists around it. Opening a dictionary
 * fixes the encoding, and Narrow and Widen then convert between wxString and that encoding for the
 * word operations. The custom words are held as UTF-8, so that they can be converted again for
 * another dictionary. The two dictionaries may be opened in either order, since each opening adds
 * the custom words to an engine that exists. DoesWordExist, GetReplacement and GetSuggestion throw
 * when no dictionary is open, while GetSuggestionCount answers 0.
 */
#include "editor/SpellChecker.h"

#include <hunspell/hunspell.hxx>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/strconv.h>

#include <clocale>
#include <cwctype>
#include <fstream>
#include <locale.h>

namespace SpellCheckerLib {
namespace {

std::string WithFile(const char* message, const wxString& path)
{
    return std::string(message) + " File: \"" + std::string(path.utf8_str()) + "\"";
}

bool Readable(const wxString& path)
{
    std::ifstream in(path.fn_str(), std::ios::binary);
    return in.good();
}

// Character classes follow Unicode whatever locale the program runs in.
locale_t ClassLocale()
{
    // Built once, on the first call, and kept for the life of the program. newlocale returns null
    // where the system has no "C.UTF-8", and the plain "C" locale then stands in.
    static const locale_t locale = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", locale_t(0));
    }();
    return locale;
}

std::string StripLineEnd(std::string line)
{
    // getline has already taken the '\n', so what is found here is usually the '\r' of a file with
    // CRLF line ends.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    // A UTF-8 byte order mark would otherwise become part of the first word, which would then
    // never match.
    if (line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
        line.erase(0, 3);
    return line;
}
} // namespace

CSpellChecker::CSpellChecker() = default;
CSpellChecker::~CSpellChecker() = default;

void CSpellChecker::OpenDictionary(const wxString& path)
{
    static const char* const kMessage = "Can not open dictionary.";
    wxFileName affix(path);
    affix.SetExt("aff");
    // Hunspell's constructor does not report a missing file, so both files are tried first. A
    // throw here leaves the dictionary opened before in use.
    if (!Readable(path) || !Readable(affix.GetFullPath()))
        throw CSpellCheckerException(WithFile(kMessage, path));
    auto engine = std::make_unique<Hunspell>(affix.GetFullPath().fn_str(), path.fn_str());
    m_encoding = engine->get_dict_encoding();
    // ISO8859-1 is Hunspell's default for an affix file that names no character set.
    if (m_encoding.empty())
        m_encoding = "ISO8859-1";
    m_engine = std::move(engine);
    // The cached suggestions came from the engine just replaced.
    m_suggestedWord.clear();
    m_suggestions.clear();
    // Narrow reads m_encoding, so this has to follow its assignment above. Hunspell's add only
    // changes the dictionary in memory, not the ".dic" file.
    for (const std::string& word : m_customWords)
        m_engine->add(Narrow(wxString::FromUTF8(word)));
}

void CSpellChecker::OpenCustomDictionary(const wxString& path)
{
    std::ifstream in(path.fn_str(), std::ios::binary);
    if (!in)
        throw CSpellCheckerException(WithFile("Can not open dictionary.", path));
    std::vector<std::string> words;
    for (std::string line; std::getline(in, line);) {
        line = StripLineEnd(line);
        if (!line.empty())
            words.push_back(line);
    }
    // The loop also ends at the normal end of the file; bad() tells a read error apart. The
    // members change only after this test, so a failed opening keeps the old path and words.
    if (in.bad())
        throw CSpellCheckerException(WithFile("Can not open dictionary.", path));
    m_customPath = path;
    m_customWords = std::move(words);
    if (m_engine)
        for (const std::string& word : m_customWords)
            m_engine->add(Narrow(wxString::FromUTF8(word)));
}

std::string CSpellChecker::GetLanguageName(const wxString& path) const
{
    // Only the file's presence is tested; its content plays no part in the name. "dict/en_US.dic"
    // is looked up as "en_US".
    if (!Readable(path))
        throw CSpellCheckerException(WithFile("Can\t get Language name.", path));
    return std::string(DictionaryLanguageName(wxFileName(path).GetName()).utf8_str());
}

void CSpellChecker::RequireDictionary(const char* message) const
{
    if (!m_engine)
        throw CSpellCheckerException(message);
}

std::string CSpellChecker::Narrow(const wxString& text) const
{
    if (m_encoding == "UTF-8")
        return std::string(text.utf8_str());
    wxCSConv conv(m_encoding);
    const wxCharBuffer buffer = text.mb_str(conv);
    // Text the encoding cannot express ends up as an empty string. AddToIgnoreAll and AddWord
    // refuse that with an exception, AddToChangeAll passes over it and GetSuggestionCount answers
    // 0.
    return buffer.data() ? std::string(buffer.data()) : std::string();
}

wxString CSpellChecker::Widen(const std::string& text) const
{
    if (m_encoding == "UTF-8")
        return wxString::FromUTF8(text);
    return wxString(text.c_str(), wxCSConv(m_encoding));
}

bool CSpellChecker::DoesWordExist(const wxString& word) { return DoesWordExist(Narrow(word)); }
bool CSpellChecker::DoesWordExist(const std::string& word)
{
    RequireDictionary("Can not check word.");
    // The match is exact, byte for byte: ignoring "Foo" does not cover "foo".
    if (m_ignoreAll.count(word))
        return true;
    return m_engine->spell(word);
}

std::string CSpellChecker::GetReplacement(const wxString& word) { return GetReplacement(Narrow(word)); }
std::string CSpellChecker::GetReplacement(const std::string& word)
{
    RequireDictionary("Can not get replacement.");
    const auto it = m_changeAll.find(word);
    // An empty result means that there is nothing to replace, so a pair stored with an empty
    // replacement reads the same as no pair.
    return it == m_changeAll.end() ? std::string() : it->second;
}

void CSpellChecker::AddToIgnoreAll(const wxString& word) { AddToIgnoreAll(Narrow(word)); }
void CSpellChecker::AddToIgnoreAll(const std::string& word)
{
    if (word.empty())
        throw CSpellCheckerException("Can not add word to ignore list");
    m_ignoreAll.insert(word);
}

void CSpellChecker::AddWord(const wxString& word) { AddWord(Narrow(word)); }
void CSpellChecker::AddWord(const std::string& word)
{
    static const char* const kMessage = "Can not add word.";
    if (word.empty() || m_customPath.empty())
        throw CSpellCheckerException(kMessage);
    const std::string utf8(Widen(word).utf8_str());
    {
        // Appending never rewrites what the file already holds.
        std::ofstream out(m_customPath.fn_str(), std::ios::binary | std::ios::app);
        if (!out)
            throw CSpellCheckerException(kMessage);
        out << utf8 << '\n';
        // Flushing brings a write error out here, before the word enters the list and the engine.
        // The file comes first, so memory never holds a word whose writing failed.
        out.flush();
        if (!out)
            throw CSpellCheckerException(kMessage);
    }
    m_customWords.push_back(utf8);
    if (m_engine)
        m_engine->add(word);
    // The suggestions kept for this word date from before it was known; an empty key makes
    // Suggestions ask the engine again.
    if (word == m_suggestedWord)
        m_suggestedWord.clear();
}

// Keeps the answer for the last word, since a caller asks for the count and then for each index,
// and suggest is slow. Callers must have checked m_engine, and the reference holds only until
// another word is asked for.
const std::vector<std::string>& CSpellChecker::Suggestions(const std::string& word)
{
    // The second test is for an empty word, which would otherwise match a cleared key.
    if (word != m_suggestedWord || m_suggestedWord.empty()) {
        m_suggestions = m_engine->suggest(word);
        m_suggestedWord = word;
    }
    return m_suggestions;
}

int CSpellChecker::GetSuggestionCount(const wxString& word) { return GetSuggestionCount(Narrow(word)); }
int CSpellChecker::GetSuggestionCount(const std::string& word)
{
    if (!m_engine || word.empty())
        return 0;
    return int(Suggestions(word).size());
}

std::string CSpellChecker::GetSuggestion(const wxString& word, int index) { return GetSuggestion(Narrow(word), index); }
std::string CSpellChecker::GetSuggestion(const std::string& word, int index)
{
    RequireDictionary("Can not get suggestion.");
    const auto& list = Suggestions(word);
    if (index < 0 || size_t(index) >= list.size())
        throw CSpellCheckerException("Can not get suggestion.");
    return list[size_t(index)];
}

void CSpellChecker::AddToChangeAll(const wxString& word, const wxString& replacement)
{
    AddToChangeAll(Narrow(word), Narrow(replacement));
}
void CSpellChecker::AddToChangeAll(const std::string& word, const std::string& replacement)
{
    if (!word.empty())
        m_changeAll[word] = replacement;
}

bool CSpellChecker::IsLetter(wchar_t c) { return iswalpha_l(wint_t(c), ClassLocale()) != 0; }
bool CSpellChecker::IsDigit(wchar_t c) { return iswdigit_l(wint_t(c), ClassLocale()) != 0; }
bool CSpellChecker::IsUpperCaseLetter(wchar_t c)
{
    return IsLetter(c) && iswupper_l(wint_t(c), ClassLocale()) != 0;
}

} // namespace SpellCheckerLib

wxString DictionaryLanguageName(const wxString& stem)
{
    if (const wxLanguageInfo* info = wxLocale::FindLanguageInfo(stem))
        return info->Description;
    return stem;
}

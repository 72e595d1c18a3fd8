#include "tools/sword2bible/SwordToBible.h"

#include "decks/BibleDatabaseWriter.h"

#include <swmgr.h>
#include <swmodule.h>
#include <swoptfilter.h>
#include <localemgr.h>
#include <markupfiltmgr.h>
#include <versekey.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

const char* const kOldTestament[] = {
    "Gen", "Exod", "Lev", "Num", "Deut", "Josh", "Judg", "Ruth", "1Sam", "2Sam", "1Kgs", "2Kgs", "1Chr",
    "2Chr", "Ezra", "Neh", "Esth", "Job", "Ps", "Prov", "Eccl", "Song", "Isa", "Jer", "Lam", "Ezek",
    "Dan", "Hos", "Joel", "Amos", "Obad", "Jonah", "Mic", "Nah", "Hab", "Zeph", "Hag", "Zech", "Mal"};

wxString FromSword(const char* text)
{
    return text ? wxString::FromUTF8(text) : wxString();
}

// English names that differ from libsword's: the names the passage parser's book table
// and the operators use.
const struct {
    const char* osis;
    const wchar_t* name;
} kEnglishBookNames[] = {{"Rev", L"Revelation"}};

// What libsword's plain rendering leaves of the markup. Some modules write several
// Strong's numbers in one attribute ("strong:H5315 H2416"); the rendering then keeps all
// but the first in the text ("hay vida <H2416>, toda"). A tag goes with the blank before it.
wxString WithoutMarkup(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (size_t i = 0; i < text.length(); ++i) {
        if (text[i] == '<') {
            const size_t close = text.find('>', i);
            if (close != wxString::npos) {
                if (!out.empty() && out.Last() == ' ')
                    out.RemoveLast();
                i = close;
                continue;
            }
        }
        if (text[i] != '>')
            out += text[i];
    }
    return out;
}

// Runs a module's option filter without filing entry attributes. The Strong's and
// footnote filters would file every word's numbers and every note of each verse in maps
// that the plain text never reads, which is most of the time of a conversion. The
// headings filter keeps its attributes: it leaves a canonical title before a verse out
// of the text only when it can file it there.
class CWithoutEntryAttributes : public sword::SWOptionFilter {
public:
    explicit CWithoutEntryAttributes(sword::SWOptionFilter* filter) : m_filter(filter) {}

    char processText(sword::SWBuf& text, const sword::SWKey* key, const sword::SWModule* module) override
    {
        if (!module)
            return m_filter->processText(text, key, module);
        const bool filing = module->isProcessEntryAttributes();
        module->setProcessEntryAttributes(false);
        const char result = m_filter->processText(text, key, module);
        module->setProcessEntryAttributes(filing);
        return result;
    }

    sword::SWOptionFilter* Wrapped() const { return m_filter; }

private:
    sword::SWOptionFilter* m_filter;
};

// The module's option list is the one its filtering reads; libsword offers no call that
// replaces one of its entries. The list gets its own filters back when the conversion ends,
// before the wrappers are freed.
class CFiltersWithoutEntryAttributes {
public:
    explicit CFiltersWithoutEntryAttributes(sword::SWModule& module)
        : m_filters(const_cast<sword::OptionFilterList&>(module.getOptionFilters()))
    {
        for (sword::SWOptionFilter*& filter : m_filters) {
            const char* option = filter->getOptionName();
            if (option && (!std::strcmp(option, "Strong's Numbers") || !std::strcmp(option, "Footnotes")))
                filter = m_wrappers.emplace_back(std::make_unique<CWithoutEntryAttributes>(filter)).get();
        }
    }
    ~CFiltersWithoutEntryAttributes()
    {
        for (sword::SWOptionFilter*& filter : m_filters)
            for (const auto& wrapper : m_wrappers)
                if (filter == wrapper.get())
                    filter = wrapper->Wrapped();
    }
    CFiltersWithoutEntryAttributes(const CFiltersWithoutEntryAttributes&) = delete;
    CFiltersWithoutEntryAttributes& operator=(const CFiltersWithoutEntryAttributes&) = delete;

private:
    sword::OptionFilterList& m_filters;
    std::vector<std::unique_ptr<CWithoutEntryAttributes>> m_wrappers;
};

} // namespace

int BookNumberForOsis(const wxString& osisName, int testament, int indexInTestament, int& extraCounter)
{
    if (testament == 2)
        return 300 + indexInTestament - 1;
    for (size_t i = 0; i < sizeof(kOldTestament) / sizeof(kOldTestament[0]); ++i) {
        if (osisName == kOldTestament[i])
            return 100 + static_cast<int>(i);
    }
    return 200 + extraCounter++;
}

wxString SwordBookName(const wxString& swordName, const wxString& osisName, bool english)
{
    if (english) {
        for (const auto& row : kEnglishBookNames) {
            if (osisName == row.osis)
                return row.name;
        }
    }
    // "I Samuel", "III John", "IV Maccabees": the digit, as the book tables and the
    // operators write them.
    static const wchar_t* const kRoman[] = {L"I ", L"II ", L"III ", L"IV "};
    for (int n = 4; n >= 1; --n) {
        if (swordName.StartsWith(kRoman[n - 1]))
            return wxString::Format(wxT("%d "), n) + swordName.Mid(wxStrlen(kRoman[n - 1]));
    }
    return swordName;
}

wxString CleanSwordText(const wxString& text)
{
    wxString s = WithoutMarkup(text);
    s.Replace(wxString(wxUniChar(0x00B6)), wxT(" "));
    s.Replace(wxT("\t"), wxT(" "));
    s.Replace(wxT("\r"), wxT(" "));
    s.Replace(wxT("\n"), wxT(" "));
    while (s.Replace(wxT("  "), wxT(" ")) > 0) {
    }
    s.Trim(true).Trim(false);
    return s;
}

SwordConvertResult ConvertSwordModule(const SwordConvertOptions& options)
{
    SwordConvertResult result;
    std::unique_ptr<sword::SWMgr> manager;
    if (options.moduleFolder.empty())
        manager = std::make_unique<sword::SWMgr>(new sword::MarkupFilterMgr(sword::FMT_PLAIN));
    else
        manager = std::make_unique<sword::SWMgr>(options.moduleFolder.utf8_str(), true,
                                                 new sword::MarkupFilterMgr(sword::FMT_PLAIN));
    for (const char* option : {"Footnotes", "Strong's Numbers", "Morphological Tags", "Headings",
                               "Cross-references", "Lemmas", "Morpheme Segmentation", "Textual Variants",
                               "Glosses", "Transliterated Forms", "Words of Christ in Red"})
        manager->setGlobalOption(option, "Off");

    sword::SWModule* module = manager->getModule(options.moduleName.utf8_str());
    if (!module) {
        result.error = wxT("The module ") + options.moduleName + wxT(" is not installed.");
        return result;
    }
    if (std::string(module->getType()) != "Biblical Texts") {
        result.error = options.moduleName + wxT(" is not a Bible text module.");
        return result;
    }

    // Book names in the module's own language where a locale for it is installed.
    const wxString language = FromSword(module->getLanguage());
    sword::LocaleMgr* locales = sword::LocaleMgr::getSystemLocaleMgr();
    const wxString previousLocale = FromSword(locales->getDefaultLocaleName());
    bool englishNames = true;
    if (!language.empty() && locales->getLocale(language.utf8_str())) {
        locales->setDefaultLocaleName(language.utf8_str());
        englishNames = language.StartsWith(wxT("en"));
    }

    wxString version = options.versionName;
    if (version.empty())
        version = FromSword(module->getDescription());
    wxString abbreviation = options.abbreviation;
    if (abbreviation.empty())
        abbreviation = FromSword(module->getConfigEntry("Abbreviation"));
    if (abbreviation.empty())
        abbreviation = options.moduleName;

    CBibleDatabaseWriter writer(options.outputPath, version, abbreviation);
    if (!writer.IsOk()) {
        result.error = writer.GetError();
        locales->setDefaultLocaleName(previousLocale.utf8_str());
        return result;
    }

    const CFiltersWithoutEntryAttributes withoutAttributes(*module);
    std::unique_ptr<sword::VerseKey> key(static_cast<sword::VerseKey*>(module->createKey()));
    key->setIntros(false);
    key->setAutoNormalize(true);
    module->setKey(*key);

    std::set<wxString> wanted;
    for (const wxString& b : options.books)
        wanted.insert(b.Lower());

    int extra = 0;
    int lastBookKey = -1;
    int bookNumber = 0;
    bool bookWanted = false;
    bool bookAdded = false;
    wxString bookName;
    try {
        for ((*module) = sword::TOP; !module->popError(); (*module)++) {
            const auto* vk = static_cast<const sword::VerseKey*>(module->getKey());
            const int chapter = vk->getChapter();
            const int verse = vk->getVerse();
            if (chapter < 1 || verse < 1)
                continue;
            const int bookKey = vk->getTestament() * 1000 + vk->getBook();
            if (bookKey != lastBookKey) {
                lastBookKey = bookKey;
                const wxString osis = FromSword(vk->getOSISBookName());
                const wxString name = SwordBookName(FromSword(vk->getBookName()), osis, englishNames);
                bookWanted = wanted.empty() || wanted.count(osis.Lower()) || wanted.count(name.Lower());
                bookNumber = BookNumberForOsis(osis, vk->getTestament(), vk->getBook(), extra);
                bookName = name;
                bookAdded = false;
            }
            if (!bookWanted)
                continue;
            const wxString text = CleanSwordText(FromSword(module->stripText()));
            if (text.empty())
                continue;
            // A book is listed with its first verse: some modules carry books of their
            // versification without any text, which would load nothing.
            if (!bookAdded) {
                ++result.books;
                writer.AddBook(bookNumber, bookName, result.books);
                bookAdded = true;
            }
            writer.AddVerse(bookNumber, chapter, verse, text);
            ++result.verses;
        }
    } catch (const std::exception& e) {
        result.error = wxString::FromUTF8(e.what());
        locales->setDefaultLocaleName(previousLocale.utf8_str());
        return result;
    }
    locales->setDefaultLocaleName(previousLocale.utf8_str());

    if (result.verses == 0) {
        result.error = wxT("No verses were found in ") + options.moduleName + wxT(".");
        return result;
    }
    if (!writer.Commit()) {
        result.error = writer.GetError();
        return result;
    }
    result.ok = true;
    return result;
}

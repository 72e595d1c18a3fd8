// Typed Bible references ("John 3:16-18 (KJV)", "ii kings 2", "1st John 1.9") as the
// reference boxes read them: the parser alone against a few book lists, its completion,
// and the whole road to a loaded passage in a small Bible of two versions. No crash,
// undefined behaviour or stall; the parser answers false only for a text of blanks; a
// passage taken holds only verses of one of its version's books, inside that book.
#include "decks/BibleDatabaseWriter.h"
#include "decks/BiblePassage.h"
#include "decks/BibleVersions.h"
#include "decks/PassageParser.h"
#include "fuzz/FuzzTarget.h"

#include <wx/init.h>

#include <string>

namespace {

using fuzztarget::Finding;

void WriteBible(const std::filesystem::path& path, const wxString& name, const wxString& abbreviation)
{
    CBibleDatabaseWriter writer(wxString::FromUTF8(path.string()), name, abbreviation);
    writer.AddBook(100, "Genesis", 1);
    writer.AddBook(118, "Psalms", 2);
    writer.AddBook(303, "John", 3);
    writer.AddBook(313, "1 John", 4);
    for (int book : {100, 118, 303, 313})
        for (int chapter = 1; chapter <= 3; ++chapter)
            for (int verse = 1; verse <= 5; ++verse)
                writer.AddVerse(book, chapter, verse, wxString::Format("%d %d:%d", book, chapter, verse));
    if (!writer.Commit())
        Finding("the Bible of the target could not be written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    static const bool ready = [] {
        const auto folder = fuzztarget::FreshFolder("bibles");
        WriteBible(folder / "kjv.msb", "King James", "KJV");
        WriteBible(folder / "web.msb", "World English", "WEB");
        const wxString library = wxString::FromUTF8(folder.string());
        SetBibleLibraryFolder(library);
        PublishBibleVersions(*RebuildBibleVersions(library));
        return true;
    }();
    (void)ready;
    const wxString typed = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);

    wxArrayString spanish;
    for (const char* name : {"Génesis", "Salmos", "Juan", "1 Juan", "Éxodo", "II Reyes"})
        spanish.Add(wxString::FromUTF8(name));
    for (const wxArrayString& names : {wxArrayString(), spanish}) {
        CPassageParser parser(typed);
        const bool parsed = parser.Parse(names);
        if (parsed == parser.GetText().empty())
            Finding("the parser's answer does not follow its text");
        (void)CompleteBibleReference(typed, names);
        (void)BibleBookKey(typed);
    }

    CBibleBookList books;
    CBiblePassage cue;
    wxString text = typed;
    bool versionChanged = false;
    CReferenceBook taken;
    if (books.ParseReference(cue, text, "King James", versionChanged, &taken)) {
        if (!books.HasBook(cue.BookNumber))
            Finding("a passage was taken to a book its version does not have");
        for (const CBibleVerseSlide& slide : cue.slides)
            if (slide.type == BibleSlideVerse && (slide.chapter < 1 || slide.chapter > 3 || slide.verse < 1 || slide.verse > 5))
                Finding("a passage holds a verse outside its book");
    }
    return 0;
}

// Bible databases as packs and cabinets install them ("*.msb" files in the Bible library
// folder): the folder scanned, the version's books loaded, a typed reference taken to its
// passage, the passage's next verse, and a text search: whatever the file holds, no
// crash, undefined behaviour or stall.
#include "decks/BibleDatabase.h"
#include "decks/BiblePassage.h"
#include "decks/BibleVersions.h"
#include "fuzz/FuzzTarget.h"

#include <wx/init.h>

#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    static const bool quiet = [] {
        SetBibleDatabaseErrorHandler([](const COLEDBException&) {});
        return true;
    }();
    (void)quiet;
    using namespace fuzztarget;
    const auto folder = FreshFolder("bibles");
    WriteFile(folder / "fuzz.msb", std::string_view(reinterpret_cast<const char*>(data), size));
    const wxString library = wxString::FromUTF8(folder.string());
    SetBibleLibraryFolder(library);
    PublishBibleVersions(*RebuildBibleVersions(library));

    CBibleDesc desc;
    (void)ReadBibleDesc(wxString::FromUTF8((folder / "fuzz.msb").string()), desc);
    {
        CBibleBookList books;
        wxString version;
        books.LoadBooks(version);
        const size_t bookCount = std::min<size_t>(books.GetNumbers().size(), 4);
        for (size_t i = 0; i < bookCount; ++i) {
            const int book = books.GetNumbers()[i];
            int firstChapter = 1, lastChapter = books.GetLastChapter(book), firstVerse = 1, lastVerse = 3;
            books.ClampRange(book, firstChapter, lastChapter, firstVerse, lastVerse);
            CBiblePassage cue;
            LoadBiblePassage(cue, version, book, 1, 1, 1, 3, 0, false);
            (void)AddBibleVerse(cue, version, book, 1, 4, true);
            RefreshBibleSource(cue);
            (void)cue.FormatReference(23);
            (void)cue.GetPageRange();
        }
        for (const char* typed : {"John 3:16-18", "Ps 23", "1 2:3-4:5", "Gen 999999999:1"}) {
            CBiblePassage cue;
            wxString text = typed;
            bool versionChanged = false;
            CReferenceBook taken;
            books.ParseReference(cue, text, version, versionChanged, &taken);
        }
        std::vector<CExcerpt> excerpts;
        wxString message;
        SearchBible(books, "the", SearchEntireBible, 0, 0, excerpts, message);
    }
    PublishBibleVersions({});
    return 0;
}

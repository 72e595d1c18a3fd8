// Song library files from outside: a library or a backup of one opened as the program's
// library (the schema brought up to date, every song read with its stored cue), and a
// library of each version imported. No crash or undefined behaviour; an import lists
// only songs it stored.
#include "fuzz/FuzzLibrary.h"
#include "library/SongLoadSave.h"
#include "model/LyricItem.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace fuzztarget;
    OpenFreshLibrary();
    CSongLibraryState& library = TheSongLibrary();
    library.Close();
    FreshFolder("library");
    const auto opened = WriteInput("library/Songs4.db", data, size);
    library.SongLibraryPath = WxPath(opened);
    UpgradeSongLibrarySchema(false);
    MessageBoxTestMode::Clear();
    if (library.SongLibraryReady) {
        try {
            std::vector<int> records;
            CDbStatement query(library.SongLibrarySession, "SELECT Record FROM Songs LIMIT 64");
            while (query.Step())
                records.push_back(query.ColumnInt(0));
            for (int record : records) {
                CLyricItem song;
                LoadFromSongLibrary(song, library.SongLibrarySession, record, false, false, nullptr);
            }
        } catch (const COLEDBException&) {
            // A damaged library is reported by the program's callers.
        }
        MessageBoxTestMode::Clear();
    }

    OpenFreshLibrary();
    const auto source = WriteInput("source.db", data, size);
    ImportDatabaseAs(source, {IMPEX_LIBRARY_V4, IMPEX_LIBRARY_V3, IMPEX_LIBRARY_V2});
    return 0;
}

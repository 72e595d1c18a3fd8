// Song files as the import reads them, every kind a user can choose (the program's own
// text format, the song-service text and USR files, ChordPro): any bytes are imported or
// refused without a crash, undefined behaviour or a stall, and every song the import
// lists as imported is in the library with its title.
#include "fuzz/FuzzLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace fuzztarget;
    OpenFreshLibrary();
    struct Kind {
        int kind;
        const char* file;
    };
    for (const Kind& kind : {Kind{IMPEX_SONG_TEXT_FILE, "song.txt"}, Kind{IMPEX_SONG_TEXT, "song.txt"},
                             Kind{IMPEX_CHORDPRO, "song.cho"}, Kind{IMPEX_SONG_SEARCH, "song.txt"},
                             Kind{IMPEX_SONG_SEARCH, "song.usr"}}) {
        const auto path = WriteInput(kind.file, data, size);
        CImportExportEngine engine;
        engine.ImportAll = true;
        engine.GroupNames = "Imported";
        RunImport(engine, kind.kind, {WxPath(path)});
        CheckImportedSongs(engine);
    }
    return 0;
}

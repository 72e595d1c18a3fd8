// The song finder's row commands over a generated library. Targets: the cues of 50
// selected songs for the script under 50 ms; the drag data of 201 songs (cues, their
// script block and their text files) under 150 ms; 500 songs deleted in one transaction
// under 300 ms; 1,000 songs with lyrics laid out for printing under 1.5 s.
#include "BenchVerdict.h"
#include "BenchSongLibrary.h"
#include "BenchTiming.h"
#include "library/OleDb.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "model/ItemClipboard.h"
#include "model/LyricItem.h"
#include "model/UndoManager.h"
#include "online/SongFinderCommands.h"

#include <wx/init.h>

#include <cstdio>
#include <fstream>

namespace {

// Returns the record numbers in the order of insertion, so entry i belongs to the song with number
// i: entry 7 is "B00007". The second pass over the records runs after the commit, and the songs it
// loads are thrown away.
std::vector<int> FillLibrary(int songs)
{
    std::vector<int> records;
    CDbSession& session = TheSongLibrary().SongLibrarySession;
    BeginTransaction(session);
    for (int i = 0; i < songs; ++i) {
        const int record = InsertSongRecord(wxString::Format("B%05d", i), wxString::Format("Song of praise %d", i),
                                            "Author", "", "", "", "", 0, 0, 0, "");
        for (int n = 1; n <= 4; ++n) {
            // The second stanza is stored with 1 and the others with 0, giving the pairs 0/1, 1/2,
            // 0/3 and 0/4. The play order row below must repeat the same pair, with places 0 to 3.
            InsertVerseRow(&session, record, n == 2 ? 1 : 0, n, "Holy holy holy Lord God almighty\nEarly in the morning our song shall rise to thee", false);
            InsertPlayOrderRow(record, n == 2 ? 1 : 0, n, n - 1);
        }
        records.push_back(record);
    }
    CommitTransactionFlags(session);
    // The songs get their stored cues once, as the finder's first loads give them.
    for (int record : records) {
        CLyricItem song;
        LoadFromSongLibrary(song, session, record, true, false);
    }
    return records;
}

// Prints one result line. main does not collect these results itself; it returns
// benchverdict::ExitCode() at the end.
void Report(const char* what, const benchtiming::Timing& timing, double target)
{
    std::printf("%-48s median %8.2f ms  worst %8.2f ms  (target %.0f ms) %s\n", what, timing.median, timing.worst,
                target, benchverdict::AtMost(timing.median, target));
}

} // namespace

int main()
{
    // Starts wxWidgets without a window or an event loop. It is declared before the scratch
    // library, so it is destroyed after it.
    wxInitializer init;
    CScratchSongLibrary scratch("finder-commands-bench");
    if (!scratch.IsReady()) {
        std::fprintf(stderr, "no library\n");
        return 1;
    }
    CDbSession& session = TheSongLibrary().SongLibrarySession;
    const std::vector<int> records = FillLibrary(1000);
    // Loads with the same arguments as the first load in FillLibrary, so the timings meet songs
    // whose cues are already stored.
    const auto load = [&session](CLyricItem& song, int record) {
        return LoadFromSongLibrary(song, session, record, true, false);
    };

    std::vector<FinderRow> fifty;
    // Takes records 0, 7, 14 and so on up to 343, well inside the 1,000, so the songs do not lie
    // side by side.
    for (int i = 0; i < 50; ++i)
        fifty.push_back({records[static_cast<size_t>(i * 7)], wxString()});
    Report("cues of 50 selected songs", benchtiming::Measure(7, [&] {
               // A new command for each run keeps the cues of one run from piling up in the next.
               CCueCommand command(CCueCommand::Inserted);
               AppendRowCues(fifty, 0, command, load, {});
           }), 50);

    std::vector<FinderRow> drag;
    // The limit serves as an index into the records, so it must not exceed the 1,000 songs made
    // above.
    for (int i = 0; i < kMaxDragCues; ++i)
        drag.push_back({records[static_cast<size_t>(i)], wxString()});
    Report("drag data of 201 songs", benchtiming::Measure(7, [&] {
               CCueCommand cues(CCueCommand::Inserted);
               AppendRowCues(drag, 0, cues, load, {});
               std::vector<wxString> names;
               for (CItem* item : cues) {
                   // The cast is unchecked and relies on the rows being library songs, whose cues
                   // are lyric items.
                   auto* song = static_cast<CLyricItem*>(item);
                   const std::string text = WriteSongTextFile(*song);
                   names.push_back(SongTextFileName(*song));
                   std::ofstream(("/tmp/" + names.back()).utf8_string(), std::ios::binary) << text;
               }
               MakeFileNamesUnique(names);
               const std::vector<uint8_t> block = CopyToSharedMemory(cues);
               for (const wxString& name : names)
                   std::remove(("/tmp/" + name).utf8_string().c_str());
               (void)block;
           }), 150);

    SongPrintChoices choices;
    choices.groups = choices.playOrder = true;
    // Stands in for measuring with a font, which would need a display: 50 units to a character, so
    // the 48 characters of the second lyric line are 2,400 wide.
    const auto widthOf = [](const wxString& text) { return static_cast<int>(text.length()) * 50; };
    Report("1,000 songs laid out for printing", benchtiming::Measure(3, [&] {
               // The height is 100 units for each wrapped line, so a text that wraps to three
               // lines is 300 high. The layout is made anew in each run and starts empty.
               CSongListLayout layout(300, 300, 4661, 6716, [&](const wxString& text, int width) {
                   return 100 * static_cast<int>(WrapTextLines(text, width, widthOf).size());
               });
               for (int record : CollectSongsToPrint(session, choices, {}, 1000))
                   layout.AddSong(ReadSongPrintTexts(session, choices, record), "01/01/2026 00:00:00");
           }), 1500);

    // This comes last and is timed once, because it uses up its data: the songs of the two cue
    // timings are among these first 500, and a second run would find them gone.
    const std::vector<int> doomed(records.begin(), records.begin() + 500);
    Report("500 songs deleted in one transaction", benchtiming::Measure(1, [&] {
               DeleteSongsInOneTransaction(session, doomed, [](int, int) { return true; });
           }), 300);
    return benchverdict::ExitCode();
}

// The Synchora station's work apart from the network's own time: an announcement that
// changes three songs of a current playlist of 30 brought into the rows (the library
// links them all, so no request is made), and an account of 1,000 songs read into
// records.
#include "bench/BenchTiming.h"
#include "bench/BenchVerdict.h"
#include "online/SynchoraEngine.h"
#include "online/SynchoraPlaylist.h"
#include "online/tests/SynchoraTestRows.h"

#include <wx/init.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Times two pieces of work on made-up data and prints a line for each, judged by the worst run
// rather than the median. main first sets library access functions that answer from the song ID
// alone, before the rows are refreshed for the first time. The first measure passes a state
// message through the engine and refreshes the rows from the text the engine then returns; the
// second reads a long XML text record by record. The exit code comes from benchverdict, which also
// words the verdicts.
void Report(const char* what, const benchtiming::Timing& timing, double limit)
{
    std::printf("%-58s median %8.2f ms  worst %8.2f ms  (limit %.0f ms) %s\n", what, timing.median, timing.worst, limit,
                benchverdict::AtMost(timing.worst, limit));
}

// Just the first three songs depend on the argument: State(210) lists IDs 210, 211 and 212, then 3
// to 29, with the order index running from 0 to 29.
std::string State(int first)
{
    std::string text = "<StateSync><ProfileID>P</ProfileID><Message>m</Message><CurrentOrderIndex>3</CurrentOrderIndex>"
                       "<Playlist>";
    for (int i = 0; i < 30; ++i)
        text += "<Song><SongID>" + std::to_string(i < 3 ? first + i : i) + "</SongID><OrderIndex>" +
                std::to_string(i) + "</OrderIndex></Song>";
    return text + "</Playlist><Stations><Station><IPAddress>10.0.0.2</IPAddress><IsController>true</IsController>"
                  "</Station></Stations></StateSync>";
}

}   // namespace

int main()
{
    wxInitializer init;
    // ID 210 becomes record 211, which loadSong titles "Song 211", so a changed ID also brings a
    // changed title.
    GetSynchoraLibraryAccess().findRecord = [](const wxString& id) {
        long n = 0;
        id.ToLong(&n);
        return int(n) + 1;
    };
    GetSynchoraLibraryAccess().loadSong = [](int record, SynchoraLibrarySong& song) {
        song.title = wxString::Format("Song %d", record);
        song.songId = wxString::Format("S-%d", record);
        song.syncModified = "2024-05-01T10:20:30";
        return true;
    };
    CSynchoraEngine engine;
    VectorSynchoraRows rows;
    RefreshSynchoraPlaylist(rows, wxString::FromUTF8(State(100)));
    int round = 0;
    Report("announcement to updated rows of a 30-song playlist", benchtiming::Measure(50, [&] {
               // The step of 10 is wider than the three IDs, so each run brings songs the run
               // before did not have: 210 to 212, then 220 to 222. With a fixed number, later runs
               // would announce nothing new. Building this text counts in the time.
               const std::string state = State(200 + 10 * (++round));
               CSynchoraBuffer buffer(uint32_t(state.size()), state.data());
               engine.OnServiceMessage(kSynchoraStateKind, &buffer);
               RefreshSynchoraPlaylist(rows, engine.GetLastStateText());
           }),
           5);

    std::string account = "<NewDataSet>";
    for (int i = 0; i < 1000; ++i)
        account += "<Song><SongID>" + std::to_string(i) + "</SongID><SongTitle>Song title " + std::to_string(i) +
                   "</SongTitle><Copyright>Public Domain</Copyright><Author>Author</Author><CCLINumber>" +
                   std::to_string(1000 + i) +
                   "</CCLINumber><Lyrics>Verse one line one\nVerse one line two\n\nChorus line one\nChorus line two"
                   "</Lyrics><Notes>n</Notes><ModifiedDate>2024-05-01T10:20:30</ModifiedDate>"
                   "<CreateDate>2024-01-01T00:00:00</CreateDate></Song>";
    account += "</NewDataSet>";
    const wxString accountText = wxString::FromUTF8(account);
    Report("account of 1,000 songs read into records", benchtiming::Measure(10, [&] {
               CSynchoraSong song;
               CSynchoraRecordReader reader("NewDataSet/Song", &song);
               int count = 0;
               if (reader.LoadXml(accountText))
                   while (reader.ReadNext())
                       ++count;
               // The count stays 0 when the text does not load, so a failed load is reported here
               // as well as a short read.
               if (count != 1000)
                   std::fprintf(stderr, "songs: %d\n", count);
           }),
           50);
    return benchverdict::ExitCode();
}

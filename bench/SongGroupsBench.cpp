// Deleting a song group that 500 songs of a 2,000-song library belong to: every song is
// loaded, loses the group and is saved again inside one transaction.
// Target: under 1.5 s.
#include "BenchVerdict.h"
#include "library/SongGroups.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "model/LyricItem.h"
#include "platform/MessageBox.h"

#include <wx/filename.h>
#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// Fills a new library in a temporary folder, then times a single call to RemoveGroupFromSongs,
// leaving the making and saving of the songs outside the clock. Saving and removal both work on
// the shared TheSongLibrary() state, so its path and schema are set first. Exit code 2 means the
// removal failed or ran over, 1 that the library could not be set up.
int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    MessageBoxTestMode::Enable(true);
    char folder[] = "/tmp/groupsbench.XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const wxString path = wxString(folder) + "/Songs4.db";
    if (!CreateSongLibraryFile(path))
        return 1;
    TheSongLibrary().SongLibraryPath = path;
    UpgradeSongLibrarySchema(false);
    if (!TheSongLibrary().SongLibraryReady)
        return 1;

    std::vector<std::unique_ptr<CLyricItem>> songs;
    std::vector<CLyricItem*> batch;
    for (int i = 0; i < 2000; ++i) {
        auto song = std::make_unique<CLyricItem>();
        song->SongTitle = wxString::Format("Song %05d", i);
        song->SetTitle(song->SongTitle);
        song->SongID = wxString::Format("U-%05d", i);
        // Songs 0, 4, 8 and so on up to 1996 get Easter, which makes the 500; the other 1,500 get
        // Advent.
        song->Groups = {i % 4 == 0 ? "Easter" : "Advent"};
        for (int n = 1; n <= 6; ++n) {
            CVerse10WithText stanza(n, SlideVerse);
            stanza.Text = wxString::Format("Line one of %d/%d\nLine two\nLine three\nLine four", i, n);
            song->Content.push_back(stanza);
            CVerse slide(SlideVerse);
            slide.Number = n;
            slide.Text = stanza.Text;
            song->Slides.Add(slide);
        }
        // songs owns the object and batch borrows it; moving the unique_ptr leaves the song in
        // place, so the pointer stays good.
        batch.push_back(song.get());
        songs.push_back(std::move(song));
    }
    SaveSongsToLibrary(batch, true);
    const int group = FindSongGroupId("Easter");
    // Queued ahead of the removal, so a question it asks is answered without a user.
    MessageBoxTestMode::QueueAnswer(IDOK);
    const auto start = std::chrono::steady_clock::now();
    const bool removed = RemoveGroupFromSongs(group);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("group of 500 songs removed: %s in %.3f s (target 1.5 s) %s\n", removed ? "yes" : "no", seconds,
                benchverdict::Verdict(removed && seconds <= 1.5));
    TheSongLibrary().Close();
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    return removed && seconds <= 1.5 ? 0 : 2;
}

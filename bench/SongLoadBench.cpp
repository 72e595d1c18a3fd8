// Loading one song into a lyric cue from a library of 10,000 generated songs (5 to 8
// stanzas of four lines each). Target: under 1 ms per load (Release build).
#include "bench/BenchSongLibrary.h"
#include "bench/BenchVerdict.h"
#include "library/OleDb.h"
#include "library/SongLoadSave.h"
#include "model/LyricItem.h"
#include "platform/Allocator.h"

#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Songs are made from a fixed word list and a seeded generator, saved into a scratch library in
// one transaction, and then records picked at random are loaded back one at a time under a timer.
// MakeSong fills a song in memory; main saves and loads through the session of the global song
// library, so the scratch library must be ready first. The median of the sorted times decides
// between exit codes 0 and 2.
const char* const kWords[] = {"grace", "mercy", "light", "heaven", "glory", "praise", "holy", "spirit",
                              "peace", "joy", "love", "faith", "hope", "river", "mountain", "king",
                              "cross", "morning", "song", "heart", "soul", "forever", "name", "crown"};

CLyricItem MakeSong(int n, std::mt19937& rng)
{
    std::uniform_int_distribution<size_t> word(0, std::size(kWords) - 1);
    CLyricItem song;
    song.SongTitle = wxString::Format("Song %d %s", n, kWords[word(rng)]);
    song.SetTitle(song.SongTitle);
    song.SongID = wxString::Format("U-%05d", n);
    song.Author = "Generated";
    const int stanzas = 5 + n % 4;
    for (int s = 0; s < stanzas; ++s) {
        // The second stanza is the chorus, numbered 1, and a verse takes its place as its number.
        // With n = 4 the five stanzas are verse 1, chorus 1, verse 3, verse 4 and verse 5.
        const uint8_t type = s == 1 ? SlideChorus : SlideVerse;
        CVerse10WithText stanza(type == SlideChorus ? 1 : s + 1, type);
        for (int line = 0; line < 4; ++line) {
            for (int w = 0; w < 6; ++w)
                stanza.Text += wxString(kWords[word(rng)]) + (w < 5 ? " " : "");
            stanza.Text += line < 3 ? "\n" : "";
        }
        CVerse slide(type);
        slide.Number = stanza.Number;
        slide.Text = stanza.Text;
        song.Slides.Add(slide);
        int position = 0;
        // Slides keep the order in which the stanzas are made, while Content takes a stanza at the
        // index left in position, so the two lists can differ in order.
        FindVerse10Position(song.Content, stanza, position);
        song.Content.insert(song.Content.begin() + position, stanza);
    }
    return song;
}

} // namespace

int main(int argc, char** argv)
{
    // The program keeps freed blocks in its heap from its first line on; without it each
    // load would give a document's memory back to the system and fault it in again.
    KeepPictureBlocksInHeap();
    wxInitializer init(argc, argv);
    CScratchSongLibrary scratch("songloadbench");
    if (!scratch.IsReady())
        return 1;
    CSongLibraryState& lib = TheSongLibrary();

    constexpr int kSongs = 10000;
    std::mt19937 rng(4);
    const auto fillStart = std::chrono::steady_clock::now();
    {
        // A failed save returns before Commit, so a partly filled library is not committed.
        CLocalTransaction all(lib.SongLibrarySession);
        for (int n = 1; n <= kSongs; ++n) {
            CLyricItem song = MakeSong(n, rng);
            if (!SaveSongToLibrary(song, true)) return 1;
        }
        all.Commit();
    }
    std::printf("library of %d songs saved in %.1f s\n", kSongs,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - fillStart).count());

    std::uniform_int_distribution<int> pick(1, kSongs);
    std::vector<double> ms;
    for (int i = 0; i < 200; ++i) {
        const int record = pick(rng);
        CLyricItem song;
        // The empty song is built before the clock starts, so its construction is not counted.
        const auto start = std::chrono::steady_clock::now();
        if (!LoadFromSongLibrary(song, lib.SongLibrarySession, record, false, false)) return 1;
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    // With 200 sorted times the median is index 100 and the 95th percentile is index 200 * 95 /
    // 100 = 190.
    std::printf("load one song into a lyric cue: best %.3f ms, median %.3f ms, 95th %.3f ms (target < 1 ms) %s\n",
                ms.front(), ms[ms.size() / 2], ms[ms.size() * 95 / 100], benchverdict::Below(ms[ms.size() / 2], 1.0));
    return ms[ms.size() / 2] < 1.0 ? 0 : 2;
}

// Song library searches on a library of 10,000 generated songs.
// Targets: title search and rare-word lyric search under 5 ms each; a common-word lyric
// search that matches most songs under 20 ms, result records included.
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "library/SongSearch.h"
#include "library/SongTable.h"

#include <wx/filename.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

const char* const kWords[] = {"grace", "mercy", "light", "heaven", "glory", "praise", "holy", "spirit", "peace",
                              "joy", "love", "faith", "hope", "river", "mountain", "shepherd", "king", "kingdom",
                              "cross", "savior", "morning", "evening", "song", "heart", "soul", "forever", "name",
                              "power", "wonder", "amazing", "sweet", "sound", "blessed", "earth", "sky", "fire",
                              "word", "truth", "life", "way", "door", "bread", "water", "wine", "crown", "throne",
                              "alabanza", "corazón", "canción", "señor"};

struct Timing {
    double best, median;
    size_t rows;
};

template <typename F> Timing Measure(F&& run)
{
    std::vector<double> ms;
    size_t rows = 0;
    for (int i = 0; i < 15; ++i) {
        const auto start = std::chrono::steady_clock::now();
        rows = run();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2], rows};
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    char folder[] = "/tmp/songbench.XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const wxString path = wxString(folder) + "/Songs4.db";
    if (!CreateSongLibraryFile(path)) return 1;
    CSongLibraryState& lib = TheSongLibrary();
    lib.SongLibraryPath = path;
    UpgradeSongLibrarySchema(false);
    if (!lib.SongLibraryReady) return 1;

    const int songCount = 10000;
    std::mt19937 rng(42);
    auto word = [&] { return wxString::FromUTF8(kWords[rng() % (sizeof kWords / sizeof *kWords)]); };
    const auto fillStart = std::chrono::steady_clock::now();
    {
        CLocalTransaction t(lib.SongLibrarySession);
        for (int i = 0; i < songCount; ++i) {
            const wxString title = word() + " " + word() + wxString::Format(" %d", i);
            const wxString id = wxString::Format("U-%05d", i);
            const int record = InsertSongRecord(id, title, "Author " + word(), "Public Domain", "", "", "", 0, 0, 0, "");
            const int stanzas = 5 + int(rng() % 4);
            wxString cue = "<Cantivo_Document><Lyric Title=\"" + title + "\">";
            for (int n = 1; n <= stanzas; ++n) {
                wxString text;
                for (int line = 0; line < 4; ++line) {
                    wxString l = "the " + word() + " of " + word() + " " + word() + " " + word() + " " + word();
                    // Most songs praise the lord; a rare word sits in 3 songs.
                    if (line == 0 && n == 1 && i % 10 != 0) l += " lord";
                    if (line == 2 && n == 3 && i % 3333 == 7) l += " zephyrine";
                    text += l + (line < 3 ? "\n" : "");
                }
                InsertVerseRow(nullptr, record, n == 2 ? 1 : 0, n, text, false);
                InsertPlayOrderRow(record, n == 2 ? 1 : 0, n, n - 1);
                cue += "<Stanza>" + text + "</Stanza>";
            }
            CCueUpdateQuery::Update(lib.SongLibrarySession, record, cue + "</Lyric></Cantivo_Document>");
        }
        t.Commit();
    }
    const double fillSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - fillStart).count();
    std::printf("library of %d songs built in %.1f s (%.1f MB)\n", songCount, fillSeconds,
                wxFileName::GetSize(path).ToDouble() / 1e6);

    CDbSession& s = lib.SongLibrarySession;
    const unsigned all = SONG_SEARCH_TITLE | SONG_SEARCH_LYRICS | SONG_SEARCH_AUTHOR | SONG_SEARCH_COPYRIGHT |
                         SONG_SEARCH_SONGID | SONG_SEARCH_CCLI | SONG_SEARCH_HYMNAL | SONG_SEARCH_NOTES;
    struct Case {
        const char* name;
        const char* text;
        unsigned fields;
        double targetMs;
    } cases[] = {
        {"title search \"mercy 12\"", "mercy 12", SONG_SEARCH_TITLE, 5},
        {"rare-word lyric search \"zephyrine\"", "zephyrine", SONG_SEARCH_LYRICS, 5},
        {"common-word lyric search \"lord\"", "lord", SONG_SEARCH_LYRICS, 20},
        {"all fields \"canción\"", "canción", all, 0},
    };
    bool ok = true;
    for (const Case& c : cases) {
        const Timing t = Measure([&] { return SearchSongLibrary(s, wxString::FromUTF8(c.text), c.fields, -1, true).size(); });
        const bool pass = c.targetMs == 0 || t.median < c.targetMs;
        ok &= pass;
        std::printf("%-42s %6zu songs  median %7.2f ms  best %7.2f ms  %s\n", c.name, t.rows, t.median, t.best,
                    c.targetMs == 0 ? "" : pass ? "(target met)" : "(TARGET MISSED)");
    }
    lib.Close();
    if (getenv("SONG_BENCH_KEEP")) {
        std::printf("library kept at %s\n", (const char*)path.utf8_str());
    } else {
        wxRemoveFile(path);
        wxRmdir(folder);
    }
    return ok ? 0 : 2;
}

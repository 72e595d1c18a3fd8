// Song import from one large ChordPro file: 10,000 songs read and stored through the
// import run into a fresh library; and the song texts that used to stall the storing of
// one song (a verse that is one line of 1 MB or 4 MB), each of which must be stored
// within a second.
#include "BenchSongLibrary.h"
#include "BenchTiming.h"
#include "BenchVerdict.h"

#include "impex/ImportExportEngine.h"
#include "impex/ImportRun.h"
#include "platform/Allocator.h"
#include "platform/MessageBox.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kSongs = 10000;

std::string ChordProFile()
{
    std::string text;
    for (int i = 0; i < kSongs; ++i) {
        text += "{title:Song " + std::to_string(i) + "}\n{artist:Author One}\n{copyright:2001 Maker}\n"
                "{ccli:" + std::to_string(100000 + i) + "}\n{key:G}\n\n"
                "Verse [G]one of the [C]song\nsecond [D]line of it\nthird line [G]here\n\n"
                "{soc}\nChorus [G]line\nand [C]more of the [D]chorus\n{eoc}\n\n"
                "Verse two here\nand again\n\n(Chorus)\n\n";
    }
    return text;
}

bool WriteFile(const wxString& path, const std::string& bytes)
{
    wxFFile f(path, "wb");
    return f.IsOpened() && f.Write(bytes.data(), bytes.size()) == bytes.size() && f.Close();
}

// Imports the files of the kind into a fresh library; the number of songs stored.
size_t Import(int kind, const wxArrayString& files)
{
    CScratchSongLibrary library("chordpro-import-lib");
    CImportExportEngine engine;
    engine.Kind = kind;
    engine.IsImport = true;
    engine.ImportAll = true;
    engine.SourceFiles = files;
    CImportRun run(engine);
    if (run.Prepare()) run.Run();
    return engine.ImportedLines.size();
}

} // namespace

int main(int argc, char** argv)
{
    KeepPictureBlocksInHeap();
    wxInitializer init(argc, argv);
    // The word that a song's lyrics were shortened answers at once here.
    MessageBoxTestMode::Enable(true);

    std::string folder = "/tmp/chordpro-import.XXXXXX";
    if (!mkdtemp(folder.data())) return 1;
    const wxString big = wxString(folder) + "/songs.cho";
    if (!WriteFile(big, ChordProFile())) return 1;

    size_t stored = 0;
    const auto large = benchtiming::Measure(1, [&] { stored = Import(IMPEX_CHORDPRO, wxArrayString(1, &big)); });
    if (stored != size_t(kSongs)) std::printf("the import stored %zu songs of %d\n", stored, kSongs);
    std::printf("10,000 songs from one ChordPro file, parsed and stored: %.0f ms (target <= 10000 ms) %s\n",
                large.median, benchverdict::Verdict(large.median <= 10000 && stored == size_t(kSongs)));

    // One song whose verse is a single line of 1 MB, and of 4 MB.
    for (const size_t megabytes : {1u, 4u}) {
        const wxString file = wxString::Format("%s/long-line-%zuMB.txt", folder, megabytes);
        if (!WriteFile(file, "Title: Big\r\nVerse 1:\r\n" + std::string(megabytes << 20, 'a') + "\r\n")) return 1;
        const auto one = benchtiming::Measure(1, [&] { stored = Import(IMPEX_SONG_TEXT_FILE, wxArrayString(1, &file)); });
        std::printf("a song whose verse is one %zu MB line, stored: %.0f ms (target < 1000 ms) %s\n", megabytes,
                    one.median, benchverdict::Verdict(one.median < 1000 && stored == 1));
    }

    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    return benchverdict::ExitCode();
}

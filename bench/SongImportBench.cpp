// Song import: 1,000 ChordPro files (one song each) into a fresh library, 1,000 songs
// from a version-4 library, and the classification of a 10,000-line song text.
#include "BenchVerdict.h"
#include "BenchSongLibrary.h"
#include "BenchTiming.h"

#include "impex/ImportExportEngine.h"
#include "impex/ImportRun.h"
#include "impex/SongSearchFiles.h"
#include "impex/SongTextFile.h"
#include "library/OleDb.h"
#include "library/SongLibrarySchema.h"
#include "library/SongLoadSave.h"
#include "model/LyricItem.h"
#include "platform/Allocator.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <cstdio>
#include <string>

namespace {

// Writes the import sources once into a temporary folder, then measures the two imports and the
// two line classifiers against them. The imports share one lambda that takes a callback to set the
// engine's kind and input, so both go through the same Prepare and Run steps. Medians are judged,
// and one missed target is enough to turn the exit code to 2.
constexpr int kSongs = 1000;

// Gives a verse, a chorus between {soc} and {eoc}, and a second verse, with blank lines between
// them and chords inside the words' lines. Just the title carries i, so the songs have the same
// body.
std::string ChordProSong(int i)
{
    return "{title:Song " + std::to_string(i) + "}\n{copyright1:2001 Maker}\n\n"
           "Verse [G]one of the [C]song\nsecond [D]line\n\n{soc}\nChorus [G]line\nand [C]more\n{eoc}\n\n"
           "Verse two here\nand again\n";
}

// A version-4 library of songs with a verse, a chorus, their play order and a cue each.
bool MakeSourceLibrary(const wxString& path)
{
    if (!CreateSongLibraryFile(path)) return false;
    CDbSession s;
    if (!OpenJetDatabase(s, path, false)) return false;
    // One transaction spans the loop, so the five inserts a song needs, 5,000 in total, are not
    // committed one by one.
    CLocalTransaction t(s);
    for (int i = 1; i <= kSongs; ++i) {
        const wxString title = wxString::Format("Library song %d", i);
        ExecuteSql(s, "INSERT INTO Songs(SongID,Title,Author,CCLI,CP) VALUES(?,?,'Author','',0)",
                   {wxString::Format("L-%d", i), title});
        // Read straight after the insert into Songs: the inserts into Verses below produce row ids
        // of their own, and the song's would be lost.
        const int record = int(LastInsertRowId(s));
        ExecuteSql(s, "INSERT INTO Verses(Record,Type,Number,Text) VALUES(?,0,1,'Verse line one\r\nline two')", {record});
        ExecuteSql(s, "INSERT INTO Verses(Record,Type,Number,Text) VALUES(?,1,1,'Chorus line')", {record});
        // PlayOrder names a stanza by the Type and Number it has in Verses: 0,1 is the verse, sung
        // first, and 1,1 the chorus, sung second.
        ExecuteSql(s, "INSERT INTO PlayOrder(Record,Type,Number,POrder) VALUES(?,0,1,1)", {record});
        ExecuteSql(s, "INSERT INTO PlayOrder(Record,Type,Number,POrder) VALUES(?,1,1,2)", {record});
        CLyricItem cue;
        cue.SongTitle = title;
        WriteCueToSongRecord(cue, s, record, 40);
    }
    t.Commit();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The heap as the program sets it up.
    KeepPictureBlocksInHeap();
    wxInitializer init(argc, argv);
    int failed = 0;

    std::string folder = "/tmp/songimport.XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs the string's own buffer; folder
    // holds the real path afterwards.
    if (!mkdtemp(folder.data())) return 1;
    wxArrayString files;
    for (int i = 0; i < kSongs; ++i) {
        const wxString file = wxString::Format("%s/song%04d.cho", folder, i);
        // The file object goes out of scope at the end of each pass, which closes the file before
        // an import reads it.
        wxFFile f(file, "wb");
        const std::string text = ChordProSong(i);
        f.Write(text.data(), text.size());
        files.Add(file);
    }
    const wxString source = wxString(folder) + "/source.db";
    if (!MakeSourceLibrary(source)) return 1;

    // Each run imports into a fresh library.
    auto measureImport = [](const std::function<void(CImportExportEngine&)>& source) {
        // The scratch library and the engine are made inside the measured lambda, so their setup
        // is part of the reported time.
        return benchtiming::Measure(3, [&] {
            CScratchSongLibrary library("songimport-lib");
            CImportExportEngine engine;
            // The callback fills in the engine before the run is built on it and prepared.
            source(engine);
            CImportRun run(engine);
            if (run.Prepare()) run.Run();
            if (engine.ImportedLines.size() != size_t(kSongs)) std::printf("the import lost songs\n");
        });
    };
    const auto chordPro = measureImport([&](CImportExportEngine& engine) {
        engine.Kind = IMPEX_CHORDPRO;
        engine.SourceFiles = files;
    });
    std::printf("1,000 ChordPro files imported: median %.0f ms, worst %.0f ms (target <= 2000 ms) %s\n",
                chordPro.median, chordPro.worst, benchverdict::AtMost(chordPro.median, 2000));
    failed |= chordPro.median > 2000;
    const auto fromLibrary = measureImport([&](CImportExportEngine& engine) {
        engine.Kind = IMPEX_LIBRARY_V4;
        engine.Path = source;
    });
    std::printf("1,000 songs from a version-4 library: median %.0f ms, worst %.0f ms (target <= 3000 ms) %s\n",
                fromLibrary.median, fromLibrary.worst, benchverdict::AtMost(fromLibrary.median, 3000));
    failed |= fromLibrary.median > 3000;

    std::vector<wxString> lines;
    for (int i = 0; i < 10000; ++i) {
        switch (i % 5) {
        case 0: lines.push_back(wxString::Format("Verse %d:\r\n", i)); break;
        case 1: lines.push_back("Amazing grace, how sweet the sound\r\n"); break;
        case 2: lines.push_back("Title: A song title\r\n"); break;
        case 3: lines.push_back("Chorus 2\r\n"); break;
        default: lines.push_back("\r\n"); break;
        }
    }
    const auto own = benchtiming::Measure(5, [&] {
        for (const wxString& l : lines) {
            // Classifying a copy keeps lines unchanged for the later passes and for the second
            // classifier; the copying counts towards the time.
            wxString line = l;
            ClassifyOwnTextLine(line);
        }
    });
    const auto plain = benchtiming::Measure(5, [&] {
        // Each result is handed to the next call as its context, so the lines must go in order.
        // Starting from 0 in each pass gives the passes equal work.
        int previous = 0;
        for (const wxString& l : lines) {
            wxString line = l;
            previous = ClassifyPlainTextLine(line, previous);
        }
    });
    std::printf("classify 10,000 lines: own format median %.1f ms, song-search text median %.1f ms "
                "(target <= 20 ms) %s\n",
                own.median, plain.median, benchverdict::Verdict(own.median <= 20 && plain.median <= 20));
    failed |= own.median > 20 || plain.median > 20;

    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    return failed ? 2 : 0;
}

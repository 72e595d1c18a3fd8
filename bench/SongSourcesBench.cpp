// Song import sources and export: 1,000 songs from a generated SongPro database (the
// private copy of its tables included), 10,000 dBase records with memos read, and 1,000
// songs exported to a song text file and into a new song library.
#include "BenchVerdict.h"
#include "BenchSongLibrary.h"
#include "BenchTiming.h"

#include "impex/DbfSongTable.h"
#include "impex/ImportExportEngine.h"
#include "impex/ImportRun.h"
#include "impex/SongExport.h"
#include "library/OleDb.h"
#include "library/SongTable.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Makes its own test data, then times two ways of reading songs in and two ways of writing them
// out. MakeSongPro has a Python script build a database file, while MakeDbf lays out a dBase table
// and its memo data byte by byte in memory. The measured bodies use the import engine, the table
// reader and the export methods, and compare the number of songs handled with the number made.
// Medians over their targets are gathered in one flag, which decides the exit code at the end.
constexpr int kSongs = 1000;

// The database comes from a generated script that uses the make_mdb module of the shared tools, so
// python3 must be on the path. Paths are put between single quotes in both the script and the
// shell command and must not contain one. The result is true when the script exits with 0.
bool MakeSongPro(const std::string& folder, const std::string& path)
{
    const std::string tools = std::string(CANTIVO_SOURCE_DIR) + "/../shared/tools";
    const std::string script = folder + "/make.py";
    // The temporary file object is destroyed at the end of this statement, which closes the script
    // before python3 reads it. In the Python code range(1, 1001) gives 1,000 rows, and the 14
    // values of a row must stay in the order of the 14 columns.
    wxFFile(script, "w").Write(wxString::FromUTF8(
        "import sys\nsys.path.insert(0, '" + tools + "')\nfrom make_mdb import *\n"
        "cols = [Column('Ref', T_LONG)] + [Column('Verse%d' % i, T_MEMO) for i in range(1, 9)] + "
        "[Column('Chorus', T_MEMO), Column('Bridge', T_MEMO), Column('Title', T_TEXT, 160), "
        "Column('Author', T_TEXT, 100), Column('Copyright', T_TEXT, 510)]\n"
        "rows = [[i, 'Verse one of %d\\r\\nsecond line' % i, 'Verse two\\r\\nmore', None, None, None, None, None, None, "
        "'Chorus line\\r\\nagain', 'Bridge line', 'SongPro song %d' % i, 'Author', '2001 Maker'] "
        "for i in range(1, " + std::to_string(kSongs + 1) + ")]\n"
        "write_mdb('" + path + "', [Table('Chorus', cols, rows)])\n"));
    return std::system(("python3 '" + script + "'").c_str()) == 0;
}

// Stores v with its lowest byte first, whatever the byte order of the machine: 10,000 is 0x2710
// and becomes 10 27 00 00. The string must already hold four bytes from at on.
void Le32(std::string& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// A hymn table of n records with a memo each, in memory.
void MakeDbf(int n, std::string& table, std::string& memo)
{
    const int fields = 5;
    // With five fields the header is 296 + 160 = 456 bytes, stored below as the two bytes C8 01.
    const int header = 296 + 32 * fields;
    // One leading byte plus the field widths in the order of the names array: 114 bytes. The
    // length is stored below in a single byte, so wider fields would need a second one.
    const int record = 1 + 60 + 40 + 4 + 8 + 1;
    table.assign(size_t(header), '\0');
    Le32(table, 4, uint32_t(n));
    table[8] = char(header & 0xFF);
    table[9] = char(header >> 8);
    table[10] = char(record);
    table[28] = 2;
    const char* names[fields] = {"TITLE", "AUTHOR", "POETICTEXT", "RECORD", "TEXTAVAIL"};
    const int lengths[fields] = {60, 40, 4, 8, 1};
    // Field positions start at 1 because the first byte of a record comes before the fields. They
    // come out as 1, 61, 101, 105 and 113, and the fixed offsets used to fill the rows below must
    // match them.
    int position = 1;
    for (int f = 0; f < fields; ++f) {
        table.replace(size_t(32 + 32 * f), std::strlen(names[f]), names[f]);
        Le32(table, size_t(32 + 32 * f + 12), uint32_t(position));
        table[size_t(32 + 32 * f + 16)] = char(lengths[f]);
        position += lengths[f];
    }
    memo.assign(512, '\0');
    // The block size of the memo data; the divisions and the rounding below use the same 64. The
    // 512 bytes in front take up blocks 0 to 7, so the first memo is block 8.
    memo[7] = 64;
    const std::string words = "O worship the King, all glorious above\r\nO gratefully sing his power and his love";
    for (int i = 0; i < n; ++i) {
        // Filling with spaces pads the text fields and leaves the first byte blank, which in dBase
        // marks a record that is not deleted.
        std::string row(size_t(record), ' ');
        const std::string title = "Hymn " + std::to_string(i);
        row.replace(1, title.size(), title);
        std::string block(4, '\0');
        // The memo field holds a block number, not a byte offset. It is taken before the entry is
        // appended, so it points to where that entry will start.
        Le32(block, 0, uint32_t(memo.size() / 64));
        row.replace(101, 4, block);
        const std::string number = std::to_string(i);
        // Numbers are aligned to the right of their eight characters: 42 goes to offset 105 + 8 -
        // 2 = 111.
        row.replace(105 + 8 - number.size(), number.size(), number);
        row[113] = 'T';
        table += row;
        std::string entry(8, '\0');
        // Only the last byte of the entry's eight-byte head carries the text length, here 80, so
        // the text may not grow past 255 bytes.
        entry[7] = char(words.size());
        entry += words;
        // Entries are rounded up to whole blocks: 8 + 80 = 88 bytes become 128, or two blocks,
        // which puts the memos at blocks 8, 10, 12 and so on.
        entry.resize((entry.size() + 63) / 64 * 64, '\0');
        memo += entry;
    }
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    int failed = 0;
    std::string folder = "/tmp/songsources.XXXXXX";
    // mkdtemp writes the final name over the X characters in place, so it is given the string's
    // own buffer.
    if (!mkdtemp(folder.data())) return 1;

    const std::string songPro = folder + "/songs.sdb";
    if (!MakeSongPro(folder, songPro)) {
        std::printf("the SongPro database could not be made\n");
        return 1;
    }
    const auto songProImport = benchtiming::Measure(3, [&] {
        // The scratch library belongs to the measured body, so its setup and removal are part of
        // the time.
        CScratchSongLibrary library("songsources-lib");
        CImportExportEngine engine;
        engine.Kind = IMPEX_SONGPRO;
        engine.IsImport = true;
        engine.ImportAll = true;
        engine.Path = wxString::FromUTF8(songPro);
        CImportRun run(engine);
        if (run.Prepare()) run.Run();
        if (engine.ImportedLines.size() != size_t(kSongs)) std::printf("the SongPro import lost songs\n");
    });
    std::printf("1,000 SongPro songs imported, copy included: median %.0f ms, worst %.0f ms (target <= 3000 ms) %s\n",
                songProImport.median, songProImport.worst, benchverdict::AtMost(songProImport.median, 3000));
    failed |= songProImport.median > 3000;

    std::string table, memo;
    MakeDbf(10000, table, memo);
    CDbfSongTable hymns;
    // The table is handed over once, outside the measurement; the rounds below time the reading of
    // records alone.
    hymns.SetData(table, memo, false);
    int read = 0;
    const auto dbf = benchtiming::Measure(5, [&] {
        // Reset at the start of a round, so the check afterwards sees the count of the last round
        // and not a sum.
        read = 0;
        for (int i = 0; i < 10000; ++i) {
            CDbfSongRecord record;
            read += hymns.ReadRecord(record, i) ? 1 : 0;
        }
    });
    if (read != 10000) std::printf("the dBase reader lost records (%d)\n", read);
    std::printf("10,000 dBase records with memos read: median %.1f ms, worst %.1f ms (target <= 200 ms) %s\n",
                dbf.median, dbf.worst, benchverdict::AtMost(dbf.median, 200));
    failed |= dbf.median > 200;

    {
        CScratchSongLibrary library("songsources-export");
        {
            // The songs are committed at the end of this block, before the exports read them.
            CLocalTransaction t(TheSongLibrary().SongLibrarySession);
            for (int i = 1; i <= kSongs; ++i) {
                const int record = InsertSongRecord(wxString::Format("X-%04d", i), wxString::Format("Export song %d", i),
                                                    "Author", "Copyright", "", "", "", 0, 0, 0, wxString());
                // Each song gets one verse and one chorus; the play order rows name them again by
                // the same pairs, (0, 1) and (1, 1).
                InsertVerseRow(nullptr, record, 0, 1, "Verse line one\r\nline two", true);
                InsertVerseRow(nullptr, record, 1, 1, "Chorus line", true);
                InsertPlayOrderRow(record, 0, 1, 1);
                InsertPlayOrderRow(record, 1, 1, 2);
            }
            t.Commit();
        }
        const auto text = benchtiming::Measure(3, [&] {
            CImportExportEngine engine;
            engine.IsImport = false;
            engine.Scope = 1;
            engine.ExportSongsToTextFile(wxString::FromUTF8(folder + "/songs.txt"));
            if (engine.ImportedLines.size() != size_t(kSongs)) std::printf("the text export lost songs\n");
        });
        std::printf("1,000 songs exported to a text file: median %.0f ms, worst %.0f ms (target <= 1000 ms) %s\n",
                    text.median, text.worst, benchverdict::AtMost(text.median, 1000));
        failed |= text.median > 1000;
        int round = 0;
        const auto database = benchtiming::Measure(3, [&] {
            // A new file name per round, export0.db, export1.db and so on, gives the export a
            // library without songs from the round before. Creating that file is part of the time.
            const wxString target = wxString::FromUTF8(folder) + wxString::Format("/export%d.db", round++);
            CreateSongLibraryFile(target);
            CImportExportEngine engine;
            engine.IsImport = false;
            engine.Kind = IMPEX_LIBRARY_V4;
            engine.Scope = 1;
            engine.ExportSongsToDatabase(target);
            if (engine.ImportedLines.size() != size_t(kSongs)) std::printf("the library export lost songs\n");
        });
        std::printf("1,000 songs exported to a new library: median %.0f ms, worst %.0f ms (target <= 3000 ms) %s\n",
                    database.median, database.worst, benchverdict::AtMost(database.median, 3000));
        failed |= database.median > 3000;
    }

    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    // Exit code 2 stands for a median over its target, 1 for test data that could not be made.
    return failed ? 2 : 0;
}

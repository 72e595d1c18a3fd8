// The song library's upkeep on a library of 10,000 generated songs.
// Targets: a backup under 1 s; compaction with the repairs under 3 s; the connection
// search over 5,000 files under 200 ms; InsertStanza of a chorus sung three times in a
// 12-stanza song under 10 ms; 10,000 lyric text fields tokenized under 100 ms.
#include "BenchVerdict.h"
#include "editor/TextControl.h"
#include "library/LyricStanzaEditing.h"
#include "library/LyricTextTokens.h"
#include "library/SongLibrary.h"
#include "library/SongLibraryBackup.h"
#include "library/SongLibraryConnection.h"
#include "library/SongLibraryMaintenance.h"
#include "library/SongLibrarySchema.h"
#include "library/SongLoadSave.h"
#include "model/LyricItem.h"
#include "platform/MessageBox.h"

#include <wx/filename.h>
#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Saves 10,000 songs to a library file and then times five jobs in turn: backup, compaction, file
// search, stanza insertion and tokenizing. Backup and compaction work on that saved file, while
// the last three make their own input just before their clock starts. Each job is timed once, with
// Ms giving the milliseconds since its start, and prints its own verdict. The exit code comes from
// benchverdict, not from a flag kept here.
double Ms(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

wxString Stanza(int song, int n)
{
    wxString text;
    for (int line = 0; line < 4; ++line)
        text += wxString::Format("line %d of stanza %d of song %d, sung with joy%s", line, n, song, line < 3 ? "\n" : "");
    return text;
}

// FindVerse10Position picks the place in Content, so the order of the stanzas follows its rule and
// not simply the order of the calls. Without a place from it, position stays 0 and the stanza goes
// to the front.
void AddStanza(CLyricItem& song, uint8_t type, int number, const wxString& text)
{
    CVerse10WithText stanza(number, type);
    stanza.Text = text;
    int position = 0;
    FindVerse10Position(song.Content, stanza, position);
    song.Content.insert(song.Content.begin() + position, stanza);
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    MessageBoxTestMode::Enable(true);
    char folder[] = "/tmp/upkeepbench.XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const wxString dir = folder;
    const wxString path = dir + "/Songs4.db";
    if (!CreateSongLibraryFile(path)) return 1;
    TheSongLibrary().SongLibraryPath = path;
    UpgradeSongLibrarySchema(false);
    if (!TheSongLibrary().SongLibraryReady) return 1;

    std::vector<std::unique_ptr<CLyricItem>> songs;
    std::vector<CLyricItem*> batch;
    for (int i = 0; i < 10000; ++i) {
        auto song = std::make_unique<CLyricItem>();
        song->SongTitle = wxString::Format("Song %05d", i);
        song->SetTitle(song->SongTitle);
        song->SongID = wxString::Format("U-%05d", i);
        for (int n = 1; n <= 6; ++n) {
            // The second stanza is a chorus that keeps the number 2, between verses 1 and 3 to 6.
            // The slide below repeats type, number and text, so slides and stanzas agree.
            AddStanza(*song, n == 2 ? SlideChorus : SlideVerse, n, Stanza(i, n));
            CVerse slide(n == 2 ? SlideChorus : SlideVerse);
            slide.Number = n;
            slide.Text = Stanza(i, n);
            song->Slides.Add(slide);
        }
        batch.push_back(song.get());
        songs.push_back(std::move(song));
    }
    SaveSongsToLibrary(batch, true);
    // Frees the songs before the timed work. The pointers in batch dangle from here on, so batch
    // must not be used again.
    songs.clear();

    auto start = std::chrono::steady_clock::now();
    const SongBackupOutcome backup = MakeSongLibraryBackup(path, dir + "/Backup", 3, false);
    const double backupMs = Ms(start);
    const bool made = backup.result == SongBackupResult::Made;
    std::printf("backup of 10,000 songs: %.0f ms (target 1000)%s %s\n", backupMs, made ? "" : " FAILED",
                benchverdict::Verdict(made && backupMs <= 1000));

    start = std::chrono::steady_clock::now();
    // Runs after the backup has been made, so the backup's time is that of the file as first
    // saved.
    const bool compacted = CompactAndRepairSongLibrary(path, true, false);
    const double compactMs = Ms(start);
    std::printf("compact and repair: %.0f ms (target 3000)%s %s\n", compactMs, compacted ? "" : " FAILED",
                benchverdict::Verdict(compacted && compactMs <= 3000));

    // 5,000 files in 50 folders, one library among them.
    const wxString tree = dir + "/Search";
    for (int f = 0; f < 50; ++f) {
        const wxString sub = wxString::Format("%s/folder%02d", tree, f);
        wxFileName::Mkdir(sub, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        for (int n = 0; n < 100; ++n) {
            // The files are empty. Numbers 0, 10, 20 up to 90 become txt and the rest jpg, which
            // gives 10 and 90 in each folder.
            FILE* file = std::fopen(wxString::Format("%s/file%03d.%s", sub, n, n % 10 == 0 ? "txt" : "jpg").utf8_str(), "wb");
            if (file) std::fclose(file);
        }
    }
    // This library comes on top of the 5,000 files. The benchmark's own Songs4.db lies in dir,
    // above the searched tree.
    CreateSongLibraryFile(tree + "/folder07/Songs4.db");
    start = std::chrono::steady_clock::now();
    const auto found = SearchSongLibraries({tree});
    const double searchMs = Ms(start);
    std::printf("connection search over 5,000 files: %.1f ms (target 200), %zu found %s\n", searchMs, found.size(),
                benchverdict::AtMost(searchMs, 200));

    // Text controls get a fixed output size of 1920 by 1080, as main opens no window to take one
    // from.
    CTextControl::SetMainOutputSizeProvider([] { return std::pair<int, int>{1920, 1080}; });
    CLyricItem song;
    for (int n = 1; n <= 11; ++n) AddStanza(song, SlideVerse, n, Stanza(0, n));
    AddStanza(song, SlideChorus, 1, Stanza(0, 99));
    // Index of the chorus in Content, behind the eleven verses at 0 to 10. This relies on
    // AddStanza placing a chorus after the verses.
    const int chorus = 11;
    for (int n = 0; n < 11; ++n) InsertStanza(song, n, n, true, false);
    // With the verses inserted once, these two untimed calls insert the chorus twice, so the timed
    // call below is its third.
    InsertStanza(song, chorus, chorus, true, false);
    InsertStanza(song, chorus, chorus, true, false);
    start = std::chrono::steady_clock::now();
    InsertStanza(song, chorus, chorus, true, false);
    const double insertMs = Ms(start);
    std::printf("InsertStanza of a chorus sung three times: %.2f ms (target 10) %s\n", insertMs,
                benchverdict::AtMost(insertMs, 10));

    // The importer hands the field over line by line.
    std::vector<std::vector<wxString>> fields;
    // Nine lines a field, 90,000 in all, built before the clock starts so that making the strings
    // is not measured.
    for (int i = 0; i < 10000; ++i)
        fields.push_back({wxString::Format("Song %d", i), "(V1)", "first line", "second line", "(C)", "chorus line",
                          "(V2)", "third line", "c. 2001 Someone"});
    start = std::chrono::steady_clock::now();
    size_t tokens = 0;
    for (const auto& lines : fields) {
        // A new list for each field keeps its tokens apart from the previous song's.
        // MergeTitleLines follows once the field's last line is in.
        CLyricTextTokens list;
        for (const wxString& line : lines) list.AddLine(line);
        list.MergeTitleLines();
        tokens += size_t(list.GetCount());
    }
    const double tokenMs = Ms(start);
    std::printf("10,000 token fields: %.1f ms (target 100), %zu tokens %s\n", tokenMs, tokens,
                benchverdict::AtMost(tokenMs, 100));

    // The library is closed before the folder that holds its file is deleted.
    TheSongLibrary().Close();
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
    return benchverdict::ExitCode();
}

// The user data folder: what a candidate holds, which folders are candidates, the
// row texts and the sort, and how a chosen folder moves the options' folders.
#include "app/AppOptions.h"
#include "app/UserDataFolder.h"
#include "decks/BibleDatabaseWriter.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {
namespace fs = std::filesystem;

// Parent folders are made first because an output stream creates a file but no directories. The
// one byte written is mere filler, and an existing file at the path is overwritten.
void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

wxString W(const fs::path& path) { return wxString::FromUTF8(path.string()); }

// A folder holding one of everything a complete folder needs, plus backups, bookbacks
// and settings.
fs::path MakeCompleteFolder(const std::string& hint)
{
    const fs::path root = fs::path(testsupport::MakeTempDir(hint)) / "My Canta";
    // The four entries below give one library and two backups: "one.db" counts although it lies in
    // a subfolder, "two.DB" although its extension is in capitals, and "notes.txt" is passed over.
    Touch(root / "V4/Song Library/Songs4.db");
    Touch(root / "V4/Song Library/Backup/2024/one.db");
    Touch(root / "V4/Song Library/Backup/two.DB");
    Touch(root / "V4/Song Library/Backup/notes.txt");
    // Two templates again, one of them nested and with a capital extension, so the count of 2
    // needs both the descent into "Lyrics" and a comparison that ignores case.
    Touch(root / "V4/Plugins/Cue Templates/Default.cvt");
    Touch(root / "V4/Plugins/Cue Templates/Lyrics/Big.CVT");
    Touch(root / "V4/Plugins/Dictionaries/en_US.dic");
    Touch(root / "V4/Plugins/Dictionaries/en_US.aff");
    Touch(root / "V4/Plugins/Dictionaries/orphan.dic");   // no affix file: no dictionary
    Touch(root / "V4/User Settings/Cantivo.dat");
    // Bookbacks are counted as folders: "Hymns" and "Choruses" make 2, and the loose "readme.txt"
    // beside them adds nothing.
    fs::create_directories(root / "Cantable Library/Bookbacks/Hymns");
    fs::create_directories(root / "Cantable Library/Bookbacks/Choruses");
    Touch(root / "Cantable Library/Bookbacks/readme.txt");
    fs::create_directories(root / "V4/Bible Library/English");
    // The Bible is produced by the real writer instead of Touch, so the library holds a genuine
    // database with one book and one verse.
    CBibleDatabaseWriter bible(W(root / "V4/Bible Library/English/Small.msb"), "Small Bible", "SB");
    bible.AddBook(43, "John", 43);
    bible.AddVerse(43, 3, 16, "For God so loved the world");
    // An ASSERT macro cannot be used in a function that returns a value, so a failed commit is
    // recorded here and the folder is still returned.
    EXPECT_TRUE(bible.Commit());
    Touch(root / "V4/Bible Library/notes.txt");
    return root;
}
} // namespace

TEST(UserDataFolder, ScanCountsEachPart)
{
    const fs::path root = MakeCompleteFolder("complete");
    CMyCantaContents c;
    c.Scan(W(root));
    // The path goes in without a trailing slash and is kept with one. Code that appends to Path or
    // compares it relies on that form.
    EXPECT_EQ(c.Path, W(root) + "/");
    EXPECT_EQ(c.SongLibrary, 1);
    EXPECT_EQ(c.SongLibraryBackups, 2);
    EXPECT_EQ(c.BibleLibraries, 1);
    EXPECT_EQ(c.BibleBookbacks, 2);
    EXPECT_EQ(c.CueTemplates, 2);
    EXPECT_EQ(c.Dictionaries, 1);
    EXPECT_EQ(c.UserDataFiles, 1);
    EXPECT_FALSE(c.ReadOnly);
    EXPECT_TRUE(c.IsComplete());

    // Without "V4" nothing is counted, even what lies elsewhere in the folder.
    const fs::path bare = fs::path(testsupport::MakeTempDir("bare")) / "My Canta";
    fs::create_directories(bare / "Cantable Library/Bookbacks/Hymns");
    CMyCantaContents empty;
    empty.Scan(W(bare));
    EXPECT_EQ(empty.BibleBookbacks, 0);
    EXPECT_FALSE(empty.IsComplete());
    const std::vector<wxString> row = FormatUserDataFolderRow(empty);
    // This has to stop the test on failure, since the lines below index the row up to cell 8.
    ASSERT_EQ(row.size(), 9u);
    // The folder cell is expected without the trailing slash, unlike Path in the complete case
    // above.
    EXPECT_EQ(row[0], W(bare));
    for (size_t column = 1; column <= 7; ++column)
        EXPECT_EQ(row[column], "No") << column;
    EXPECT_EQ(row[8], "Unusable");
}

TEST(UserDataFolder, RowTextsAndNotes)
{
    const fs::path root = MakeCompleteFolder("rows");
    CMyCantaContents c;
    c.Scan(W(root));
    std::vector<wxString> row = FormatUserDataFolderRow(c);
    EXPECT_EQ(row[1], "Yes");          // the library column has no number
    EXPECT_EQ(row[2], "Yes (2)");
    EXPECT_EQ(row[5], "Yes (2)");
    // With Notes empty, a complete and writable folder gets "Recommended". A note that is set
    // replaces that word, and the read-only state overrides even the note.
    EXPECT_EQ(row[8], "Recommended");
    c.Notes = "Current";
    EXPECT_EQ(FormatUserDataFolderRow(c)[8], "Current");
    c.ReadOnly = true;                 // a folder nobody can write to is not usable
    EXPECT_EQ(FormatUserDataFolderRow(c)[8], "Unusable");
    // The flag asks for the number in brackets. Zero gives "No" even with the flag set, and 3
    // without it gives a plain "Yes".
    EXPECT_EQ(FormatPresenceCell(0, true), "No");
    EXPECT_EQ(FormatPresenceCell(3, false), "Yes");
}

TEST(UserDataFolder, ReadOnlyProbeLeavesTheUsersFilesAlone)
{
    const fs::path folder = testsupport::MakeTempDir("probe");
    // The stream is a temporary, so the file is closed and its text is on disk before the probe
    // runs.
    std::ofstream(folder / "tmp.tmp") << "the user's own file";
    EXPECT_FALSE(IsFolderReadOnly(W(folder)));
    std::ifstream in(folder / "tmp.tmp");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "the user's own file");
    // Exactly one entry may remain: the probe must neither remove the existing file nor leave one
    // of its own behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    // A folder that does not exist is reported as read-only, so callers need no separate check for
    // it.
    EXPECT_TRUE(IsFolderReadOnly(W(folder / "missing")));
}

TEST(UserDataFolder, CompareByColumnAndOrder)
{
    CMyCantaContents a, b;
    a.Path = "/a/My Canta/";
    b.Path = "/B/My Canta/";
    a.CueTemplates = 5;
    b.CueTemplates = 2;
    struct Case {
        int column;
        int order;
        int expected;
    };
    // Order 0 is ascending and order 1 reverses it. Column 5 compares the template counts, so 5
    // against 2 gives 1 and then -1. Column 3 is equal because both of its counts are still zero.
    const Case cases[] = {
        {0, 0, 1},    // case-sensitive: "/B" sorts before "/a"
        {0, 1, -1},
        {5, 0, 1},
        {5, 1, -1},
        {5, 2, 0},    // order 2 or higher keeps all rows equal
        {0, 7, 0},
        {3, 0, 0},
    };
    // The sort argument packs the order into the bits above the low 16 and the column into the low
    // 16: order 1 on column 5 is 0x10005.
    for (const Case& c : cases)
        EXPECT_EQ(CColumnSet::Compare(a, b, (static_cast<long>(c.order) << 16) | c.column), c.expected)
            << c.column << "/" << c.order;
}

TEST(UserDataFolder, CandidatesCurrentDefaultAndFixedVolumes)
{
    const fs::path base = testsupport::MakeTempDir("volumes");
    for (const char* volume : {"current", "default", "data", "usb", "cdrom", "nothing"})
        fs::create_directories(base / volume);
    // "nothing" is left out of this list, so it exists as a volume but has no "My Canta" inside
    // and must not become a candidate.
    for (const char* volume : {"current", "default", "data", "usb", "cdrom"})
        fs::create_directories(base / volume / "My Canta");
    const wxString current = W(base / "current/My Canta/");
    const wxString defaultFolder = W(base / "default/My Canta");
    // Only "data" should add a candidate. "current" is already listed as the current folder, "usb"
    // and "cdrom" are ruled out by their flags although both hold the folder, and "data/" is the
    // same volume again with a slash.
    const std::vector<MountedVolume> volumes = {
        {W(base / "current"), false, false}, {W(base / "data"), false, false}, {W(base / "usb"), true, false},
        {W(base / "cdrom"), false, true},    {W(base / "nothing"), false, false}, {W(base / "data/"), false, false},
    };
    const std::vector<UserDataFolderCandidate> candidates = ListUserDataFolderCandidates(current, defaultFolder, volumes);
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0].path, current);
    EXPECT_EQ(candidates[0].status, "Current");
    // The default folder was passed without a trailing slash and comes back with one, like the
    // other candidates.
    EXPECT_EQ(candidates[1].path, defaultFolder + "/");
    EXPECT_EQ(candidates[1].status, "Default");
    EXPECT_EQ(candidates[2].path, W(base / "data/My Canta/"));
    EXPECT_EQ(candidates[2].status, "");

    // The default equal to the current one (ignoring case) is listed once.
    const std::vector<UserDataFolderCandidate> same = ListUserDataFolderCandidates(current, current.Upper(), {});
    EXPECT_EQ(same.size(), 1u);
}

TEST(UserDataFolder, BrowsedFolderNames)
{
    // Only the last path component decides, ignoring letter case and a trailing slash. It must
    // match as a whole, so "My Canta 2" fails.
    EXPECT_TRUE(IsUserDataFolderName("/home/u/My Canta"));
    EXPECT_TRUE(IsUserDataFolderName("/home/u/my canta/"));
    EXPECT_FALSE(IsUserDataFolderName("/home/u/My Canta 2/"));
    EXPECT_FALSE(IsUserDataFolderName("/home/u/Canta/"));
}

TEST(UserDataFolder, ApplyMovesDependentFoldersAlong)
{
    const fs::path old = MakeCompleteFolder("old");
    const fs::path fresh = fs::path(testsupport::MakeTempDir("new")) / "My Canta";
    // The new folder has a song library and nothing else that counts, so the library should move
    // while templates, Bibles and bookbacks stay with the old folder.
    Touch(fresh / "V4/Song Library/Songs4.db");
    fs::create_directories(fresh / "V4/Plugins/Cue Templates");   // no templates

    CAppOptions options;
    options.MyCantaFolder = W(old) + "/";
    options.TemplatesFolder = W(old / "V4/Plugins/Cue Templates/");
    options.BiblesLibraryFolder = W(old / "V4/Bible Library/");
    options.BookBacksParentFolder = W(old / "Cantable Library/Bookbacks/");
    wxString library = W(old / "V4/Song Library/Songs4.db");

    // Choosing the folder already in use returns false and must leave both the options and the
    // library path untouched.
    CMyCantaContents same;
    same.Path = options.MyCantaFolder;
    const CAppOptions before = options;
    EXPECT_FALSE(ApplyUserDataFolder(options, same, library));
    EXPECT_EQ(options.TemplatesFolder, before.TemplatesFolder);
    EXPECT_EQ(library, W(old / "V4/Song Library/Songs4.db"));

    CMyCantaContents chosen;
    chosen.Scan(W(fresh));
    ASSERT_TRUE(ApplyUserDataFolder(options, chosen, library));
    EXPECT_EQ(options.MyCantaFolder, W(fresh) + "/");
    EXPECT_EQ(options.TemplatesFolder, before.TemplatesFolder);   // the old folder keeps its templates
    EXPECT_EQ(library, W(fresh) + "/V4/Song Library/Songs4.db");  // the new folder has a library
    // The backup path follows the library into the new folder, although no backup folder exists
    // there yet.
    EXPECT_EQ(options.SongBackupPath, W(fresh) + "/V4/Song Library/Backup");
    EXPECT_EQ(options.BiblesLibraryFolder, before.BiblesLibraryFolder);
    EXPECT_EQ(options.BookBacksParentFolder, before.BookBacksParentFolder);
}

TEST(UserDataFolder, StartupAsksWhenAPartIsMissingOrShiftIsHeld)
{
    CMyCantaContents c;
    // These four parts are enough for a quiet start. Backups, bookbacks and user data files are
    // still zero here and do not force the question.
    c.SongLibrary = c.BibleLibraries = c.CueTemplates = c.Dictionaries = 1;
    EXPECT_FALSE(UserDataFolderNeedsChoice(c, false));
    EXPECT_TRUE(UserDataFolderNeedsChoice(c, true));
    // One count at a time is zeroed and then restored, which shows that each missing part is
    // enough by itself to bring up the choice.
    for (int* count : {&c.SongLibrary, &c.BibleLibraries, &c.CueTemplates, &c.Dictionaries}) {
        *count = 0;
        EXPECT_TRUE(UserDataFolderNeedsChoice(c, false));
        *count = 1;
    }
}

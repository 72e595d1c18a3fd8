// Backups, archives, the restore copy, the in-use test, compaction and the repairs, on
// libraries made in the test.
#include "library/SongLibraryBackup.h"
#include "library/SongLibraryMaintenance.h"
#include "library/SongLoadSave.h"
#include "library/SongSearch.h"
#include "library/SongTable.h"
#include "library/tests/LibraryTestSupport.h"
#include "model/LyricItem.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <optional>

#include <sys/stat.h>
#include <utime.h>

namespace {

// Append mode creates a missing file and keeps the content of an existing one, after which both
// file times are set to mtime. A failed ASSERT leaves just this helper, so the calling test
// carries on.
void Touch(const wxString& file, time_t mtime)
{
    FILE* f = std::fopen(file.utf8_str(), "ab");
    ASSERT_TRUE(f);
    std::fclose(f);
    struct utimbuf times {mtime, mtime};
    ::utime(file.utf8_str(), &times);
}

// Sorted as text, so the expected lists do not depend on the order in which the folder is listed.
std::vector<wxString> Names(const std::vector<CFileData>& files)
{
    std::vector<wxString> names;
    for (const CFileData& f : files) names.push_back(f.FileName);
    std::sort(names.begin(), names.end());
    return names;
}

// Just the nine permission bits. A file that cannot be examined gives 0, which matches neither
// 0444 nor 0644, so a missing file fails the comparison too.
unsigned ModeOf(const wxString& file)
{
    struct stat st {};
    return ::stat(file.utf8_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

int SaveSong(const wxString& title, const std::vector<wxString>& groups) { return SaveTestSong(title, groups); }

class UpkeepTest : public LibraryTest {
protected:
    // The folder is named here but not made. Tests that put files into it make it first; the
    // others leave that to the backup itself.
    void SetUp() override
    {
        LibraryTest::SetUp();
        backups = dir + "/Backup";
    }
    // The write fault and the hooks outlive a test, and some of the hooks hold references to a
    // test's local counters. Clearing them here also covers a test that an ASSERT ended early, and
    // comes before the base class cleans up.
    void TearDown() override
    {
        SetLibraryWriteFaultForTests({});
        SetSongLibraryUpkeepHooks({});
        LibraryTest::TearDown();
    }
    wxString backups;
};

} // namespace

// The time 20:06:59 becomes 20.6.59, so such names do not sort by age as text. A folder given with
// its closing slash must not get a second one.
TEST(SongBackupNames, CarryTheLocalTimeWithoutLeadingZeros)
{
    const wxDateTime when(10, wxDateTime::Dec, 2026, 20, 6, 59);
    EXPECT_EQ(SongBackupFileName("/b", "/x/Songs4.db", false, when), "/b/Songs4-Backup-2026_12_10-20.6.59.db");
    EXPECT_EQ(SongBackupFileName("/b/", "/x/Songs4.db", true, when), "/b/Songs4-Archive-2026_12_10-20.6.59.db");
}

TEST_F(UpkeepTest, BackupsArePrunedToTheKeptNumberAndArchivesNever)
{
    OpenNewLibrary();
    ASSERT_TRUE(wxFileName::Mkdir(backups, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    // The files get times 1001 to 1005, so number 5 is the newest of the old ones. With three
    // kept, the new backup and numbers 5 and 4 stay, and 1 to 3 go.
    for (int i = 1; i <= 5; ++i) Touch(wxString::Format("%s/Songs4-Backup-2020_1_%d-1.0.0.db", backups, i), 1000 + i);
    // Older than every backup here, so it would be the first to go if pruning looked at age
    // without telling archives from backups.
    Touch(backups + "/Songs4-Archive-2019_1_1-1.0.0.db", 10);
    const wxDateTime when(10, wxDateTime::Dec, 2026, 20, 6, 59);
    // The fixed time makes the file name predictable and lets the later calls fall into the same
    // second.
    const SongBackupOutcome made = MakeSongLibraryBackup(path, backups, 3, false, {}, when);
    ASSERT_EQ(made.result, SongBackupResult::Made);
    EXPECT_EQ(Names(ListSongLibraryBackups(backups, false)),
              (std::vector<wxString>{"Songs4-Backup-2020_1_4-1.0.0.db", "Songs4-Backup-2020_1_5-1.0.0.db",
                                     "Songs4-Backup-2026_12_10-20.6.59.db"}));
    EXPECT_EQ(ModeOf(made.path), 0444u) << "a backup is left read-only";
    // A second backup in the same second replaces the first; an archive prunes nothing.
    ASSERT_EQ(MakeSongLibraryBackup(path, backups, 3, false, {}, when).result, SongBackupResult::Made);
    // The kind is part of the name, so an archive of the same second stands beside the backup
    // instead of replacing it.
    ASSERT_EQ(MakeSongLibraryBackup(path, backups, 3, true, {}, when).result, SongBackupResult::Made);
    EXPECT_EQ(ListSongLibraryBackups(backups, false).size(), 3u);
    EXPECT_EQ(Names(ListSongLibraryBackups(backups, true)),
              (std::vector<wxString>{"Songs4-Archive-2019_1_1-1.0.0.db", "Songs4-Archive-2026_12_10-20.6.59.db"}));
    // The copy must open as a database and answer a query, which a file of the right name alone
    // would not prove.
    CDbSession copy;
    ASSERT_TRUE(OpenJetDatabase(copy, made.path, true));
    EXPECT_EQ(CountRows(copy, "SELECT count(*) FROM Songs"), 0);
}

TEST_F(UpkeepTest, BackupOutcomesOfMissingPlaces)
{
    OpenNewLibrary();
    // An empty folder setting and a library file that does not exist both count as nothing to do,
    // not as a failure.
    EXPECT_EQ(MakeSongLibraryBackup(path, "", 3, false).result, SongBackupResult::Skipped);
    EXPECT_EQ(MakeSongLibraryBackup(dir + "/none.db", backups, 3, false).result, SongBackupResult::Skipped);
    // A folder below a file cannot be made (an unmounted volume's folder behaves alike).
    Touch(dir + "/plain", 1);
    // On this outcome the path names the folder that could not be made, not the backup file.
    const SongBackupOutcome folder = MakeSongLibraryBackup(path, dir + "/plain/Backup", 3, false);
    EXPECT_EQ(folder.result, SongBackupResult::FolderFailed);
    EXPECT_EQ(folder.path, dir + "/plain/Backup");
    EXPECT_FALSE(HasSongLibraryBackups(backups));
}

TEST_F(UpkeepTest, BackupFailingMidwayLeavesTheBackupsAsTheyWere)
{
    OpenNewLibrary();
    // Enough rows that the copy is still under way when the fault strikes.
    for (int i = 0; i < 300; ++i) SaveSong(wxString::Format("Song %03d", i), {});
    ASSERT_TRUE(wxFileName::Mkdir(backups, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    // As many files as are kept, so a fourth backup would push one out. Three left over shows that
    // nothing is pruned for a copy that failed.
    for (int i = 1; i <= 3; ++i) Touch(wxString::Format("%s/Songs4-Backup-2020_1_%d-1.0.0.db", backups, i), 1000 + i);
    // The function is handed the number of bytes written and makes the write fail by returning
    // true, here once that number is above zero.
    SetLibraryWriteFaultForTests([](uint64_t written) { return written > 0; });
    const SongBackupOutcome failed = MakeSongLibraryBackup(path, backups, 3, false);
    EXPECT_EQ(failed.result, SongBackupResult::CopyFailed);
    wxArrayString all;
    // Hidden files are included, so a temporary file with a leading dot would be counted as well.
    wxDir::GetAllFiles(backups, &all, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(all.size(), 3u) << "no backup pruned and no temporary file left";
    // A restore copy that fails leaves the library whole.
    SetLibraryWriteFaultForTests([](uint64_t written) { return written > 8192; });
    TheSongLibrary().Close();
    // The source does not exist yet, so this call fails for want of a file. Once it has been
    // created, the same call fails through the write fault. After both, the library must still
    // hold its 300 songs.
    EXPECT_FALSE(ReplaceSongLibraryFile(dir + "/other.db", path));
    ASSERT_TRUE(CreateSongLibraryFile(dir + "/other.db"));
    EXPECT_FALSE(ReplaceSongLibraryFile(dir + "/other.db", path));
    SetLibraryWriteFaultForTests({});
    OpenLibraryAt(path);
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Songs"), 300);
}

TEST_F(UpkeepTest, RestoreReplacesTheLibraryWithAWritableCopyAndDropsItsJournal)
{
    OpenNewLibrary();
    SaveSong("Kept", {});
    const SongBackupOutcome made = MakeSongLibraryBackup(path, backups, 3, false);
    ASSERT_EQ(made.result, SongBackupResult::Made);
    // Saved after the backup was made, so a count of 1 at the end proves that the backup's content
    // is in place.
    SaveSong("Later", {});
    TheSongLibrary().Close();
    // SQLite finds a journal by the name of its database. One left over from the replaced file
    // could be applied to the restored one, so it must not survive the restore.
    Touch(path + "-journal", 1);
    ASSERT_TRUE(ReplaceSongLibraryFile(made.path, path));
    // The backup is read-only with mode 0444; a copy that took over this mode would leave a
    // library that cannot be saved to.
    EXPECT_EQ(ModeOf(path), 0644u);
    EXPECT_FALSE(wxFileExists(path + "-journal"));
    OpenLibraryAt(path);
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Songs"), 1);
}

TEST_F(UpkeepTest, InUseWhileAnotherConnectionHoldsTheFile)
{
    OpenNewLibrary();
    EXPECT_FALSE(IsDatabaseFileInUse(path)) << "an idle open session does not count";
    EXPECT_FALSE(IsDatabaseFileInUse(dir + "/missing.db"));
    CDbSession other;
    ASSERT_TRUE(OpenJetDatabase(other, path, false));
    // The insert inside an open transaction holds SQLite's write lock, which is what the in-use
    // test has to notice.
    BeginTransaction(other);
    ExecuteSql(other, "INSERT INTO Groups(Name) VALUES('x')");
    EXPECT_TRUE(IsDatabaseFileInUse(path));
    // Refused because of the lock: one message is shown, and the session has to be open again
    // afterwards.
    EXPECT_FALSE(CompactAndRepairSongLibrary(path, true, false));
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].caption, "Cannot Back Up Song Library");
    EXPECT_TRUE(Lib().IsOpen()) << "the library is opened again";
    // Takes back the inserted group and frees the lock before the library is closed.
    AbortTransaction(other);
}

TEST_F(UpkeepTest, GroupRepairMergesBlankLedNames)
{
    struct Case {
        const char* what;
        std::vector<const char*> groups; // created in this order, ids 1, 2, ...
        std::vector<std::vector<wxString>> songs;
        int removed;
        std::vector<wxString> groupsAfter;
    };
    // Names that differ just in leading blanks and case are one group, and a name without a
    // leading blank is the one kept. If all have blanks, the first by name stays and loses them: "
    // advent" sorts before " Advent", as a blank comes before a letter, and ends as "advent".
    const std::vector<Case> cases{
        {"song in both", {"Hymns", " Hymns"}, {{"Hymns", " Hymns"}}, 1, {"Hymns"}},
        {"two blank-led, case ignored", {"Praise", " praise", "  Praise"}, {{" praise"}, {"  Praise"}}, 2, {"Praise"}},
        {"none blank-led", {"Easter", "Youth"}, {{"Easter"}}, 0, {"Easter", "Youth"}},
        {"all blank-led: the first read (by name) keeps", {" Advent", "  advent"}, {{" Advent"}, {"  advent"}}, 1, {"advent"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new file for each case, so the group ids start at 1 again.
        TheSongLibrary().Close();
        wxRemoveFile(path);
        OpenNewLibrary();
        // Plain SQL puts the names in exactly as written, leading blanks included.
        for (const char* g : c.groups) ExecuteSql(Lib(), "INSERT INTO Groups(Name) VALUES(?)", {g});
        int n = 0;
        for (const auto& groups : c.songs) SaveSong(wxString::Format("Song %d", n++), groups);
        int changed = 0;
        // The first hook is told of a change once per repair, however many groups go: two removed
        // groups still count 1, none removed counts 0.
        SetSongLibraryUpkeepHooks({[&] { ++changed; }, {}, {}});
        MessageBoxTestMode::Clear();
        EXPECT_EQ(RepairSongGroups(), c.removed);
        std::vector<wxString> names;
        {
            CDbStatement q(Lib(), "SELECT Name FROM Groups ORDER BY Name");
            while (q.Step()) names.push_back(q.ColumnText(0));
        }
        EXPECT_EQ(names, c.groupsAfter);
        EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM SongGroups WHERE GroupID NOT IN (SELECT GroupID FROM Groups)"), 0);
        // Each song must end with one group link. The song in both "Hymns" and " Hymns" starts
        // with two, and moving the second to the kept group must not leave a duplicate.
        EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM SongGroups"), int64_t(c.songs.size()));
        EXPECT_EQ(changed, c.removed ? 1 : 0);
        if (c.removed) {
            ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
            EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, wxString::Format("%d group(s) removed.", c.removed));
        } else {
            EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
        }
    }
}

TEST_F(UpkeepTest, CompactAndRepairRestoresStanzasAndClearsNegativeIds)
{
    OpenNewLibrary();
    const int lost = SaveSong("Lost rows", {});
    const int fine = SaveSong("Fine", {});
    // The stanza rows go but the stored cue document stays, and from it the repair can write them
    // again.
    ExecuteSql(Lib(), "DELETE FROM Verses WHERE Record=?", {lost});
    ExecuteSql(Lib(), "UPDATE Songs SET TLSongID=-5, TLSongViewID=-1 WHERE Record=?", {lost});
    // Ids that are not negative must come through untouched: 7 + 8 is the 15 checked below, while
    // -5 and -1 are both cleared and add up to 0.
    ExecuteSql(Lib(), "UPDATE Songs SET TLSongID=7, TLSongViewID=8 WHERE Record=?", {fine});
    // A stored cue without stanzas: neither saved again nor counted.
    CLyricItem bare;
    bare.SongTitle = "Bare";
    bare.SetTitle("Bare");
    bare.SongID = "U-Bare";
    ASSERT_TRUE(SaveSongToLibrary(bare, true));
    const int bareRecord = FindSongRecord("Bare", "U-Bare");
    {
        CLyricItem stored;
        ASSERT_TRUE(LoadFromCueRecord(stored, bareRecord));
        EXPECT_TRUE(stored.Content.empty());
    }
    // A save would stamp the current time, so this old value still being there shows that the
    // repair left the record alone.
    ExecuteSql(Lib(), "UPDATE Songs SET ModificationTime='1/1/2001 00:00:00' WHERE Record=?", {bareRecord});
    int requeried = 0;
    SetSongLibraryUpkeepHooks({{}, [&] { ++requeried; }, {}});
    MessageBoxTestMode::Clear();
    ASSERT_TRUE(CompactAndRepairSongLibrary(path, false, false));
    ASSERT_TRUE(Lib().IsOpen());
    std::vector<wxString> texts;
    for (const auto& m : MessageBoxTestMode::Shown()) texts.push_back(m.text);
    EXPECT_EQ(texts, (std::vector<wxString>{"The song database has been compacted.", "1 songs restored."}));
    EXPECT_EQ(requeried, 1);
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Verses WHERE Record=?", {lost}), 1);
    EXPECT_EQ(CountRows(Lib(), "SELECT TLSongID+TLSongViewID FROM Songs WHERE Record=?", {lost}), 0);
    EXPECT_EQ(CountRows(Lib(), "SELECT TLSongID+TLSongViewID FROM Songs WHERE Record=?", {fine}), 15);
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Songs WHERE Record=? AND ModificationTime='1/1/2001 00:00:00'",
                        {bareRecord}),
              1);
    // Nothing left to restore: quiet.
    MessageBoxTestMode::Clear();
    // The bare song still has no stanza rows, yet it is not counted on this pass either.
    EXPECT_EQ(RestoreSongsWithoutVerses(), 0);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
}

// After an import the file is packed when the songs written are many and at least a
// quarter of the library; never inside a transaction or on a file that refuses writes.
// Packed shows as no free pages left from a dropped table.
TEST_F(UpkeepTest, FileIsPackedAfterAnImportOfManySongs)
{
    // Both limits are tried from either side. 99 songs are too few even when they are the whole
    // library, while 100 are enough; 100 of 400 is just a quarter, and 100 of 401 falls short of
    // it.
    const struct {
        const char* name;
        int songs;
        int stored;
        bool inTransaction;
        bool locked;
        bool packed;
    } cases[] = {
        {"many songs into a new library", 120, 120, false, false, true},
        {"a handful of songs", 99, 99, false, false, false},
        {"a quarter of the library", 400, 100, false, false, true},
        {"less than a quarter", 401, 100, false, false, false},
        {"inside a transaction", 120, 120, true, false, false},
        {"locked library", 120, 120, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wxRemoveFile(path);
        OpenNewLibrary();
        {
            CLocalTransaction rows(Lib());
            for (int i = 0; i < c.songs; ++i)
                ASSERT_GE(InsertSongRecord(wxString::Format("P-%d", i), wxString::Format("Song %d", i), "", "", "", "",
                                           "", 0, 0, 0, ""),
                          0);
            // One blob of 4000 bytes per song fills pages that the DROP below turns into free
            // ones. They stay in the file until it is packed, which makes packing visible.
            ExecuteSql(Lib(), "CREATE TABLE Filler(x BLOB)");
            ExecuteSql(Lib(), "INSERT INTO Filler SELECT zeroblob(4000) FROM Songs");
            rows.Commit();
        }
        ExecuteSql(Lib(), "DROP TABLE Filler");
        ASSERT_GT(CountRows(Lib(), "PRAGMA freelist_count"), 0);
        TheSongLibrary().SetLocked(c.locked);
        // Holds a transaction open across the call in the one case that asks for it. SQLite cannot
        // pack a file inside a transaction.
        std::optional<CLocalTransaction> open;
        if (c.inTransaction) open.emplace(Lib());
        EXPECT_EQ(CompactAfterBulkImport(Lib(), c.stored), c.packed);
        open.reset();
        EXPECT_EQ(CountRows(Lib(), "PRAGMA freelist_count") == 0, c.packed);
        EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Songs"), c.songs);
        // "Song 7" and "Song 70" to "Song 79" make 11, in the smallest library of 99 songs as in
        // the largest of 401.
        EXPECT_EQ(SearchSongLibrary(Lib(), "Song 7", SONG_SEARCH_TITLE, -1, false).size(), 11u);
        // Unlocked again, so the lock is not carried into the next case.
        TheSongLibrary().SetLocked(false);
        TheSongLibrary().Close();
    }
}

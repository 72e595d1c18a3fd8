// Another process writing the library: a writer killed in the middle of its work must
// never cost a committed song, and a backup taken meanwhile holds every committed song.
// Backups and restores killed in the middle leave nothing behind once the next runs.
#include "library/LibraryFiles.h"
#include "library/SongLibraryBackup.h"
#include "library/SongTable.h"
#include "library/tests/LibraryTestSupport.h"

#include <wx/dir.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <random>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child process that saves "Song <i>" with six stanzas, one transaction each, and
// reports each i once committed; pauseMicros between songs.
struct SongWriter {
    pid_t pid = -1;
    int fd = -1;

    void Start(const wxString& path, unsigned pauseMicros)
    {
        TheSongLibrary().Close(); // nothing of the library may be shared with the child
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            TheSongLibrary().SongLibraryPath = path;
            UpgradeSongLibrarySchema(false);
            CDbSession& lib = TheSongLibrary().SongLibrarySession;
            for (int i = 0;; ++i) {
                CLocalTransaction t(lib);
                const wxString title = wxString::Format("Song %d", i);
                const int record = InsertSongRecord("U-1", title, "A", "", "", "", "", 0, 0, 0, "");
                for (int n = 1; n <= 6; ++n)
                    InsertVerseRow(nullptr, record, 0, n, wxString::Format("Stanza %d of song %d, with words", n, i),
                                   false);
                t.Commit();
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
                if (pauseMicros) usleep(pauseMicros);
            }
        }
        close(fds[1]);
        fd = fds[0];
    }
    // The last song reported once at least `count` were.
    int WaitFor(int count)
    {
        int last = -1, value = 0;
        while (last < count && read(fd, &value, sizeof value) == sizeof value) last = value;
        return last;
    }
    // True when the child ended by the kill.
    bool Kill()
    {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(fd);
        return WIFSIGNALED(status);
    }
};

} // namespace

TEST_F(LibraryTest, KilledWriterLosesNoCommittedSong)
{
    ASSERT_TRUE(CreateSongLibraryFile(path));
    SongWriter writer;
    writer.Start(path, 0);
    const int last = writer.WaitFor(40);
    ASSERT_TRUE(writer.Kill());
    ASSERT_GE(last, 40);

    OpenLibraryAt(path);
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check<>'ok'"), 0);
    for (int i = 0; i <= last; ++i) {
        const int record = FindSongRecord(wxString::Format("Song %d", i), "U-1");
        ASSERT_GE(record, 0) << i;
        EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Verses WHERE Record=?", {record}), 6) << i;
    }
    // Every song that is there is whole: no half-saved song survives.
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Songs WHERE (SELECT count(*) FROM Verses "
                               "WHERE Verses.Record=Songs.Record)<>6"), 0);
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM SongLyricSearch"), CountRows(Lib(), "SELECT count(*) FROM Songs"));
}

TEST_F(LibraryTest, BackupWhileAnotherProcessWritesHoldsEveryCommittedSong)
{
    ASSERT_TRUE(CreateSongLibraryFile(path));
    SongWriter writer;
    // A writer that never lets go of the file would starve every reader.
    writer.Start(path, 1000);
    const int committed = writer.WaitFor(100);
    const SongBackupOutcome made = MakeSongLibraryBackup(path, dir + "/Backup", 3, false);
    writer.Kill();
    ASSERT_EQ(made.result, SongBackupResult::Made);
    CDbSession copy;
    ASSERT_TRUE(OpenJetDatabase(copy, made.path, true));
    EXPECT_EQ(CountRows(copy, "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check<>'ok'"), 0);
    EXPECT_GE(CountRows(copy, "SELECT count(*) FROM Songs"), committed + 1);
    EXPECT_EQ(CountRows(copy, "SELECT count(*) FROM Songs WHERE (SELECT count(*) FROM Verses "
                              "WHERE Verses.Record=Songs.Record)<>6"), 0);
}

namespace {

// The names of a folder's files that match the pattern, hidden ones only when asked.
std::vector<std::string> FilesNamed(const wxString& folder, const wxString& pattern, bool hiddenOnly)
{
    std::vector<std::string> names;
    wxDir dir;
    wxString name;
    if (!wxDir::Exists(folder) || !dir.Open(folder)) return names;
    for (bool more = dir.GetFirst(&name, pattern, wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        if (!hiddenOnly || name.StartsWith(".")) names.push_back(name.utf8_string());
    return names;
}

// The hidden files of a folder (the copies' temporary files and their journals).
std::vector<std::string> HiddenFiles(const wxString& folder)
{
    return FilesNamed(folder, wxEmptyString, true);
}

// A child that runs the operation over and over, reporting each completed run, until it
// is killed at a random point; the kills that found a hidden copy are counted.
class KilledCopies {
public:
    explicit KilledCopies(std::function<bool()> operation) : m_operation(std::move(operation)) {}

    // One round; true when the kill left files in folder (hidden ones unless told).
    bool Round(const wxString& folder, std::mt19937& random,
               const std::function<std::vector<std::string>(const wxString&)>& leftovers = HiddenFiles)
    {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            for (int run = 0;; ++run) {
                if (!m_operation()) _exit(3);
                if (write(fds[1], &run, sizeof run) != sizeof run) _exit(4);
            }
        }
        close(fds[1]);
        int first = 0;
        EXPECT_EQ(read(fds[0], &first, sizeof first), ssize_t(sizeof first)) << "the operation failed in the child";
        usleep(std::uniform_int_distribution<useconds_t>(0, 20000)(random));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(fds[0]);
        EXPECT_TRUE(WIFSIGNALED(status));
        return !leftovers(folder).empty();
    }

private:
    std::function<bool()> m_operation;
};

// The library is one whole file, with all its padding.
void ExpectWholePaddedLibrary(const wxString& path)
{
    CDbSession library;
    ASSERT_TRUE(OpenJetDatabase(library, path, true));
    EXPECT_EQ(CountRows(library, "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check<>'ok'"), 0);
    EXPECT_EQ(CountRows(library, "SELECT count(*) FROM Padding"), 1500);
}

// A library of some megabytes, so that kills land inside copies.
void PadLibrary(const wxString& path)
{
    CDbSession session;
    ASSERT_TRUE(OpenJetDatabase(session, path, false));
    ExecuteSql(session, "CREATE TABLE Padding(Bytes BLOB)");
    ExecuteSql(session, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
                        "INSERT INTO Padding SELECT randomblob(4000) FROM n");
}

} // namespace

// Backups killed midway (kill -9, power loss) left a hidden copy of the library and its
// journal in the backup folder for good, one per kill; restores left hidden copies
// beside the library. The next backup, restore or start removes them.
TEST_F(LibraryTest, KilledBackupsAndRestoresLeaveNoHiddenCopyAfterTheNextRunOrStart)
{
    ASSERT_TRUE(CreateSongLibraryFile(path));
    PadLibrary(path);
    const wxString backups = dir + "/Backup";
    std::mt19937 random(20261216);
    KilledCopies backup([&] { return MakeSongLibraryBackup(path, backups, 3, false).result == SongBackupResult::Made; });
    int leftBehind = 0;
    for (int round = 0; round < 15; ++round) {
        leftBehind += backup.Round(backups, random);
        const SongBackupOutcome next = MakeSongLibraryBackup(path, backups, 3, false);   // the next run
        ASSERT_EQ(next.result, SongBackupResult::Made);
        EXPECT_TRUE(HiddenFiles(backups).empty()) << round << ": " << HiddenFiles(backups).front();
    }
    EXPECT_GT(leftBehind, 0) << "no kill landed inside a backup";

    const wxString restoreFrom = ListSongLibraryBackups(backups, false).front().Folder +
                                 ListSongLibraryBackups(backups, false).front().FileName;
    KilledCopies restore([&] { return ReplaceSongLibraryFile(restoreFrom, path); });
    leftBehind = 0;
    for (int round = 0; round < 15; ++round) {
        leftBehind += restore.Round(dir, random);
        RemoveSongLibraryLeftovers(path, backups);   // the next start
        EXPECT_TRUE(HiddenFiles(dir).empty()) << round << ": " << HiddenFiles(dir).front();
        // The library is one whole file, the old or the restored.
        ExpectWholePaddedLibrary(path);
    }
    EXPECT_GT(leftBehind, 0) << "no kill landed inside a restore";
}

namespace {

// Files of a folder named as a compaction names its copy ("<seconds>.tmp") or its journal.
std::vector<std::string> CompactionFiles(const wxString& folder)
{
    return FilesNamed(folder, "*.tmp*", false);
}

} // namespace

// Compact and Repair killed midway left its compacted copy ("<seconds>.tmp", a full copy
// of the library) and the copy's journal beside the library for good. The next start
// removes them; the library is whole after every kill.
TEST_F(LibraryTest, KilledCompactionsLeaveNoCopyAfterTheNextStart)
{
    ASSERT_TRUE(CreateSongLibraryFile(path));
    PadLibrary(path);
    std::mt19937 random(20261218);
    KilledCopies compaction([&] { return CompactDatabaseFile(path); });
    int leftBehind = 0;
    for (int round = 0; round < 10; ++round) {
        leftBehind += compaction.Round(dir, random, CompactionFiles);
        RemoveSongLibraryLeftovers(path, wxString());   // the next start
        EXPECT_TRUE(CompactionFiles(dir).empty()) << round << ": " << CompactionFiles(dir).front();
        ExpectWholePaddedLibrary(path);
    }
    EXPECT_GT(leftBehind, 0) << "no kill landed inside a compaction";
}

// Only a compaction's own leftovers go: files of other names stay, and so does a copy
// that another process holds locked, as a compaction under way does.
TEST_F(LibraryTest, TheCompactionCleanUpLeavesOtherFilesAndCopiesUnderWayAlone)
{
    const std::vector<wxString> others = {"notes.tmp", "12345.tmp", "1766000000.tmp.txt", "x1766000000.tmp",
                                          "Songs4.db-journal"};
    for (const wxString& name : others) WriteTestFile(dir + "/" + name, "user");
    WriteTestFile(dir + "/1766000000.tmp", "killed");
    WriteTestFile(dir + "/1766000000.tmp-journal", "killed");
    WriteTestFile(dir + "/1766000001.tmp-journal", "journal of a copy already gone");
    WriteTestFile(dir + "/1766000002.tmp", "under way");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const int fd = open((dir + "/1766000002.tmp").utf8_string().c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000000;   // where the database engine takes its locks
        lock.l_len = 1;
        if (fd < 0 || fcntl(fd, F_SETLK, &lock) != 0) _exit(2);
        const char one = 1;
        if (write(ready[1], &one, 1) != 1) _exit(3);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char one = 0;
    ASSERT_EQ(read(ready[0], &one, 1), 1);
    close(ready[0]);
    RemoveSongLibraryLeftovers(path, wxString());
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    for (const wxString& name : others) EXPECT_EQ(ReadTestFile(dir + "/" + name), "user") << name;
    EXPECT_FALSE(wxFileName::Exists(dir + "/1766000000.tmp"));
    EXPECT_FALSE(wxFileName::Exists(dir + "/1766000000.tmp-journal"));
    EXPECT_FALSE(wxFileName::Exists(dir + "/1766000001.tmp-journal"));
    EXPECT_EQ(ReadTestFile(dir + "/1766000002.tmp"), "under way");
    RemoveSongLibraryLeftovers(path, wxString());   // no longer held
    EXPECT_FALSE(wxFileName::Exists(dir + "/1766000002.tmp"));
}

// The clean-up takes only the copies' own leftovers: a copy under way, the library's own
// journal and files of other names stay.
TEST_F(LibraryTest, TheCopyCleanUpLeavesCopiesUnderWayAndOtherFilesAlone)
{
    const std::vector<wxString> others = {"Songs4.db-journal", ".Songs4.db.cantivo-copy-toolong", "Songs4.db.cantivo-copy-ABCDEF",
                                          "Songs4-Backup-2026_1_1-1.0.0.db", ".hidden"};
    for (const wxString& name : others) WriteTestFile(dir + "/" + name, "user");
    WriteTestFile(dir + "/.Songs4-Backup-2026_1_1-1.0.0.db.cantivo-copy-Ab12Cd", "killed");
    WriteTestFile(dir + "/.Songs4-Backup-2026_1_1-1.0.0.db.cantivo-copy-Ab12Cd-journal", "killed");
    WriteTestFile(dir + "/.Songs4.db.cantivo-copy-Zz99Yy-journal", "journal of a copy already gone");
    std::string underWay;
    const int held = MakeLibraryCopyFile(path, underWay);   // cleans first, then holds its own
    ASSERT_GE(held, 0);
    RemoveSongLibraryLeftovers(path, dir);
    std::vector<std::string> expected = {".Songs4.db.cantivo-copy-toolong", ".hidden",
                                         wxString::FromUTF8(underWay).AfterLast('/').utf8_string()};
    std::vector<std::string> hidden = HiddenFiles(dir);
    std::sort(expected.begin(), expected.end());
    std::sort(hidden.begin(), hidden.end());
    EXPECT_EQ(hidden, expected);
    for (const wxString& name : others) EXPECT_EQ(ReadTestFile(dir + "/" + name), "user") << name;
    close(held);   // as a copy killed now
    RemoveSongLibraryLeftovers(path, wxString());
    EXPECT_EQ(HiddenFiles(dir).size(), 2u);
}

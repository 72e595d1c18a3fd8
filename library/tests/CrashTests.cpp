// Another process writing the library: a writer killed in the middle of its work must
// never cost a committed song, and a backup taken meanwhile holds every committed song.
#include "library/SongLibraryBackup.h"
#include "library/SongTable.h"
#include "library/tests/LibraryTestSupport.h"

#include <csignal>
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

// A writer killed in the middle of its work must never cost a committed song.
#include "library/SongTable.h"
#include "library/tests/LibraryTestSupport.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

TEST_F(LibraryTest, KilledWriterLosesNoCommittedSong)
{
    ASSERT_TRUE(CreateSongLibraryFile(path));
    TheSongLibrary().Close(); // nothing of the library may be shared with the child
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        TheSongLibrary().SongLibraryPath = path;
        UpgradeSongLibrarySchema(false);
        CDbSession& lib = TheSongLibrary().SongLibrarySession;
        for (int i = 0;; ++i) {
            CLocalTransaction t(lib);
            const wxString title = wxString::Format("Song %d", i);
            const int record = InsertSongRecord("U-1", title, "A", "", "", "", "", 0, 0, 0, "");
            for (int n = 1; n <= 6; ++n)
                InsertVerseRow(nullptr, record, 0, n, wxString::Format("Stanza %d of song %d, with words", n, i), false);
            t.Commit();
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
        }
    }
    close(fds[1]);
    int last = -1, value = 0;
    while (last < 40 && read(fds[0], &value, sizeof value) == sizeof value) last = value;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status));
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

// A program killed in the middle of saving songs: every save that had returned success
// is in the library afterwards, whole, the file opens, and nothing of ours is left beside it.
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "library/tests/LibraryTestSupport.h"
#include "model/LyricItem.h"

#include <wx/filename.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kStanzas = 3;
constexpr int kBatch = 3;

// What the saving child tells the test after each save that returned success.
struct CommitReport {
    int32_t id;
    int64_t committedAtNs;   // wall clock, comparable with file times
};

wxString SongIdOf(int id) { return wxString::Format("K-%05d", id); }

std::unique_ptr<CLyricItem> KilledSong(int id)
{
    auto song = std::make_unique<CLyricItem>();
    song->SongTitle = wxString::Format("Killed song %d", id);
    song->SetTitle(song->SongTitle);
    song->SongID = SongIdOf(id);
    song->Groups = {"Loop"};
    for (int n = 1; n <= kStanzas; ++n) {
        CVerse10WithText stanza(n, SlideVerse);
        stanza.Text = wxString::Format("Song %d stanza %d\nsecond line", id, n);
        song->Content.push_back(stanza);
        CVerse slide(SlideVerse);
        slide.Number = n;
        slide.Text = stanza.Text;
        song->Slides.Add(slide);
    }
    return song;
}

// The coarse clock is the one file times are taken from: a file written after a reading
// never has an earlier time than the reading.
int64_t NowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME_COARSE, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool WriteAll(int fd, const void* data, size_t size)
{
    // Reports are far below PIPE_BUF, so each write arrives whole or not at all.
    return ::write(fd, data, size) == ssize_t(size);
}

// The child: opens the library on its own connection and saves songs from firstId on,
// one at a time or kBatch at a time in one transaction, until it is killed.
[[noreturn]] void SaveSongsUntilKilled(const wxString& path, int firstId, bool batches, int reportFd)
{
    CSongLibraryState& lib = TheSongLibrary();
    if (!OpenJetDatabase(lib.SongLibrarySession, path, false))
        _exit(3);
    lib.SongLibraryReady = true;
    for (int id = firstId;; id += batches ? kBatch : 1) {
        if (!batches) {
            auto song = KilledSong(id);
            if (!SaveSongToLibrary(*song, true))
                _exit(4);
            const CommitReport report{id, NowNs()};
            if (!WriteAll(reportFd, &report, sizeof report))
                _exit(5);
            continue;
        }
        std::vector<std::unique_ptr<CLyricItem>> songs;
        std::vector<CLyricItem*> batch;
        for (int k = 0; k < kBatch; ++k) {
            songs.push_back(KilledSong(id + k));
            batch.push_back(songs.back().get());
        }
        if (SaveSongsToLibrary(batch, true) != std::vector<bool>(kBatch, true))
            _exit(4);
        const int64_t now = NowNs();
        CommitReport reports[kBatch];
        for (int k = 0; k < kBatch; ++k)
            reports[k] = {id + k, now};
        if (!WriteAll(reportFd, reports, sizeof reports))
            _exit(5);
    }
}

// Reads reports until the pipe is closed, or until count reports arrived.
std::vector<CommitReport> ReadReports(int fd, size_t count = SIZE_MAX)
{
    std::vector<CommitReport> reports;
    CommitReport r{};
    while (reports.size() < count) {
        const ssize_t n = ::read(fd, &r, sizeof r);
        if (n == ssize_t(sizeof r))
            reports.push_back(r);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    return reports;
}

// Files in the folder other than the library itself whose last change is older than time.
std::vector<std::string> FilesOlderThan(const std::string& folder, const std::string& library, int64_t timeNs)
{
    std::vector<std::string> old;
    DIR* d = opendir(folder.c_str());
    if (!d)
        return {"<folder unreadable>"};
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || name == library)
            continue;
        struct stat st {};
        if (stat((folder + "/" + name).c_str(), &st) != 0)
            continue;
        const int64_t changed = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        if (changed < timeNs)
            old.push_back(name);
    }
    closedir(d);
    return old;
}

// A journal that SQLite would roll back: it starts with the journal magic.
bool HasHotJournal(const std::string& journal)
{
    FILE* f = std::fopen(journal.c_str(), "rb");
    if (!f)
        return false;
    unsigned char head[8] = {};
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    static const unsigned char magic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    return n == sizeof head && std::memcmp(head, magic, sizeof magic) == 0;
}

class KillLoopTest : public LibraryTest {};

} // namespace

TEST_F(KillLoopTest, CommittedSongsSurviveAKillAtAnyPoint)
{
    OpenNewLibrary();
    TheSongLibrary().Close();   // the parent holds no connection while a child writes
    const std::string folder(dir.utf8_str());
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);

    std::vector<int> committed;
    int nextId = 1;
    int roundsWithCommits = 0;
    int roundsThatWaited = 0;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const bool batches = round % 2 == 1;
        // Half the rounds kill at a random time, which may fall before the first save; the
        // others first wait for some saves, so kills after commits happen however slow the
        // machine is.
        const bool afterSaves = round % 4 >= 2;
        roundsThatWaited += afterSaves ? 1 : 0;
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            SaveSongsUntilKilled(path, nextId, batches, fds[1]);
        }
        close(fds[1]);
        std::vector<CommitReport> reports;
        if (afterSaves)
            reports = ReadReports(fds[0], std::uniform_int_distribution<size_t>(1, 4)(rng));
        usleep(useconds_t(std::uniform_int_distribution<int>(0, afterSaves ? 5000 : 40000)(rng)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child that stopped by itself failed a save or could not open the library.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        for (const CommitReport& r : ReadReports(fds[0]))
            reports.push_back(r);
        close(fds[0]);

        int64_t lastCommit = 0;
        for (const CommitReport& r : reports) {
            committed.push_back(r.id);
            lastCommit = std::max(lastCommit, r.committedAtNs);
        }
        if (!reports.empty()) {
            ++roundsWithCommits;
            EXPECT_EQ(FilesOlderThan(folder, "Songs4.db", lastCommit), std::vector<std::string>{});
        }
        // Songs the killed save may have written after its last report have ids from here on.
        nextId += 1000;

        CDbSession s;
        ASSERT_TRUE(OpenJetDatabase(s, path, false));
        {
            CDbStatement check(s, "PRAGMA integrity_check");
            ASSERT_TRUE(check.Step());
            EXPECT_EQ(check.ColumnUtf8(0), "ok");
        }
        for (int id : committed)
            EXPECT_GT(FindSongRecordByTitleAndId(wxString::Format("Killed song %d", id), SongIdOf(id), &s), 0)
                << "committed song " << id << " is missing";
        // Every song in the file is whole: a save is all or nothing, and so is a batch.
        EXPECT_EQ(CountRows(s, "SELECT COUNT(*) FROM Songs WHERE Cue IS NULL OR (SELECT COUNT(*) FROM Verses "
                               "WHERE Verses.Record=Songs.Record)<>? OR (SELECT COUNT(*) FROM PlayOrder "
                               "WHERE PlayOrder.Record=Songs.Record)<>?",
                          {kStanzas, kStanzas}),
                  0);
        if (batches) {
            // Each batch of this round starts at a multiple of kBatch from the round's first id.
            const int first = nextId - 1000;
            EXPECT_EQ(CountRows(s, "WITH ids(n) AS (SELECT CAST(substr(SongID,3) AS INTEGER) FROM Songs "
                                   "WHERE SongID LIKE 'K-%') "
                                   "SELECT COUNT(*) FROM ids a WHERE a.n BETWEEN ? AND ?+999 AND (a.n-?)%? = 0 "
                                   "AND (SELECT COUNT(*) FROM ids b WHERE b.n BETWEEN a.n+1 AND a.n+?)<>?",
                              {first, first, first, kBatch, kBatch - 1, kBatch - 1}),
                      0);
            EXPECT_EQ(CountRows(s, "SELECT COUNT(*) FROM Songs WHERE SongID LIKE 'K-%' AND "
                                   "CAST(substr(SongID,3) AS INTEGER) BETWEEN ? AND ?+999",
                              {first, first}) % kBatch,
                      0);
        }
        // The last song reported is readable whole.
        if (!reports.empty()) {
            const int id = reports.back().id;
            CSongLibraryState& lib = TheSongLibrary();
            lib.SongLibraryPath = path;
            UpgradeSongLibrarySchema(false);
            ASSERT_TRUE(lib.SongLibraryReady);
            CLyricItem song;
            ASSERT_TRUE(LoadFromSongLibrary(song, lib.SongLibrarySession,
                                            FindSongRecordInLibrary(wxString::Format("Killed song %d", id), SongIdOf(id)),
                                            false, false));
            const auto expected = KilledSong(id);
            EXPECT_EQ(song.SongTitle, expected->SongTitle);
            EXPECT_EQ(song.Groups, expected->Groups);
            ASSERT_EQ(song.Content.size(), expected->Content.size());
            for (size_t i = 0; i < song.Content.size(); ++i)
                EXPECT_EQ(song.Content[i].Text, expected->Content[i].Text);
            lib.Close();
        }
        s.Close();
        // Once the library was opened again, a journal of the killed save that could undo
        // anything has been rolled back; one killed before it was synced (its header still
        // zero) never touched the file and waits for the next write to be reused.
        EXPECT_FALSE(HasHotJournal(folder + "/Songs4.db-journal"));
    }
    // Every round that waited for saves killed after commits (24 of the 50); the random
    // ones may all have come before the first commit on a busy machine.
    EXPECT_GE(roundsWithCommits, roundsThatWaited);
}

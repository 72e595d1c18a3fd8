// Newer wins between a lyric cue and its song's library record.
#include "library/SongLoadSave.h"
#include "library/UpdateLyricDialog.h"
#include "library/tests/LibraryTestSupport.h"
#include "model/LyricItem.h"

#include <gtest/gtest.h>

namespace {

class NewerWinsTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        OpenNewLibrary();
        library.SongTitle = cue.SongTitle = "Amazing Grace";
        library.SongID = cue.SongID = "22";
        library.Author = "Library author";
        cue.Author = "Cue author";
        CVerse10WithText stanza(1, 0);
        stanza.Text = "Amazing grace how sweet the sound";
        library.Content.push_back(stanza);
        cue.Content.push_back(stanza);
        ASSERT_TRUE(SaveSongToLibrary(library, true));
        SetUpdateSongEverywhereHandler([this](const CLyricItem& song) { updated.push_back(song.Author); });
        dialog.CueSong = &cue;
        dialog.LibrarySong = &library;
    }
    void TearDown() override
    {
        SetUpdateSongEverywhereHandler(nullptr);
        LibraryTest::TearDown();
    }
    wxString StoredAuthor()
    {
        const int record = FindSongRecordInLibrary("Amazing Grace", "22");
        CLyricItem stored;
        EXPECT_TRUE(LoadFromSongLibrary(stored, Lib(), record, false, false));
        return stored.Author;
    }

    CLyricItem cue, library;
    CUpdateLyricDialog dialog;
    std::vector<wxString> updated;
};

TEST_F(NewerWinsTest, OlderCueTakesTheRecordUnlessItIsKept)
{
    cue.ModificationTime = 100;
    library.ModificationTime = 200;
    dialog.KeepCue = 1;
    EXPECT_FALSE(dialog.SynchronizeWithMoreRecent());
    EXPECT_EQ(cue.Author, "Cue author");

    dialog.KeepCue = 0;
    EXPECT_TRUE(dialog.SynchronizeWithMoreRecent());
    EXPECT_EQ(cue.Author, "Library author");
    EXPECT_EQ(cue.ModificationTime, 200);
    EXPECT_TRUE(updated.empty());
    EXPECT_EQ(StoredAuthor(), "Library author");
}

TEST_F(NewerWinsTest, NewerCueIsSavedAndItsCopiesFollow)
{
    cue.ModificationTime = 300;
    library.ModificationTime = 200;
    EXPECT_FALSE(dialog.SynchronizeWithMoreRecent());
    EXPECT_EQ(StoredAuthor(), "Cue author");
    EXPECT_EQ(updated, std::vector<wxString>{"Cue author"});
    EXPECT_EQ(cue.Author, "Cue author");
}

TEST_F(NewerWinsTest, LockedLibraryAndEqualTimesChangeNothing)
{
    cue.ModificationTime = 300;
    library.ModificationTime = 200;
    TheSongLibrary().SetLocked(true);
    EXPECT_FALSE(dialog.SynchronizeWithMoreRecent());
    TheSongLibrary().SetLocked(false);
    EXPECT_EQ(StoredAuthor(), "Library author");
    EXPECT_TRUE(updated.empty());

    cue.ModificationTime = library.ModificationTime = 200;
    EXPECT_FALSE(dialog.SynchronizeWithMoreRecent());
    EXPECT_EQ(cue.Author, "Cue author");
    EXPECT_EQ(StoredAuthor(), "Library author");
    EXPECT_TRUE(updated.empty());
}

} // namespace

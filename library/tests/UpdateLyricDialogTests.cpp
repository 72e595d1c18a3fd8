// Newer wins between a lyric cue and its song's library record.
#include "library/Reconcile.h"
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

// The window's parts answered by the test: what was asked is counted.
class AnsweringDialog : public CUpdateLyricDialog {
public:
    bool RunModal() override
    {
        ++shown;
        return modalResult;
    }
    bool Confirm(const wxString&, const wxString&) override
    {
        ++confirmations;
        return confirm;
    }
    bool AskApplyToAllCopies(const CLyricItem&) override
    {
        ++copiesAsked;
        return applyToAll;
    }
    bool PromptSaveToLibrary(CLyricItem&, bool) override
    {
        ++prompted;
        return false;
    }
    int shown = 0, confirmations = 0, copiesAsked = 0, prompted = 0;
    bool modalResult = false, confirm = true, applyToAll = true;
};

class UpdateAgainstLibraryTest : public NewerWinsTest {
protected:
    bool Update(int synchronize, int version = 40, const CLyricItem* copy = nullptr, bool locked = false)
    {
        return UpdateLyricCueAgainstLibrary(asking, reconcile, cue, copy, version, false, locked, synchronize);
    }
    AnsweringDialog asking;
    CSongLibraryReconcile reconcile;
};

// The synchronize setting picks who decides: 0 the newer copy (asking for a cue of an
// older script), 1 the user, 2 nobody; a remembered answer holds for the pass.
TEST_F(UpdateAgainstLibraryTest, TheSettingDecidesWhoChooses)
{
    cue.ModificationTime = 100;
    library.ModificationTime = 200;
    EXPECT_FALSE(Update(2, 40, &library));
    EXPECT_EQ(cue.Author, "Cue author");

    EXPECT_FALSE(Update(1));   // the record is looked up; the user leaves it
    EXPECT_EQ(asking.shown, 1);
    EXPECT_FALSE(Update(0, 30));   // an older script's cue is asked about too
    EXPECT_EQ(asking.shown, 2);
    EXPECT_EQ(cue.Author, "Cue author");

    EXPECT_TRUE(Update(0, 40, &library));   // newer wins without asking
    EXPECT_EQ(asking.shown, 2);
    EXPECT_EQ(cue.Author, "Library author");

    // Walking several cues of one song: one question for all of them.
    auto second = [&] {
        cue.Author = "Second author";
        cue.ModificationTime = 50;
    };
    second();
    EXPECT_TRUE(Update(1, 40, &library));
    EXPECT_EQ(asking.copiesAsked, 1);
    EXPECT_EQ(asking.RememberedAnswer, CUpdateLyricDialog::AnswerRefresh);
    second();
    EXPECT_TRUE(Update(1, 40, &library));
    EXPECT_EQ(asking.copiesAsked, 1);
    EXPECT_EQ(cue.Author, "Library author");

    asking.RememberedAnswer = CUpdateLyricDialog::AnswerIgnore;
    second();
    EXPECT_FALSE(Update(1, 40, &library));
    EXPECT_EQ(cue.Author, "Second author");
    EXPECT_EQ(asking.shown, 2);
}

// Refresh keeps the cue's number and asks first when the cue is the newer one; Update
// asks first when the record is newer; a No leaves everything; "process all" remembers.
TEST_F(UpdateAgainstLibraryTest, ChoicesConfirmAgainstTheNewerSideAndRemember)
{
    cue.UniqueNumber = 77;
    cue.ModificationTime = 300;
    library.ModificationTime = 200;
    asking.CueSong = &cue;
    asking.LibrarySong = &library;
    asking.confirm = false;
    EXPECT_FALSE(asking.ApplyChoice(CUpdateLyricDialog::AnswerRefresh, false, false));
    EXPECT_EQ(cue.Author, "Cue author");
    asking.confirm = true;
    asking.ProcessAll = true;
    EXPECT_TRUE(asking.ApplyChoice(CUpdateLyricDialog::AnswerRefresh, false, false));
    EXPECT_EQ(cue.Author, "Library author");
    EXPECT_EQ(cue.UniqueNumber, 77);
    EXPECT_EQ(asking.confirmations, 2);
    EXPECT_EQ(asking.RememberedAnswer, CUpdateLyricDialog::AnswerRefresh);

    // Update of a record newer than the cue: confirmed, then saved and spread.
    AnsweringDialog fresh;
    cue.Author = "Edited author";
    cue.ModificationTime = 100;
    fresh.CueSong = &cue;
    fresh.LibrarySong = &library;
    fresh.confirm = false;
    EXPECT_FALSE(fresh.ApplyChoice(CUpdateLyricDialog::AnswerUpdate, false, false));
    EXPECT_EQ(StoredAuthor(), "Library author");
    fresh.confirm = true;
    EXPECT_FALSE(fresh.ApplyChoice(CUpdateLyricDialog::AnswerUpdate, false, false));
    EXPECT_EQ(StoredAuthor(), "Edited author");
    EXPECT_EQ(updated, std::vector<wxString>{"Edited author"});
}

// A cue without a record: added without asking under newer-wins (the finders are told),
// offered to the user under "let me choose", left while the library is locked.
TEST_F(UpdateAgainstLibraryTest, ACueWithoutARecordIsAddedOrOffered)
{
    cue.SongTitle = "New Song";
    cue.SongID = "N-1";
    TheSongLibrary().SetLocked(true);
    EXPECT_FALSE(Update(0));
    TheSongLibrary().SetLocked(false);
    EXPECT_LE(FindSongRecordInLibrary("New Song", "N-1"), 0);

    EXPECT_FALSE(Update(1));
    EXPECT_EQ(asking.prompted, 1);
    EXPECT_FALSE(Update(0));
    EXPECT_GT(FindSongRecordInLibrary("New Song", "N-1"), 0);
    EXPECT_EQ(asking.AddedTitle, "New Song");
    EXPECT_EQ(asking.AddedSongId, "N-1");
}

// The library's one look-up tells a song without a record (offered or added) from a
// record that cannot be read (left alone), whatever the program's own library holds.
TEST_F(UpdateAgainstLibraryTest, TheLibraryTellsAMissingRecordFromAnUnreadableOne)
{
    class OneAnswerLibrary : public IReconcileLibrary {
    public:
        explicit OneAnswerLibrary(SongLoad answer) : m_answer(answer) {}
        bool IsWritable() const override { return true; }
        SongLoad LoadSong(const wxString&, const wxString&, CLyricItem&, bool) override
        {
            ++loads;
            return m_answer;
        }
        bool SaveSong(CLyricItem&) override
        {
            ++saves;
            return true;
        }
        int loads = 0, saves = 0;

    private:
        SongLoad m_answer;
    };
    struct Case {
        SongLoad load;
        int synchronize;
        int prompted, saves;
    };
    const Case cases[] = {
        {SongLoad::NoRecord, 1, 1, 0},
        {SongLoad::NoRecord, 0, 0, 1},
        {SongLoad::Unreadable, 1, 0, 0},
        {SongLoad::Unreadable, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "load " << static_cast<int>(c.load) << " synchronize " << c.synchronize);
        // "Amazing Grace" 22 has a record in the program's library; the library handed in
        // has the last word.
        OneAnswerLibrary answering(c.load);
        AnsweringDialog dialog;
        EXPECT_FALSE(UpdateLyricCueAgainstLibrary(dialog, answering, cue, nullptr, 40, false, false, c.synchronize));
        EXPECT_EQ(answering.loads, 1);
        EXPECT_EQ(dialog.prompted, c.prompted);
        EXPECT_EQ(answering.saves, c.saves);
        EXPECT_EQ(dialog.AddedTitle, c.saves ? wxString("Amazing Grace") : wxString());
    }
}

} // namespace

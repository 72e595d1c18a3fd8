// A lyric cue's song written back by the cue properties box: saved in place, renamed
// (new record, old one gone, together), refused when the new name is taken or the title
// or song id is missing, and left alone when the library does not hold it.
#include "cueeditor/box/SongSave.h"

#include "library/SongLoadSave.h"
#include "library/tests/LibraryTestSupport.h"
#include "model/LyricItem.h"

namespace {

// Builds a song with one stanza and one slide that agree in type, number and text. The title goes
// into both the song title and the cue title, and the caller owns the result.
std::unique_ptr<CLyricItem> Song(const wxString& title, const wxString& id)
{
    auto song = std::make_unique<CLyricItem>();
    song->SongTitle = title;
    song->SetTitle(title);
    song->SongID = id;
    CVerse10WithText stanza(1, SlideVerse);
    stanza.Text = "Line one";
    song->Content.push_back(stanza);
    CVerse slide(SlideVerse);
    slide.Number = 1;
    slide.Text = "Line one";
    song->Slides.Add(slide);
    return song;
}

// Gives each test a new library with two songs: "Old Title", which the tests edit, and "Taken",
// whose name they collide with.
class SongSaveTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        OpenNewLibrary();
        // In test mode message boxes are recorded instead of waiting for an answer, and Shown()
        // reads them back.
        MessageBoxTestMode::Enable(true);
        auto stored = Song("Old Title", "S-1");
        ASSERT_TRUE(SaveSongToLibrary(*stored, true));
        auto other = Song("Taken", "S-2");
        ASSERT_TRUE(SaveSongToLibrary(*other, true));
    }
    std::vector<wxString> Shown()
    {
        std::vector<wxString> texts;
        for (const MessageBoxRequest& r : MessageBoxTestMode::Shown())
            texts.push_back(r.text);
        return texts;
    }
};

} // namespace

TEST_F(SongSaveTest, ARenamedSongReplacesItsOldRecord)
{
    auto song = Song("New Title", "S-1");
    // The song carries the new name, and the last two arguments say under which name its record is
    // stored. Without them the old record could not be found and replaced.
    ASSERT_TRUE(SaveEditedSong(*song, "Old Title", "S-1"));
    // A record found gives an index from 0 up; a negative result means there is none.
    EXPECT_GE(FindSongRecordInLibrary("New Title", "S-1"), 0);
    EXPECT_LT(FindSongRecordInLibrary("Old Title", "S-1"), 0);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(SongSaveTest, RefusalsChangeNothing)
{
    struct Case { wxString title, id; const char* message; };
    for (const Case& c : {Case{"Taken", "S-2", "A record with such Title and ID already exists in the database."},
                          Case{"", "S-1", "A song must have a Song Title and ID.\nPlease enter the missing "
                                          "information on the Data tab."}}) {
        // The recorded boxes add up, so they are cleared for each case to let the count of one
        // hold.
        MessageBoxTestMode::Clear();
        auto song = Song(c.title, c.id);
        EXPECT_FALSE(SaveEditedSong(*song, "Old Title", "S-1"));
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(Shown()[0], c.message);
        // Neither the edited record nor the one that owns the name may be lost by a refused save.
        EXPECT_GE(FindSongRecordInLibrary("Old Title", "S-1"), 0);
        EXPECT_GE(FindSongRecordInLibrary("Taken", "S-2"), 0);
    }
}

TEST_F(SongSaveTest, ASongOutsideTheLibraryOrALockedLibraryIsLeftAlone)
{
    auto song = Song("Elsewhere", "S-9");
    // True here means there was nothing to refuse, not that a record was written: the lookup after
    // it finds none.
    EXPECT_TRUE(SaveEditedSong(*song, "Elsewhere", "S-9"));
    EXPECT_LT(FindSongRecordInLibrary("Elsewhere", "S-9"), 0);
    TheSongLibrary().SetLocked(true);
    auto renamed = Song("Locked Name", "S-1");
    // A locked library also gives true, and the record keeps its old name.
    EXPECT_TRUE(SaveEditedSong(*renamed, "Old Title", "S-1"));
    TheSongLibrary().SetLocked(false);
    EXPECT_GE(FindSongRecordInLibrary("Old Title", "S-1"), 0);
    EXPECT_LT(FindSongRecordInLibrary("Locked Name", "S-1"), 0);
}

TEST_F(SongSaveTest, OnlySavedSongsAreAnnouncedUnderTheirSavedNames)
{
    std::vector<wxString> heard;
    // The handler holds a reference to the local list, so it has to be taken off again before the
    // test returns.
    SetEditedSongSavedHandler([&](const wxString& title, const wxString& id) { heard.push_back(title + "|" + id); });
    auto inPlace = Song("Old Title", "S-1");
    ASSERT_TRUE(SaveEditedSong(*inPlace, "Old Title", "S-1"));
    auto renamed = Song("Renamed", "S-1");
    ASSERT_TRUE(SaveEditedSong(*renamed, "Old Title", "S-1"));
    auto taken = Song("Taken", "S-2");
    // The record is now called "Renamed", so that is the stored name to pass from here on.
    EXPECT_FALSE(SaveEditedSong(*taken, "Renamed", "S-1"));
    auto outside = Song("Elsewhere", "S-9");
    EXPECT_TRUE(SaveEditedSong(*outside, "Elsewhere", "S-9"));
    SetEditedSongSavedHandler(nullptr);
    // Four saves give two announcements. The refused one is silent, and so is the song outside the
    // library, although its save returned true.
    EXPECT_EQ(heard, (std::vector<wxString>{"Old Title|S-1", "Renamed|S-1"}));
}

// Reconciling lyric cues with the song library over a small library of songs kept in the
// test: grouping by title and song id, the newer copy winning, locked cues and a locked
// library, added records, the counters of the single-cue comparison.
#include "library/Reconcile.h"
#include "model/LyricItem.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// A library held in memory that keeps only a modification time for each song, under the key title,
// bar, song id. The key is compared exactly, so "U-1" and "u-1" are two records. Nothing else of a
// saved song survives, so these tests can judge a record by its time alone.
class FakeLibrary : public IReconcileLibrary {
public:
    bool IsWritable() const override { return writable; }
    SongLoad LoadSong(const wxString& title, const wxString& songId, CLyricItem& copy, bool) override
    {
        // This set is looked at before the map, so a key listed here is Unreadable whether or not
        // songs has an entry for it. The copy is filled in only on Loaded.
        if (unreadable.count(title + "|" + songId))
            return SongLoad::Unreadable;
        const auto found = songs.find(title + "|" + songId);
        if (found == songs.end())
            return SongLoad::NoRecord;
        copy.SongTitle = title;
        copy.SongID = songId;
        copy.CreateTime = 1;
        copy.ModificationTime = found->second;
        return SongLoad::Loaded;
    }
    bool SaveSong(CLyricItem& song) override
    {
        // Creates the record when the key is new and overwrites it otherwise. The writable flag is
        // not consulted, so a write to a locked library would go through and show up in saves.
        songs[song.SongTitle + "|" + song.SongID] = song.ModificationTime;
        ++saves;
        return true;
    }
    // Counts the calls, not the songs that were added.
    void SongsAdded() override { ++added; }
    std::map<wxString, int64_t> songs;
    std::set<wxString> unreadable;
    bool writable = true;
    int saves = 0;
    int added = 0;
};

std::unique_ptr<CLyricItem> Cue(const wxString& title, const wxString& id, int64_t modified)
{
    auto cue = std::make_unique<CLyricItem>();
    cue->SongTitle = title;
    cue->SongID = id;
    cue->ModificationTime = modified;
    return cue;
}

class ReconcileTest : public ::testing::Test {
protected:
    // The callback plays the holder of a cue: it notes which cue was refreshed and takes over only
    // the time, which is enough for the cue to match its record afterwards. It writes to
    // refreshed, which is declared after data and so does not exist yet while data is being
    // constructed.
    ReconcileTest()
        : data(library, [this](int holder, CLyricItem* cue, const CLyricItem& source) {
              refreshed.push_back({holder, cue});
              cue->ModificationTime = source.ModificationTime;
          })
    {
    }
    FakeLibrary library;
    CReconcileDataNew data;
    std::vector<std::pair<int, CLyricItem*>> refreshed;
};

TEST_F(ReconcileTest, CuesGroupBySongAndIdsDifferingInCaseMakeTwoGroups)
{
    library.songs["Grace|U-0005-1"] = 100;
    auto a = Cue("Grace", "U-0005-1", 100);
    auto b = Cue("Grace", "u-0005-1", 100);
    auto c = Cue("Grace", "U-0005-1", 120);
    data.AddLyricItem(a.get(), kHolderScript, false);
    data.AddLyricItem(b.get(), kHolderCueDeck, false);
    data.AddLyricItem(c.get(), kHolderCueDeck, true);
    ASSERT_EQ(data.size(), 2u);
    // The library's own copy is an entry of the group too, which makes three with cues a and c. It
    // comes first, so a has index 1 and c index 2.
    EXPECT_EQ(data[0].size(), 3u);
    EXPECT_EQ(data[0].Library().ModificationTime, 100);
    EXPECT_TRUE(data[1].IsLibraryMissing());
    EXPECT_EQ(data[0].IndexOfItem(c.get()), 2);
    EXPECT_TRUE(data[0].HasDifferences());
    // A locked cue still counts for the newest time: c gives 120 although the record has 100. A
    // song without a group gives 0.
    EXPECT_EQ(data.GetNewestTimeOfSong(*a), 120);
    EXPECT_EQ(data.GetNewestTimeOfSong(*Cue("Other", "X", 1)), 0);
}

TEST_F(ReconcileTest, TheNewestCueWinsAndLockedCuesStayAsTheyAre)
{
    library.songs["Grace|U-1"] = 100;
    auto newer = Cue("Grace", "U-1", 300);
    auto older = Cue("Grace", "U-1", 50);
    auto locked = Cue("Grace", "U-1", 60);
    data.AddLyricItem(older.get(), kHolderScript, false);
    data.AddLyricItem(newer.get(), kHolderCueDeck, false);
    data.AddLyricItem(locked.get(), kHolderCueDeck, true);
    // The record at 100 meets cues of 50, 300 and a locked 60. The 300 is saved, the 50 is
    // refreshed to it, the cue that supplied 300 needs no refresh and the locked one is passed
    // over.
    data.ResolveGroups();
    // The record takes the newest cue; the older unlocked cue follows it.
    EXPECT_EQ(library.songs["Grace|U-1"], 300);
    EXPECT_EQ(data[0].Library().ModificationTime, 300);
    ASSERT_EQ(refreshed.size(), 1u);
    EXPECT_EQ(refreshed[0].first, kHolderScript);
    EXPECT_EQ(refreshed[0].second, older.get());
    EXPECT_EQ(locked->ModificationTime, 60);
    // Updating a record that already existed is not an addition, so SongsAdded is not called.
    EXPECT_EQ(library.added, 0);
}

TEST_F(ReconcileTest, ALockedLibraryIsNeverWritten)
{
    library.writable = false;
    library.songs["Grace|U-1"] = 200;
    auto newer = Cue("Grace", "U-1", 300);
    auto older = Cue("Grace", "U-1", 100);
    data.AddLyricItem(newer.get(), kHolderScript, false);
    // The cue at 300 is newer than the record at 200 but cannot be saved. It is not set back to
    // 200 either, so the user's newer text stays.
    data.ResolveGroups();
    EXPECT_EQ(library.saves, 0);
    EXPECT_TRUE(refreshed.empty());
    data.AddLyricItem(older.get(), kHolderQuickLyrics, false);
    // The first entry is the library's copy, which carries the lock of a library that is not
    // writable.
    EXPECT_TRUE(data[0].front().locked);
}

TEST_F(ReconcileTest, AMissingRecordIsAddedAndTheFindersAreTold)
{
    auto cue = Cue("New Song", "U-9", 40);
    data.AddLyricItem(cue.get(), kHolderScript, false);
    ASSERT_TRUE(data[0].IsLibraryMissing());
    // A missing record has the time -1, below the time of any cue here, so the cue wins the
    // comparison.
    EXPECT_EQ(data[0].Library().ModificationTime, -1);
    // The missing record counts in the call with false but not in the one with true, as no song
    // has been marked.
    EXPECT_TRUE(data.HasDifferences(false));
    EXPECT_FALSE(data.HasDifferences(true));
    data.ResolveGroups();
    EXPECT_EQ(library.songs["New Song|U-9"], 40);
    EXPECT_FALSE(data[0].IsLibraryMissing());
    EXPECT_EQ(library.added, 1);
    EXPECT_FALSE(data.HasDifferences(false));
}

TEST_F(ReconcileTest, MarkedSongsRefreshTheQuickLyricsDeckAndCountAlone)
{
    library.songs["A|1"] = 100;
    library.songs["B|2"] = 100;
    auto quick = Cue("A", "1", 50);
    auto script = Cue("A", "1", 100);
    auto other = Cue("B", "2", 70);
    data.AddLyricItem(quick.get(), kHolderQuickLyrics, false);
    data.AddLyricItem(script.get(), kHolderScript, false);
    data.AddLyricItem(other.get(), kHolderScript, false);
    // Marking is enough to refresh the quick cue from 50 to the record's 100; ResolveGroups is not
    // called. The cue of B keeps its 70 against 100, and as B is not marked only the call with
    // false sees that difference.
    data.MarkScriptSongs({script.get()});
    EXPECT_TRUE(data.songsMarked);
    ASSERT_EQ(refreshed.size(), 1u);
    EXPECT_EQ(refreshed[0].second, quick.get());
    EXPECT_FALSE(data.HasDifferences(true));
    EXPECT_TRUE(data.HasDifferences(false));
}

TEST_F(ReconcileTest, AMovedEntryFindsTheGroupOfItsNewSong)
{
    library.songs["A|1"] = 100;
    auto cue = Cue("A", "1", 100);
    data.AddLyricItem(cue.get(), kHolderScript, false);
    // The id changes while the cue still sits in the group of "1", so the entry has to be moved by
    // its position: group 0, entry 1. The old group has no cue left and disappears, which keeps
    // the size at 1.
    cue->SongID = "1-2";
    data.MoveItemToOwnGroup(0, 1);
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].Library().SongID, "1-2");
    EXPECT_EQ(data[0].IndexOfItem(cue.get()), 1);
}

TEST_F(ReconcileTest, SingleCuesAreCountedAndFoundOutOfDate)
{
    library.songs["A|1"] = 100;
    int counters[3] = {0, 0, 0};
    CompareLyricWithLibrary(library, counters, *Cue("A", "1", 150), nullptr);
    CompareLyricWithLibrary(library, counters, *Cue("A", "1", 50), nullptr);
    CompareLyricWithLibrary(library, counters, *Cue("A", "1", 100), nullptr);
    CompareLyricWithLibrary(library, counters, *Cue("Gone", "7", 100), nullptr);
    CompareLyricWithLibrary(library, counters, *Cue("", "", 100), nullptr);
    // A record that is there but does not load is neither missing nor compared.
    library.unreadable.insert("Torn|9");
    CompareLyricWithLibrary(library, counters, *Cue("Torn", "9", 100), nullptr);
    // Six calls leave a total of three: the newer, the older and the missing song count once each,
    // while the equal cue, the cue without title and id and the unreadable record add nothing.
    EXPECT_EQ(counters[0], 1);
    EXPECT_EQ(counters[1], 1);
    EXPECT_EQ(counters[2], 1);

    // With false as second argument the comparison is off, so even a time of 5 against 100 is not
    // reported.
    EXPECT_FALSE(IsLyricCueOutOfDate(library, false, *Cue("A", "1", 5), nullptr));
    EXPECT_TRUE(IsLyricCueOutOfDate(library, true, *Cue("A", "1", 5), nullptr));
    EXPECT_FALSE(IsLyricCueOutOfDate(library, true, *Cue("A", "1", 100), nullptr));
    EXPECT_TRUE(IsLyricCueOutOfDate(library, true, *Cue("Gone", "7", 100), nullptr));
    EXPECT_FALSE(IsLyricCueOutOfDate(library, true, *Cue("", "", 100), nullptr));
    // Relies on the "Torn|9" entry made above. An unreadable record gives no time to compare, so
    // the cue is not called out of date, unlike one whose record is missing.
    EXPECT_FALSE(IsLyricCueOutOfDate(library, true, *Cue("Torn", "9", 100), nullptr));
    EXPECT_EQ(FormatReconcileTime(-1), "Missing");
}

} // namespace

// The program's library reads a song's time from the head of its stored document: the
// time is the one the whole song gives, for any title, and a record without a document
// is read whole.
#include "library/tests/LibraryTestSupport.h"

namespace {

class LibrarySongTimeTest : public LibraryTest {};

TEST_F(LibrarySongTimeTest, TimeReadAloneIsTheTimeOfTheWholeSong)
{
    OpenNewLibrary();
    struct Case {
        const char* name;
        wxString title;
        int64_t modified;
        bool withoutDocument;
    };
    // Long titles with escaped and multi-byte characters push the time far into the head.
    wxString longTitle;
    // Each round adds eight characters, so 32 rounds reach 256 and the cut leaves exactly 250.
    while (longTitle.length() < 250)
        longTitle += wxString::FromUTF8("<&\"ñ€𝄞> ");
    longTitle.Truncate(250);
    const Case cases[] = {
        {"plain title", "Amazing love", 1700000123, false},
        {"long escaped title", longTitle, 1600000456, false},
        {"record without a document", "Old record", 1500000789, true},
    };
    CSongLibraryReconcile library;
    for (const Case& c : cases) {
        CLyricItem song;
        song.SongTitle = c.title;
        song.SetTitle(c.title);
        song.SongID = "ID-1";
        song.Content.push_back(CVerse10WithText(1, SlideVerse));
        song.Content.back().Text = "A line";
        song.ModificationTime = c.modified;
        ASSERT_TRUE(SaveSongToLibrary(song, true)) << c.name;
        const int record = FindSongRecordInLibrary(c.title, "ID-1");
        ASSERT_GT(record, 0) << c.name;
        if (c.withoutDocument)
            ExecuteSql(Lib(), "UPDATE Songs SET Cue=NULL WHERE Record=?", {record});

        CLyricItem whole;
        ASSERT_EQ(library.LoadSong(c.title, "ID-1", whole, false), SongLoad::Loaded) << c.name;
        // No case uses -5, so a call that reports Loaded without setting the time is caught.
        int64_t time = -5;
        EXPECT_EQ(library.LoadSongTime(c.title, "ID-1", time), SongLoad::Loaded) << c.name;
        EXPECT_EQ(time, whole.ModificationTime) << c.name;
        // Without a document only the agreement of the two ways of reading is required, not the
        // time that was saved.
        if (!c.withoutDocument) {
            EXPECT_EQ(time, c.modified) << c.name;
        }

        CLyricItem cue;
        cue.SongTitle = c.title;
        cue.SongID = "ID-1";
        cue.ModificationTime = whole.ModificationTime;
        EXPECT_FALSE(IsLyricCueOutOfDate(library, true, cue, nullptr)) << c.name;
        // A cue 60 newer than its record is out of date as well: the times must be equal,
        // whichever side is ahead.
        cue.ModificationTime += 60;
        EXPECT_TRUE(IsLyricCueOutOfDate(library, true, cue, nullptr)) << c.name;
    }
    int64_t time = 0;
    EXPECT_EQ(library.LoadSongTime("Not there", "ID-1", time), SongLoad::NoRecord);
}

} // namespace

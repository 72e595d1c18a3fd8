// The recent-value lists: media source lists with fixed entries, the recent strings of
// an editable combo and the typed history of a combo, each against a profile in memory.
#include "controls/MRUList.h"

#include "platform/Profile.h"

#include <gtest/gtest.h>
#include <wx/file.h>
#include <wx/filename.h>

#include <map>

namespace {

// Drives the recent-value lists through an in-memory store and a vector-backed combo, so a test
// can seed keys, act on a list and then inspect both the list and what was written. MemoryProfile
// keeps a map from section and key to text. VectorCombo keeps rows, tips and a selection that the
// fill and history code changes through IComboItems. The fixture installs callbacks that read its
// own fields, so a test sets drives, placeholders or parent before the call that depends on them.
// In the CMRUArray tests Load comes first, because it puts in the fixed entries that later indexes
// count from.
class MemoryProfile : public IProfileValues {
public:
    wxString GetProfileString(const wxString& section, const wxString& key, const wxString& def) override
    {
        const auto found = values.find({section, key});
        return found == values.end() ? def : found->second;
    }
    int GetProfileInt(const wxString& section, const wxString& key, int def) override
    {
        // Starts at the default because ToLong fails on the empty text of a missing key and then
        // leaves the value as it was.
        long value = def;
        GetProfileString(section, key, "").ToLong(&value);
        return static_cast<int>(value);
    }
    bool WriteProfileString(const wxString& section, const wxString& key, const wxString& value) override
    {
        values[{section, key}] = value;
        // Counts calls and not distinct keys, so a test can tell that nothing was written at all,
        // even when a write would have repeated the stored value.
        ++writes;
        return true;
    }
    bool WriteProfileInt(const wxString& section, const wxString& key, int value) override
    {
        return WriteProfileString(section, key, wxString::Format("%d", value));
    }
    // The map's operator[] inserts an empty text for an absent pair. Asking for a missing key
    // therefore makes values.size() grow, so tests that check the size do so before such a lookup
    // or ask only for keys that exist. An empty result also cannot tell a missing key from one
    // stored empty.
    wxString Get(const wxString& section, const wxString& key) { return values[{section, key}]; }
    std::map<std::pair<wxString, wxString>, wxString> values;
    int writes = 0;
};

// Rows and tips are parallel vectors: each method that adds or removes a row does the same to
// both, or a tip would end up on the wrong row.
class VectorCombo : public IComboItems {
public:
    int GetCount() const override { return static_cast<int>(items.size()); }
    wxString GetString(int i) const override { return items[static_cast<size_t>(i)]; }
    int Append(const wxString& text) override
    {
        items.push_back(text);
        tips.emplace_back();
        return GetCount() - 1;
    }
    void Insert(int i, const wxString& text) override
    {
        items.insert(items.begin() + i, text);
        tips.insert(tips.begin() + i, wxString());
    }
    // Leaves the selection number alone, as Insert does, so code that shifts rows has to set the
    // selection itself. Only Clear resets it to -1.
    void Delete(int i) override
    {
        items.erase(items.begin() + i);
        tips.erase(tips.begin() + i);
    }
    void Clear() override
    {
        items.clear();
        tips.clear();
        selection = -1;
    }
    int GetSelection() const override { return selection; }
    void SetSelection(int i) override { selection = i; }
    // The row must exist already, since the index is not checked; Append returns the index to use
    // here.
    void SetTip(int i, const wxString& tip) override { tips[static_cast<size_t>(i)] = tip; }
    std::vector<wxString> items;
    std::vector<wxString> tips;
    int selection = -1;
};

const wxString kSection = "Properties MRU";

class MRUListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MRUListContext context;
        // The callbacks capture the fixture and not its values, so a change made in the middle of
        // a test is seen by the next call.
        context.opticalDriveCount = [this] { return drives; };
        context.captureDeviceNames = [] { return std::vector<wxString>{"Camera", "Camera (2)"}; };
        context.bookBackPlaceholders = [this] { return placeholders; };
        context.loadBookBackPlaceholders = [this] {
            // Counting the loads lets a test tell a fresh load of the placeholders from a reuse of
            // those already there.
            ++placeholderLoads;
            placeholders = {"Hymns(BB)", "Choruses(BB)"};
        };
        context.bookBacksParentFolder = [this] { return parent; };
        SetMRUListContext(std::move(context));
    }
    // The installed callbacks hold a pointer to this fixture, and GoogleTest destroys it after the
    // test, so they are replaced before that happens.
    void TearDown() override { SetMRUListContext({}); }

    int drives = 0;
    // Stays empty until a test fills it or the load callback runs.
    std::vector<wxString> placeholders;
    int placeholderLoads = 0;
    wxString parent;
};

} // namespace

TEST_F(MRUListTest, FixedEntriesPerKind)
{
    struct Case {
        int kind;
        int drives;
        std::vector<wxString> fixed;
    };
    const Case cases[] = {
        {MRU_TEXT, 0, {"(embedded text)"}},
        {MRU_GRAPHIC, 0, {}},
        {MRU_VIDEO, 0, {}},
        {MRU_VIDEO, 1, {"DVD"}},
        {MRU_BACKGROUND, 0, {"(Inherit from current)", "(Inherit from stanza)", "(Inherit from cue)", "(color)"}},
        {MRU_SOUNDTRACK, 0, {"(none)"}},
        {MRU_CAPTURE, 0, {"Camera", "Camera (2)"}},
        {MRU_BIBLEBACKGROUND, 0, {}},
        {MRU_PDF, 0, {}},
    };
    for (const Case& c : cases) {
        // Set before Load, because the video list gets its "DVD" entry there: none with 0 drives,
        // one with 1.
        drives = c.drives;
        MemoryProfile profile;
        CMRUArray list;
        // The profile is empty, so the loaded list holds fixed entries alone and its size must
        // equal FixedCount, for example 2 for the two capture devices.
        ASSERT_TRUE(list.Load(profile, c.kind, kSection));
        EXPECT_EQ(list, c.fixed) << "kind " << c.kind;
        EXPECT_EQ(list.FixedCount, static_cast<int>(c.fixed.size())) << "kind " << c.kind;
        EXPECT_EQ(list.Kind, c.kind);
    }
}

TEST_F(MRUListTest, LoadReadsUpToTheFirstGapAndSkipsListsNeverStored)
{
    MemoryProfile profile;
    profile.values[{kSection, "MRUGraphic1"}] = "/a.png";
    profile.values[{kSection, "MRUGraphic2"}] = "/b.png";
    // Number 3 is absent, so reading ends after number 2 and this value never reaches the list.
    profile.values[{kSection, "MRUGraphic4"}] = "/d.png";
    profile.values[{kSection, "MRUBibleBackground1"}] = "/x.png";
    CMRUArray graphics;
    graphics.Load(profile, MRU_GRAPHIC, kSection);
    EXPECT_EQ(graphics, (std::vector<wxString>{"/a.png", "/b.png"}));

    CMRUArray bibleBackgrounds;
    // Put in beforehand to show that Load empties the list even for a kind whose values it does
    // not read. The MRUBibleBackground1 value above is ignored as well.
    bibleBackgrounds.push_back("stale");
    bibleBackgrounds.Load(profile, MRU_BIBLEBACKGROUND, kSection);
    EXPECT_TRUE(bibleBackgrounds.empty());
    EXPECT_EQ(CMRUArray::GetValueName(MRU_CAPTURE), "");
    // A kind without a stored list and a number outside the named kinds both give an empty name;
    // the others give a pattern whose %d takes the entry number.
    EXPECT_EQ(CMRUArray::GetValueName(16), "");
    EXPECT_EQ(CMRUArray::GetValueName(MRU_BROWSERHISTORY), "MRUBrowserHistory%d");
}

TEST_F(MRUListTest, AddingTheMostRecentAgainChangesOnlyTheCurrentIndex)
{
    MemoryProfile profile;
    CMRUArray list;
    list.Load(profile, MRU_SOUNDTRACK, kSection);
    list.AddItem("/b.mp3", MRU_SOURCE_FILE, false);
    list.AddItem("/a.mp3", MRU_SOURCE_FILE, false);
    // At this point the list is "(none)", "/a.mp3", "/b.mp3": each new entry goes in right behind
    // the one fixed entry, so the newest has index 1.
    const std::vector<wxString> before = list;
    // Moved off the top on purpose, so that the repeated add has to bring the index back to 1
    // while the order stays the same.
    list.CurrentIndex = 2;
    list.AddItem("/a.mp3", MRU_SOURCE_FILE, false);
    EXPECT_EQ(list, before);
    EXPECT_EQ(list.CurrentIndex, 1);
    // An older entry moves to the top.
    list.AddItem("/b.mp3", MRU_SOURCE_FILE, false);
    EXPECT_EQ(list, (std::vector<wxString>{"(none)", "/b.mp3", "/a.mp3"}));
    // A fixed entry is only selected.
    list.AddItem("(none)", 7, false);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(list.CurrentIndex, 0);
}

TEST_F(MRUListTest, SourceTypesEmptyNoneAndEmptyText)
{
    MemoryProfile profile;
    CMRUArray list;
    list.Load(profile, MRU_BACKGROUND, kSection);
    // This source type drops the selection and the other selects entry 0; neither stores the path
    // passed along, so the size stays at the four fixed entries.
    list.AddItem("/x.png", MRU_SOURCE_EMPTY, false);
    EXPECT_EQ(list.CurrentIndex, -1);
    list.AddItem("/x.png", MRU_SOURCE_NONE, false);
    EXPECT_EQ(list.CurrentIndex, 0);
    EXPECT_EQ(list.size(), 4u);
    // An empty text on the background list is stored as "(none)".
    list.AddItem("", MRU_SOURCE_FILE, false);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[4], "(none)");
    EXPECT_EQ(list.CurrentIndex, 4);
}

TEST_F(MRUListTest, TheTwentyFirstEntryPushesOutTheOldestFixedEntriesCounting)
{
    MemoryProfile profile;
    CMRUArray list;
    list.Load(profile, MRU_BACKGROUND, kSection);
    // Four fixed entries and 16 added ones reach the limit of 20. Each add goes in at index 4, so
    // p16 ends there and p1 at index 19.
    for (int i = 1; i <= 16; ++i)
        list.AddItem(wxString::Format("/p%d.png", i), MRU_SOURCE_FILE, false);
    ASSERT_EQ(list.size(), 20u);
    // Takes index 4 and moves the others down by one: p2 goes from 18 to 19 and p1 falls off the
    // end. The fixed entries keep their places.
    list.AddItem("/p17.png", MRU_SOURCE_FILE, false);
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(list[4], "/p17.png");
    EXPECT_EQ(list[19], "/p2.png");   // p1, the oldest, went
    EXPECT_EQ(std::count(list.begin(), list.end(), "/p1.png"), 0);
}

TEST_F(MRUListTest, CheckedSourcesMustExist)
{
    const wxString folder = wxFileName::CreateTempFileName("mru");
    // CreateTempFileName creates a file to reserve the name, and it has to go before a directory
    // can take that name.
    wxRemoveFile(folder);
    ASSERT_TRUE(wxMkdir(folder));
    ASSERT_TRUE(wxMkdir(folder + "/Hymns"));
    const wxString file = folder + "/song.mp3";
    // The temporary wxFile closes at the end of the statement, so the file is complete on disk
    // before the list looks for it.
    wxFile(file, wxFile::write).Write("x");
    parent = folder + "/";

    MemoryProfile profile;
    CMRUArray list;
    list.Load(profile, MRU_SOUNDTRACK, kSection);
    // With the check on, a missing file is not stored and the current index becomes -1, instead of
    // staying on an earlier entry.
    list.AddItem(folder + "/missing.mp3", MRU_SOURCE_FILE, true);
    EXPECT_EQ(list.CurrentIndex, -1);
    EXPECT_EQ(list.size(), 1u);
    list.AddItem(file, MRU_SOURCE_FILE, true);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.CurrentIndex, 1);

    // "(BookBack)" stands for the first bookback folder, which exists.
    placeholders = {"Hymns(BB)", "Gone(BB)"};
    list.AddItem("(BookBack)", MRU_SOURCE_BOOKBACK, true);
    EXPECT_EQ(list[1], "Hymns(BB)");
    // Only Hymns has a folder under parent, so this one is refused like a missing file. The list
    // keeps its three entries: "(none)", "Hymns(BB)" and the song.
    list.AddItem("Gone(BB)", MRU_SOURCE_BOOKBACK, true);
    EXPECT_EQ(list.CurrentIndex, -1);
    EXPECT_EQ(list.size(), 3u);
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

TEST_F(MRUListTest, SaveWritesOnlyRememberedEntriesAndNothingForFixedOnly)
{
    MemoryProfile profile;
    CMRUArray list;
    list.Load(profile, MRU_BACKGROUND, kSection);
    // Save reports false when there is nothing to remember, and the write count proves that it did
    // not touch the profile.
    EXPECT_FALSE(list.Save(profile, MRU_BACKGROUND, kSection));
    EXPECT_EQ(profile.writes, 0);

    list.AddItem("/b.png", MRU_SOURCE_FILE, false);
    list.AddItem("/a.png", MRU_SOURCE_FILE, false);
    EXPECT_TRUE(list.Save(profile, MRU_BACKGROUND, kSection));
    EXPECT_EQ(profile.values.size(), 2u);
    // Stored numbers start at 1 and leave out the fixed entries, so list index 4, the newest,
    // becomes MRUBackground1 and index 5 becomes MRUBackground2.
    EXPECT_EQ(profile.Get(kSection, "MRUBackground1"), "/a.png");
    EXPECT_EQ(profile.Get(kSection, "MRUBackground2"), "/b.png");

    CMRUArray again;
    again.Load(profile, MRU_BACKGROUND, kSection);
    // Load puts the four fixed entries in front of the two stored ones, which gives the same list
    // again.
    EXPECT_EQ(again, list);

    list.ClearRecent();
    EXPECT_EQ(list.size(), 4u);
    MemoryProfile emptied;   // the exit-time save deletes the section first
    EXPECT_FALSE(list.Save(emptied, MRU_BACKGROUND, kSection));
    CMRUArray next;
    next.Load(emptied, MRU_BACKGROUND, kSection);
    EXPECT_EQ(next.size(), 4u);
}

TEST_F(MRUListTest, ExtraFixedEntriesOfTheBackgroundList)
{
    MemoryProfile profile;
    CMRUArray list;
    list.Load(profile, MRU_BACKGROUND, kSection);
    list.AddItem("/a.png", MRU_SOURCE_FILE, false);
    list.ShowExtraFixedEntries(true);
    // The placeholders were empty, so showing them ran the load callback once. Its two names go
    // behind the four fixed entries, which makes FixedCount 6 and moves "/a.png" from index 4 to
    // 6.
    EXPECT_EQ(placeholderLoads, 1);
    EXPECT_EQ(list.FixedCount, 6);
    EXPECT_EQ(list[4], "Hymns(BB)");
    EXPECT_EQ(list[5], "Choruses(BB)");
    EXPECT_EQ(list[6], "/a.png");
    list.ShowExtraFixedEntries(true);   // shown already
    EXPECT_EQ(list.size(), 7u);
    list.ShowExtraFixedEntries(false);
    // FixedCount has to fall together with the removed entries, because it marks where the
    // remembered ones begin.
    EXPECT_EQ(list.FixedCount, 4);
    EXPECT_EQ(list, (std::vector<wxString>{"(Inherit from current)", "(Inherit from stanza)", "(Inherit from cue)",
                                           "(color)", "/a.png"}));
}

TEST_F(MRUListTest, ComboFillSkipsPlaceholdersByModeAndShiftsTheSelection)
{
    MemoryProfile profile;
    CMRUArray list;
    list.Load(profile, MRU_BACKGROUND, kSection);
    list.AddItem("/pics/a.png", MRU_SOURCE_FILE, false);   // index 4, current
    struct Case {
        int mode;
        bool verse;
        std::vector<wxString> shown;
        int selection;
    };
    // The list index is 4 in each case and the expected row is 4 less the entries skipped before
    // it. Mode 0 leaves out the stanza entry, giving 3; mode -1 leaves out the cue entry too,
    // giving 2. With verse set the stanza entry is shown under the verse text even in mode 0, so
    // the row stays 4.
    const Case cases[] = {
        {0, false, {"(Inherit from current)", "(Inherit from cue)", "(color)", "a.png"}, 3},
        {1, false, {"(Inherit from current)", "(Inherit from stanza)", "(Inherit from cue)", "(color)", "a.png"}, 4},
        {-1, false, {"(Inherit from current)", "(color)", "a.png"}, 2},
        {0, true, {"(Inherit from current)", "(Inherit from verse)", "(Inherit from cue)", "(color)", "a.png"}, 4},
    };
    for (const Case& c : cases) {
        VectorCombo combo;
        FillComboFromMRU(combo, list, c.mode, c.verse);
        EXPECT_EQ(combo.items, c.shown) << "mode " << c.mode << " verse " << c.verse;
        EXPECT_EQ(combo.selection, c.selection) << "mode " << c.mode;
        // The row shows just the file name, so the tip carries the full path.
        EXPECT_EQ(combo.tips.back(), "/pics/a.png");
    }
    // With titles off the row itself shows the full path.
    list.ShowTitles = 0;
    list.CurrentIndex = 0;
    VectorCombo combo;
    FillComboFromMRU(combo, list, 0, false);
    EXPECT_EQ(combo.items.back(), "/pics/a.png");
    EXPECT_EQ(combo.selection, 0);
    // An unset current index must clear the selection that the fill before left at 0.
    list.CurrentIndex = -1;
    FillComboFromMRU(combo, list, 0, false);
    EXPECT_EQ(combo.selection, -1);
}

TEST(RecentStringList, AddTextMovesUpAndKeepsOneCopy)
{
    struct Case {
        std::vector<wxString> before;
        wxString text;
        std::vector<wxString> after;
    };
    const Case cases[] = {
        {{"a", "b", "c"}, "d", {"d", "a", "b"}},
        {{"a", "b", "c"}, "b", {"b", "a", "c"}},
        {{"a", "b", "c"}, "a", {"a", "b", "c"}},
        {{"a", "b", "c"}, "c", {"c", "a", "b"}},   // in the last slot: one copy at the top
        {{"a", "b", "c"}, "B", {"B", "a", "b"}},   // case counts
    };
    for (const Case& c : cases) {
        MemoryProfile profile;
        // Slot 0 is stored as File1, so the profile numbers run one ahead of the slots.
        for (size_t i = 0; i < c.before.size(); ++i)
            profile.values[{"S", wxString::Format("File%zu", i + 1)}] = c.before[i];
        CRecentStringList list("S", "File%d", 3);
        list.ReadList(profile);
        list.AddText(c.text);
        std::vector<wxString> slots;
        // GetSize gives the number of slots, so the comparison also shows that the list stays at
        // three after an add.
        for (int i = 0; i < list.GetSize(); ++i)
            slots.push_back(list[i]);
        EXPECT_EQ(slots, c.after) << c.text;
    }
}

TEST(RecentStringList, RemoveClearWriteAndComboItems)
{
    MemoryProfile profile;
    profile.values[{"Recent URL List", "File1"}] = "http://a/";
    profile.values[{"Recent URL List", "File2"}] = "/songs/Amazing Grace.cvk";
    // File3 is left out. Unlike CMRUArray::Load, ReadList goes on past the gap: slot 2 is empty
    // and slot 3 still gets this value.
    profile.values[{"Recent URL List", "File4"}] = "Title\t/songs/x.cvk";
    CRecentStringList list("Recent URL List", "File%d", 5);
    list.ReadList(profile);
    EXPECT_EQ(list[2], "");
    EXPECT_EQ(list[3], "Title\t/songs/x.cvk");

    // Empty slots give no row, so row 2 refers to slot 3, and a caller has to use the slot number
    // to get back to the entry. In this mode the path is shown without folder and extension, which
    // is why the bare name matches row 1.
    RecentComboFill names = ComputeRecentComboFill(list, MRUCOMBO_NAMES, "Amazing Grace");
    ASSERT_EQ(names.items.size(), 3u);
    EXPECT_EQ(names.items[1].text, "Amazing Grace");
    EXPECT_EQ(names.items[2].slot, 3);
    EXPECT_EQ(names.selection, 1);
    // Here the same name does not match, because it is compared with the full stored text.
    RecentComboFill texts = ComputeRecentComboFill(list, MRUCOMBO_TEXTS, "Amazing Grace");
    EXPECT_EQ(texts.selection, -1);
    // The path is the part behind the TAB, or the whole entry when there is no TAB.
    EXPECT_EQ(RecentEntryPath(list[3]), "/songs/x.cvk");
    EXPECT_EQ(RecentEntryPath(list[0]), "http://a/");

    // The slots behind the removed one move up by one, the empty one included: the empty slot 2
    // becomes 1 and the titled entry goes from 3 to 2.
    list.Remove("/songs/Amazing Grace.cvk");
    EXPECT_EQ(list[1], "");
    EXPECT_EQ(list[2], "Title\t/songs/x.cvk");
    // The web address in slot 0 stays while the file entry in slot 2 is cleared.
    list.ClearRecent();
    EXPECT_EQ(list[0], "http://a/");
    EXPECT_EQ(list[2], "");
    list.WriteList(profile);
    EXPECT_EQ(profile.Get("Recent URL List", "File4"), "");   // no stale value for the next read
    EXPECT_EQ(profile.Get("Recent URL List", "File1"), "http://a/");
}

TEST(ComboHistory, KeysStartAtOneBehindAFixedEntryElseAtZero)
{
    struct Case {
        wxString fixed;
        wxString firstKey;
        wxString lastKey;
        int size;
    };
    // A fixed entry takes row 0 and is not stored, so the keys follow the row numbers from 1;
    // without it row 0 is already a history entry.
    const Case cases[] = {{"(Search Here)", "item1", "item20", 20}, {"", "item0", "item19", 20}};
    for (const Case& c : cases) {
        MemoryProfile profile;
        VectorCombo combo;
        CComboHistory history;
        history.Attach(&combo, &profile, "Songs Look For MRU", "item", c.fixed, c.size);
        // Of 25 entries the newest 20 remain, from song 24 at the top down to song 5; songs 0 to 4
        // are pushed out.
        for (int i = 0; i < 25; ++i)
            history.AddEntry(wxString::Format("song %d", i));
        // The limit counts history entries alone, so a fixed entry makes it 21 rows.
        EXPECT_EQ(combo.GetCount(), c.size + (c.fixed.empty() ? 0 : 1));
        EXPECT_EQ(profile.Get("Songs Look For MRU", c.firstKey), "song 24");
        EXPECT_EQ(profile.Get("Songs Look For MRU", c.lastKey), "song 5");
        EXPECT_EQ(profile.values.size(), static_cast<size_t>(c.size));
    }
}

TEST(ComboHistory, AddSelectAndClear)
{
    MemoryProfile profile;
    profile.values[{"S", "item1"}] = "Amazing";
    profile.values[{"S", "item2"}] = "Grace";
    VectorCombo combo;
    CComboHistory history;
    history.Attach(&combo, &profile, "S", "item", "(Search Here)", 3);
    EXPECT_EQ(combo.items, (std::vector<wxString>{"(Search Here)", "Amazing", "Grace"}));
    EXPECT_EQ(combo.selection, 0);

    // None of these three adds changes the rows: an empty text, the fixed text and the entry
    // already on top. The top entry also keeps its old spelling.
    history.AddEntry("");
    history.AddEntry("(Search Here)");
    history.AddEntry("AMAZING");   // the top entry, ignoring case
    EXPECT_EQ(combo.GetCount(), 3);
    history.AddEntry("grace");     // an older one comes up, its old copy goes
    EXPECT_EQ(combo.items, (std::vector<wxString>{"(Search Here)", "grace", "Amazing"}));
    // Row 2 is "Amazing" here. Selecting it moves it to the first place behind the fixed entry,
    // and the selection follows it to row 1.
    history.SelectEntry(2);
    EXPECT_EQ(combo.items, (std::vector<wxString>{"(Search Here)", "Amazing", "grace"}));
    EXPECT_EQ(combo.selection, 1);
    EXPECT_EQ(profile.Get("S", "item1"), "Amazing");
    EXPECT_EQ(profile.Get("S", "item3"), "");
    // Removes the history rows and leaves the fixed one.
    history.ClearHistory();
    EXPECT_EQ(combo.items, (std::vector<wxString>{"(Search Here)"}));
}

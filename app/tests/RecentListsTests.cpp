// The application's sixteen recent lists in the settings file, the Clear History
// entry and the list each kind of cue uses.
#include "app/ProfileAccess.h"
#include "app/RecentLists.h"
#include "model/ItemFactory.h"
#include "model/KeyItem.h"
#include "model/MediaItem.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

namespace {
class RecentListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file may hold list keys saved by an earlier test, so it is removed before a new one
        // is prepared. The result is not checked, since there may be no file yet.
        wxRemoveFile(GetSettingsIniPath());
        ASSERT_TRUE(PrepareSettingsFile());
        GetAppProfile().UseIniProfile();
        MRUListContext context;
        // Both callbacks capture the fixture: one hands out a copy of its placeholders, the other
        // counts its calls in loads.
        context.bookBackPlaceholders = [this] { return placeholders; };
        context.loadBookBackPlaceholders = [this] { ++loads; };
        InstallRecentListServices(std::move(context));
    }
    // The installed callbacks point into this fixture, so they are replaced by an empty context
    // before it is destroyed.
    void TearDown() override { SetMRUListContext({}); }
    std::vector<wxString> placeholders;
    int loads = 0;
};
} // namespace

TEST_F(RecentListsTest, SavedListsComeBackAndAnEmptiedListLeavesNoKeys)
{
    LoadRecentValueLists();
    GetRecentValueList(MRU_GRAPHIC).AddItem("/p/a.png", MRU_SOURCE_FILE, false);
    GetRecentValueList(MRU_SOUNDTRACK).AddItem("/s/b.mp3", MRU_SOURCE_FILE, false);
    SaveRecentValueLists();
    {
        // A separate profile object looks at the stored keys, not at the lists in memory.
        CProfileFile ini(GetSettingsIniPath());
        EXPECT_EQ(ini.GetString(kRecentValueSection, "MRUGraphic1"), "/p/a.png");
        EXPECT_EQ(ini.GetString(kRecentValueSection, "MRUSoundtrack1"), "/s/b.mp3");
    }
    // Only the list in memory is emptied here; the saved key must bring the entry back. The
    // soundtrack list is still filled when it is loaded, and must not end up with its file twice.
    GetRecentValueList(MRU_GRAPHIC).clear();
    LoadRecentValueLists();
    EXPECT_EQ(GetRecentValueList(MRU_GRAPHIC), (std::vector<wxString>{"/p/a.png"}));
    // "(none)" leads the soundtrack list in memory, yet key 1 above holds the first real file.
    EXPECT_EQ(GetRecentValueList(MRU_SOUNDTRACK), (std::vector<wxString>{"(none)", "/s/b.mp3"}));

    ClearRecentValueLists();
    // The count covers the whole test: clearing calls back once, and the two loads before it not
    // at all.
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(GetRecentValueList(MRU_GRAPHIC).empty());
    EXPECT_EQ(GetRecentValueList(MRU_SOUNDTRACK), (std::vector<wxString>{"(none)"}));
    CProfileFile ini(GetSettingsIniPath());
    EXPECT_FALSE(ini.Find(kRecentValueSection, "MRUGraphic1").has_value());
    EXPECT_FALSE(ini.Find(kRecentValueSection, "MRUSoundtrack1").has_value());
}

TEST_F(RecentListsTest, EachCueKindHasItsList)
{
    struct Case {
        int cueType;
        int keyType;   // for key cues
        int list;      // -1: none
    };
    // Key cues choose by key type: 0 and 1 share the text list, 2 has its own. Sound cues share
    // the video list.
    const Case cases[] = {
        {CueTypeText, 0, MRU_TEXT},          {CueTypeKey, 0, MRU_TEXT},       {CueTypeKey, 1, MRU_TEXT},
        {CueTypeKey, 2, MRU_KEY},            {CueTypeImage, 0, MRU_GRAPHIC},  {CueTypeAnimation, 0, MRU_ANIMATION},
        {CueTypePowerPoint, 0, MRU_SLIDESHOW}, {CueTypeVideo, 0, MRU_VIDEO},  {CueTypeSound, 0, MRU_VIDEO},
        {CueTypeBible, 0, MRU_BIBLE},        {CueTypeLyric, 0, MRU_LYRIC},    {CueTypeWeb, 0, MRU_WEB},
        {CueTypePDF, 0, MRU_PDF},            {CueTypeComment, 0, -1},         {CueTypeSection, 0, -1},
        {CueTypeScriptControl, 0, -1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CMainItem> item = CreateItemByCueType(c.cueType, false);
        ASSERT_TRUE(item) << c.cueType;
        if (auto* key = dynamic_cast<CKeyItem*>(item.get()))
            key->KeyType = c.keyType;
        // The key type had to be set before this call, as the choice of list depends on it.
        CMRUArray* list = GetRecentFileListForItem(item.get());
        if (c.list < 0) {
            EXPECT_EQ(list, nullptr) << c.cueType;
            continue;
        }
        ASSERT_NE(list, nullptr) << c.cueType;
        // Addresses are compared, so a copy with equal entries would fail: an entry added through
        // this pointer has to land in the shared list.
        EXPECT_EQ(list, &GetRecentValueList(c.list)) << c.cueType << "/" << c.keyType;
        const bool wholeEntries = c.list == MRU_BIBLE || c.list == MRU_LYRIC || c.list == MRU_WEB;
        EXPECT_EQ(list->ShowTitles, wholeEntries ? 0 : 1) << c.cueType;
    }
    EXPECT_EQ(GetRecentFileListForItem(nullptr), nullptr);
}

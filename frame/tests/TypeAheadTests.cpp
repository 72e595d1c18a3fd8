// The script view's keyboard without a window: typed cue numbers and pages, keypad
// digits, Enter, Space, Delete on a locked script, and the remote's key pair with its
// least time apart on a fake clock.
#include "frame/ReportViewCore.h"
#include "frame/TypeAhead.h"

#include "firing/CueFireManager.h"
#include "model/CommentItem.h"
#include "model/LyricItem.h"
#include "model/PageItem.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sends virtual keys to CTypeAhead on top of a CReportViewCore that has a script but no window,
// then checks which row has the focus or which hook ran. The hooks are counters, the fire manager
// records cues instead of firing them, and the clock returns a field that a test moves forward by
// hand. Setup order matters: the script is filled and numbered before the rows are built from it,
// and a change to what is expanded needs the rows rebuilt again.
class CountingFireManager : public CCueFireManager {
public:
    using CCueFireManager::CCueFireManager;
    void FireCue(Node node, int32_t page, uint32_t) override
    {
        CMainItem* item = ItemAt(node);
        // Packs cue and page into one number: cue 6 at page 0 is recorded as 600. A node without
        // an item gives -1.
        fired.push_back(item ? item->UniqueNumber * 100 + page : -1);
    }
    std::vector<int32_t> fired;
};

class TypeAheadTest : public ::testing::Test {
protected:
    TypeAheadTest() : manager(&doc), keys(core)
    {
        core.SetDocument(&doc);
        core.SetFireManager(&manager);
        // Numbers: 1 2, section 3 [4 (three pages) 5], 6 .. 13
        Lyric(1, 1);
        Lyric(2, 1);
        auto* section = new CSectionItem;
        section->UniqueNumber = 3;
        doc.Cues.Add(section);
        // The section needs its index before children are added, since Lyric computes theirs from
        // it.
        doc.RenumberCues();
        Lyric(4, 3, section);
        Lyric(5, 1, section);
        for (int uid = 6; uid <= 13; ++uid)
            Lyric(uid, 1);
        core.RebuildRows();
        keys.Hooks().postCommand = [this](int id) { posted.push_back(id); };
        keys.Hooks().playNext = [this] { ++next; };
        keys.Hooks().playPrevious = [this] { ++previous; };
        keys.Hooks().deleteSelected = [this] { ++deletes; };
        // The lambda reads the field at each call, so moving now forward takes effect without
        // setting the clock again.
        keys.SetClock([this] { return now; });
    }
    ~TypeAheadTest() override { doc.DeleteContents(); }

    void Lyric(int32_t uid, int pages, CSectionItem* section = nullptr)
    {
        auto* cue = new CLyricItem;
        cue->Slides.RemoveAll();
        for (int i = 0; i < pages; ++i)
            cue->Slides.Add(CVerse(SlideVerse));
        cue->UniqueNumber = uid;
        cue->CurrentPage = 0;
        if (section) {
            // The child follows its section and the children already there: with the section at
            // index 2, cue 4 gets 3 and cue 5 gets 4. The count must be read before the insertion
            // below.
            cue->Index = section->Index + 1 + section->Children.GetSize();
            section->InsertChild(cue, section->Children.GetSize());
        } else {
            doc.Cues.Add(cue);
        }
        doc.RenumberCues();
    }
    // Feeds keys without Shift and ignores their results; the number stays pending until Enter or
    // GoToTypedNumber.
    void Type(const std::vector<int>& virtualKeys)
    {
        for (int key : virtualKeys)
            keys.OnTypeAheadKey(key, false);
    }
    // The focused row as "uid" or "uid.page".
    std::string Focused() const
    {
        const CItem* entry = core.GetFocusedCue();
        if (!entry)
            return "none";
        // A page row has no number of its own, so the parent's is used. Its index counts from
        // zero: index 1 under cue 4 reads "4.2".
        if (entry->GetCueType() == CueTypePageRow)
            return std::to_string(entry->Parent->UniqueNumber) + "." + std::to_string(entry->Index + 1);
        return std::to_string(static_cast<const CMainItem*>(entry)->UniqueNumber);
    }

    // Declared before the members constructed from it: manager takes its address and keys refers
    // to core, so this order must stay.
    CMainScriptDoc doc;
    CReportViewCore core;
    CountingFireManager manager;
    CTypeAhead keys;
    std::vector<int> posted;
    int next = 0;
    int previous = 0;
    int deletes = 0;
    std::chrono::steady_clock::time_point now{std::chrono::seconds(100)};
};

TEST_F(TypeAheadTest, TypedNumbersSelectCuesAndPages)
{
    struct Case {
        const char* name;
        std::vector<int> keys;
        std::string focusedBefore;   // uid of a cue focused first, or ""
        std::string focused;
    };
    const Case cases[] = {
        {"1 2 and a pause", {'1', '2'}, "", "12"},
        {"keypad 1 2", {VkKeypad0 + 1, VkKeypad0 + 2}, "", "12"},
        {"4 . 2: page row in a collapsed section", {'4', VkPeriod, '2'}, "", "4.2"},
        {"4 and a point", {'4', VkDecimal}, "", "4"},
        {"99 beyond the script keeps the focused cue", {'9', '9'}, "7", "7"},
        {"0 selects nothing", {'0'}, "7", "7"},
        {"page past the cue's pages", {'4', VkPeriod, '9'}, "7", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Collapses the section and cue 4 again, since reaching a page row in an earlier case may
        // have expanded them.
        static_cast<CMainItem*>(doc.Cues[2])->Expanded = 0;
        doc.FindItem(4, true)->Expanded = 0;
        core.RebuildRows();
        if (!c.focusedBefore.empty())
            core.SelectCueRow(doc.FindItem(std::stoi(c.focusedBefore), true), 0, true);
        Type(c.keys);
        // Takes the place of the pause after typing, so no timer is needed.
        keys.GoToTypedNumber();
        EXPECT_EQ(Focused(), c.focused);
        // The digits are gone even when nothing was selected; left over, they would become the
        // start of the next case's number.
        EXPECT_TRUE(keys.TypedNumber().empty());
    }
}

TEST_F(TypeAheadTest, EnterSelectsAndFiresOneRow)
{
    Type({'6'});
    // One key press does both steps: it moves to the typed cue 6 and then fires it.
    EXPECT_TRUE(keys.OnTypeAheadKey(VkEnter, false));
    EXPECT_EQ(Focused(), "6");
    EXPECT_EQ(manager.fired, std::vector<int32_t>{600});
    // Two rows selected: Enter only moves.
    core.Rows().SelectRow(core.GetRowIndexOfItem(doc.FindItem(7, true)));
    EXPECT_TRUE(keys.OnTypeAheadKey(VkEnter, false));
    // Still the one entry from before, so the second Enter fired nothing.
    EXPECT_EQ(manager.fired.size(), 1u);
    // An open editor takes Enter as its commit.
    int commits = 0;
    // The two rows are still selected here, so the commit shows that an open editor is handled
    // separately from the selection.
    keys.Hooks().isEditorVisible = [] { return true; };
    keys.Hooks().commitInPlaceEdit = [&commits] { ++commits; };
    EXPECT_TRUE(keys.OnTypeAheadKey(VkEnter, false));
    EXPECT_EQ(commits, 1);
}

TEST_F(TypeAheadTest, SpacePostsPlayNextAndShiftSpacePlayPrevious)
{
    // The result is false although a command is posted, so false does not mean that the key had no
    // effect.
    EXPECT_FALSE(keys.OnTypeAheadKey(VkSpace, false));
    EXPECT_FALSE(keys.OnTypeAheadKey(VkSpace, true));
    EXPECT_EQ(posted, (std::vector<int>{32782, 32783}));
}

TEST_F(TypeAheadTest, DeleteDoesNothingOnALockedScript)
{
    doc.Locked = 1;
    // On a locked script the key is also reported as not handled; the same key returns true once
    // the lock is off.
    EXPECT_FALSE(keys.OnTypeAheadKey(VkDelete, false));
    EXPECT_EQ(deletes, 0);
    doc.Locked = 0;
    EXPECT_TRUE(keys.OnTypeAheadKey(VkDelete, false));
    EXPECT_EQ(deletes, 1);
}

TEST_F(TypeAheadTest, RemoteKeysKeepTheirTimeApartFunctionKeysDoNot)
{
    keys.Options().PlaybackMode = 5;
    // In milliseconds: a second press after 200 is ignored, one after 600 counts.
    keys.Options().DurationApart = 500;
    struct Case {
        const char* name;
        int device;
        int key;
        int gapMs;
        int playedNext;
    };
    const Case cases[] = {
        {"Page Down twice 200 ms apart", 0, VkPageDown, 200, 1},
        {"Page Down twice 600 ms apart", 0, VkPageDown, 600, 2},
        {"N of the third row", 2, 'N', 200, 1},
        {"F10 twice", 0, VkF10, 200, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object per case, so the time of the last accepted press does not carry over from
        // the case before.
        CTypeAhead fresh(core);
        fresh.Options() = keys.Options();
        fresh.Options().RemoteControlDevice = c.device;
        int played = 0;
        fresh.Hooks().playNext = [&played] { ++played; };
        fresh.SetClock([this] { return now; });
        fresh.OnTypeAheadKey(c.key, false);
        now += std::chrono::milliseconds(c.gapMs);
        // The second press decides the case. F10 counts twice at 200 ms because the least time
        // apart does not apply to it.
        fresh.OnTypeAheadKey(c.key, false);
        EXPECT_EQ(played, c.playedNext);
    }
    // Outside the slide-show mode the remote keys do nothing.
    keys.Options().PlaybackMode = 0;
    keys.OnTypeAheadKey(VkPageDown, false);
    // The cases above counted in their own variable, so this counter reflects just the press
    // outside that mode.
    EXPECT_EQ(next, 0);
}

TEST(TypeAheadKeys, ToolkitKeysAsVirtualKeys)
{
    EXPECT_EQ(VirtualKeyFromToolkit(WXK_NUMPAD7), VkKeypad0 + 7);
    EXPECT_EQ(VirtualKeyFromToolkit('7'), '7');
    EXPECT_EQ(VirtualKeyFromToolkit(WXK_F10), VkF10);
    EXPECT_EQ(VirtualKeyFromToolkit(WXK_PAGEDOWN), VkPageDown);
    // Virtual keys for letters are the capital codes, so a small letter from the toolkit has to be
    // raised.
    EXPECT_EQ(VirtualKeyFromToolkit('n'), 'N');
    EXPECT_EQ(RemoteControlKeys(3).next, VkRight);
    // A device number outside the known ones falls back to the Page Down pair, the one device 0
    // uses above.
    EXPECT_EQ(RemoteControlKeys(9).next, VkPageDown);
}

} // namespace

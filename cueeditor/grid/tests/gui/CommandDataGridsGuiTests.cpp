// The Command, Sound Control, Script Control and Data grids on a real wxPropertyGrid in a
// window that routes the grid's notifications as the cue properties box does: the
// schedule's twelve-hour display, play times and the advance target, switching command
// kinds, items that follow "Action" and "Fade", the sound target, the song fields' limits,
// the copyright button and the cue name list.
#include "base/GlobalHelpers.h"
#include "controls/gui/PropertyItems.h"
#include "editor/TextControl.h"
#include "cueeditor/grid/CueNameHooks.h"
#include "cueeditor/grid/EditContext.h"
#include "cueeditor/grid/gui/CommandGridBuilder.h"
#include "cueeditor/grid/gui/CueBoxEvents.h"
#include "cueeditor/grid/gui/DataGridBuilder.h"
#include "cueeditor/grid/gui/GridItems.h"
#include "cueeditor/grid/tests/gui/GridChoices.h"
#include "model/LoopItem.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/TextItem.h"
#include "testsupport/EventPump.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

namespace {

// 13:30 as milliseconds since midnight: 13.5 hours times 3,600,000. The same clock reading in the
// morning, 01:30, is 5,400,000, which is 43,200,000 (twelve hours) less.
constexpr int32_t kHalfPastOnePm = 48600000;

// Each test puts a cue into a live grid with Open, edits it through Commit or Type, and then reads
// both the cue's fields and the grid's items. An edit travels as a wxEVT_PG_CHANGED event to the
// host, which passes it to the builder; the builder writes the cue and posts page notifications,
// collected in flags. The real event path is used, so a window and a running event loop are
// needed.
struct CommandGridsTest : ::testing::Test {
    void SetUp() override
    {
        RegisterPropertyItemEditors();
        // The windows are plain pointers because wxWidgets owns them: host goes with the frame and
        // placeholder with host, so only the frame is destroyed in TearDown.
        frame = new wxFrame(nullptr, wxID_ANY, "grids", wxDefaultPosition, wxSize(520, 760));
        host = new wxPanel(frame);
        placeholder = new wxWindow(host, wxID_ANY, wxPoint(0, 0), wxSize(500, 720));
        host->Bind(EVT_CUE_PAGE_NOTIFY, [this](wxCommandEvent& event) { flags.push_back(static_cast<unsigned>(event.GetInt())); });
        // Property grid events are command events and climb to parent windows, which is how the
        // host hears of them. The builder is null while Open swaps it and after TearDown resets
        // it, hence the test before the call.
        host->Bind(wxEVT_PG_CHANGED, [this](wxPropertyGridEvent& e) {
            if (builder)
                builder->OnItemValueChanged(GridValueChanged, e.GetProperty());
        });
        frame->Show();
        PumpEvents(30);
    }
    void TearDown() override
    {
        // The builder goes first, while its windows still exist; any later event then finds a null
        // builder in the host's handler.
        builder.reset();
        // Destroy on a top-level window only queues the deletion, so the event loop gets a turn
        // here to carry it out before the next test makes its own frame.
        frame->Destroy();
        wxTheApp->Yield(true);
        doc.DeleteContents();
        // The hooks and the cue deck source are global and tests fill them with lambdas that
        // capture locals by reference. Left in place, they would carry over into the next test
        // with references to variables that are gone.
        GetCueNameHooks() = CueNameHooks{};
        SetCueDeckItemsSource(nullptr);
    }
    // Builds a fresh grid of the given kind over the cue. The context keeps the cue's address, so
    // edits land in the caller's own object. The returned reference belongs to the fixture's
    // builder and is valid only until the next Open or TearDown. With withScript false the builder
    // gets no script cue list.
    template <class Builder>
    Builder& Open(CMainItem& cue, bool withScript = true)
    {
        // The old builder was given the address of context, so it has to be gone before context is
        // overwritten.
        builder.reset();
        context = CueEditContext{};
        context.copy = &cue;
        context.scriptCues = withScript ? &doc.Cues : nullptr;
        auto made = std::make_unique<Builder>();
        Builder& ref = *made;
        builder = std::move(made);
        EXPECT_TRUE(builder->Create(placeholder, &context, &sourceState));
        builder->BuildCategories();
        builder->Build();
        // Drops whatever notifications building the grid has sent, so that a test sees only those
        // of its own edits.
        flags.clear();
        return ref;
    }
    wxPropertyGrid* Grid() const { return builder->GetGrid(); }
    // Looks under the category slots first and then from the root, which also finds items in grids
    // without categories. A slot may have no category, as after a switch to sound control, and
    // FindItemDeep is then handed a null parent. Returns null when the item is nowhere in the
    // grid.
    wxPGProperty* Item(unsigned id) const
    {
        for (int slot = 0; slot < CCuePropertiesGridBuilder::SlotCount; ++slot)
            if (wxPGProperty* found = CCuePropertiesGridBuilder::FindItemDeep(builder->GetCategory(slot), id))
                return found;
        return CCuePropertiesGridBuilder::FindItemDeep(Grid()->GetRoot(), id);
    }
    // Gives false for an item that is not in the grid as well as for an editable one. Where
    // presence matters, check Item for null separately.
    bool ReadOnly(unsigned id) const
    {
        wxPGProperty* item = Item(id);
        return item && item->HasFlag(wxPG_PROP_READONLY);
    }
    // The items in the order the grid lists them, sub-items after their item, categories
    // left out.
    std::vector<unsigned> ListedIds() const
    {
        std::vector<unsigned> ids;
        AppendListed(Grid()->GetRoot(), ids);
        return ids;
    }
    // Walks depth first and adds an item before its children. A category adds no id of its own,
    // but its children are still visited.
    static void AppendListed(const wxPGProperty* parent, std::vector<unsigned>& ids)
    {
        for (unsigned i = 0; i < parent->GetChildCount(); ++i) {
            const wxPGProperty* child = parent->Item(i);
            if (!child->IsCategory())
                ids.push_back(CCuePropertiesGridBuilder::GetItemId(child));
            AppendListed(child, ids);
        }
    }
    std::vector<int> ChoiceValues(unsigned id) const { return ChoiceValuesOf(Item(id)); }
    // The item must exist: its choices are read without a null check.
    std::vector<wxString> Choices(unsigned id) const
    {
        std::vector<wxString> texts;
        const wxPGChoices& choices = Item(id)->GetChoices();
        for (unsigned i = 0; i < choices.GetCount(); ++i)
            texts.push_back(choices.GetLabel(i));
        return texts;
    }
    // Changes the value as a user's edit would: ChangePropertyValue runs validation and sends the
    // change event, while a plain SetPropertyValue would never reach the builder. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    void Commit(unsigned id, const wxVariant& value)
    {
        wxPGProperty* item = Item(id);
        ASSERT_NE(item, nullptr) << id;
        Grid()->ChangePropertyValue(item, value);
    }
    // Like Commit, but the item itself turns the text into a value, as it does for text from its
    // editor. By wxWidgets' convention StringToValue returns true only when the value changes, so
    // pass a text that differs from the current one.
    void Type(unsigned id, const wxString& text)
    {
        wxPGProperty* item = Item(id);
        ASSERT_NE(item, nullptr) << id;
        wxVariant value = item->GetValue();
        ASSERT_TRUE(item->StringToValue(value, text, wxPG_FULL_VALUE | wxPG_EDITABLE_VALUE)) << text;
        Grid()->ChangePropertyValue(item, value);
    }
    // As a click on the item: selected, the selection announced.
    void Select(wxPGProperty* item)
    {
        SelectAsClicked(Grid(), item);
        PumpEvents(30);
    }
    // Appends a sound cue with a path made from its number, such as "/m/21.mp3" for 21. The
    // document's list takes over the cue at release; the returned pointer is only borrowed and
    // ends with the document's contents.
    CMediaItem* AddSound(int32_t uid)
    {
        auto cue = std::make_unique<CMediaItem>(CueTypeSound);
        cue->UniqueNumber = uid;
        cue->Soundtrack.SourceType = kSourceFile;
        cue->Soundtrack.Path = wxString::Format("/m/%d.mp3", uid);
        CMediaItem* raw = cue.get();
        doc.Cues.Add(cue.release());
        doc.RenumberCues();
        return raw;
    }

    wxFrame* frame = nullptr;
    wxPanel* host = nullptr;
    wxWindow* placeholder = nullptr;
    CueEditContext context;
    // Handed to Create by address along with the context. Tests that need another source set it
    // before they call Open.
    int sourceState = ContentSourceScript;   // the box's content-source state word
    CMainScriptDoc doc;
    std::unique_ptr<CCuePropertiesGridBuilder> builder;
    // The integer of each page notification in order of arrival, zeros included, since the last
    // clear.
    std::vector<unsigned> flags;
};

} // namespace

TEST_F(CommandGridsTest, ScriptControlScheduleShowsTwelveHoursAndKeepsTheAfternoon)
{
    CLoopItem cue(ControlScript);
    cue.StartActionAt = 1;
    cue.StartThrough = kHalfPastOnePm;
    Open<CPropertiesScriptControlGridBuilder>(cue);
    EXPECT_EQ(Item(kCmdTimeOfDay)->GetValueAsString(), "01:30:00");
    EXPECT_EQ(Item(kCmdDayPeriod)->GetValueAsString(), "p.m.");
    EXPECT_EQ(Item(kCmdDayPeriod)->GetParent(), Item(kCmdTimeOfDay)) << "the period is a sub-item of the time";
    EXPECT_TRUE(Item(kCmdDayPeriod)->IsVisible());
    EXPECT_FALSE(ReadOnly(kCmdTimeOfDay));
    // Switching to a.m. takes twelve hours off and leaves the clock text alone: 48,600,000 -
    // 43,200,000 = 5,400,000. Switching back adds them again.
    Commit(kCmdDayPeriod, wxVariant(0L));
    EXPECT_EQ(cue.StartThrough, 5400000);
    EXPECT_EQ(Item(kCmdTimeOfDay)->GetValueAsString(), "01:30:00");
    Commit(kCmdDayPeriod, wxVariant(1L));
    EXPECT_EQ(cue.StartThrough, kHalfPastOnePm);
    Commit(kCmdScheduled, wxVariant(false));
    EXPECT_EQ(cue.StartActionAt, 0);
    EXPECT_TRUE(ReadOnly(kCmdTimeOfDay));
    EXPECT_TRUE(ReadOnly(kCmdDayPeriod));
    // Turning the schedule off clears only StartActionAt and greys the time items. StartThrough
    // keeps 13:30, so turning it on again brings the old time back.
    Commit(kCmdScheduled, wxVariant(true));
    EXPECT_EQ(cue.StartActionAt, 1);
    EXPECT_EQ(cue.StartThrough, kHalfPastOnePm);
    // Typing a time keeps the day period.
    Type(kCmdTimeOfDay, "02:15:00");
    // Swaps the 01:30 part for 02:15 and keeps the twelve hours: 48,600,000 - 5,400,000 +
    // 8,100,000 = 51,300,000, which is 14:15.
    EXPECT_EQ(cue.StartThrough, kHalfPastOnePm - 5400000 + 8100000);
}

TEST_F(CommandGridsTest, ScriptControlLoopGreysTheAdvanceTarget)
{
    CLoopItem cue(ControlScript);
    cue.PlayTimes = 2;
    cue.LoopCounter = 7;
    Open<CPropertiesScriptControlGridBuilder>(cue);
    EXPECT_EQ(cue.Infinity, 0);
    EXPECT_FALSE(ReadOnly(kCmdAdvanceTarget));
    EXPECT_EQ(Choices(kCmdPlayTimes).size(), 1000u);
    // "Loop" is stored as a play count of 0 with Infinity 1, and the running LoopCounter, 7 until
    // now, starts over. An endless cue never advances, so its target is greyed until a number is
    // chosen.
    Commit(kCmdPlayTimes, wxVariant(wxString("Loop")));
    EXPECT_EQ(cue.PlayTimes, 0);
    EXPECT_EQ(cue.Infinity, 1);
    EXPECT_EQ(cue.LoopCounter, 0);
    EXPECT_TRUE(ReadOnly(kCmdAdvanceTarget));
    Commit(kCmdPlayTimes, wxVariant(wxString("3")));
    EXPECT_EQ(cue.PlayTimes, 3);
    EXPECT_EQ(cue.Infinity, 0);
    EXPECT_FALSE(ReadOnly(kCmdAdvanceTarget));
    // Items in insertion order, no category heads.
    EXPECT_EQ(GetPropertySort(Grid()), GridSortNone);
    EXPECT_EQ(ListedIds(), (std::vector<unsigned>{kCmdTarget, kCmdScheduled, kCmdTimeOfDay, kCmdDayPeriod,
                                                  kCmdPlayTimes, kCmdAdvanceTarget}));
}

// A count the list does not hold, typed or loaded, is shown as it is and survives a
// rebuild; Infinity follows the count shown (only "Loop" is endless).
TEST_F(CommandGridsTest, PlayTimesBeyondTheListAreShownAndKept)
{
    struct Case {
        int32_t playTimes;
        const char* shown;
        int32_t infinity;
    } cases[] = {{1500, "1500", 0}, {999, "999", 0}, {0, "Loop", 1}, {4, "4", 0}};
    for (const Case& c : cases) {
        CLoopItem script(ControlScript);
        script.PlayTimes = c.playTimes;
        // Starts with the opposite of the expected value, so the check holds only if opening the
        // grid works out Infinity from PlayTimes. For 1500 it begins as 1 and has to become 0.
        script.Infinity = 1 - c.infinity;
        Open<CPropertiesScriptControlGridBuilder>(script);
        EXPECT_EQ(Item(kCmdPlayTimes)->GetValueAsString(), c.shown);
        EXPECT_EQ(script.Infinity, c.infinity) << c.playTimes;
        EXPECT_EQ(ReadOnly(kCmdAdvanceTarget), c.infinity == 1) << c.playTimes;
        // Building again over the same cue must neither clamp the count nor replace it with a
        // listed one.
        builder->Build();
        EXPECT_EQ(script.PlayTimes, c.playTimes);
        EXPECT_EQ(Item(kCmdPlayTimes)->GetValueAsString(), c.shown);

        // The Command page of a media cue lists 1 to 5.
        CMediaItem image(CueTypeImage);
        image.LoopCommand.ControlType = ControlScript;
        image.LoopCommand.PlayTimes = c.playTimes;
        Open<CPropertiesCommandGridBuilder>(image);
        EXPECT_EQ(Item(kCmdPlayTimes)->GetValueAsString(), c.shown);
        EXPECT_EQ(image.LoopCommand.Infinity, c.infinity) << c.playTimes;
        EXPECT_EQ(image.LoopCommand.PlayTimes, c.playTimes);
    }
    CLoopItem script(ControlScript);
    script.PlayTimes = 2;
    Open<CPropertiesScriptControlGridBuilder>(script);
    // Goes through the item's own text conversion, so a count outside the list must be accepted
    // there and not only when loaded from a cue.
    Type(kCmdPlayTimes, "1200");
    EXPECT_EQ(script.PlayTimes, 1200);
    EXPECT_EQ(script.Infinity, 0);
    builder->Build();
    EXPECT_EQ(Item(kCmdPlayTimes)->GetValueAsString(), "1200");
    EXPECT_EQ(script.Infinity, 0);
}

// The Target and Advance Target lists follow where the cue came from: the script's cues
// without the cue itself, the cue deck's relative targets, or nothing.
TEST_F(CommandGridsTest, TargetListsFollowTheContentSource)
{
    AddSound(21);
    AddSound(22);
    auto own = std::make_unique<CLoopItem>(ControlScript);
    own->UniqueNumber = 23;
    doc.Cues.Add(own.release());
    AddSound(24);
    doc.RenumberCues();
    // A separate object with the number and position of the cue in the script, as when the box
    // edits a copy. The own cue therefore has to be recognised by these values and not by its
    // address: 23 is missing from the lists below, while 21, 22 and 24 are there.
    CLoopItem copy(ControlScript);
    copy.Index = 2;   // the box's copy of the third cue
    copy.UniqueNumber = 23;
    Open<CPropertiesScriptControlGridBuilder>(copy);
    for (unsigned id : {kCmdTarget, kCmdAdvanceTarget})
        EXPECT_EQ(ChoiceValues(id), (std::vector<int>{-2, -4, -3, -5, 21, 22, 24})) << id;

    // From the cue deck: its rows, not the script, and the copy's place is not moved.
    std::vector<std::unique_ptr<CLoopItem>> rows;
    for (int i = 0; i < 2; ++i) {
        rows.push_back(std::make_unique<CLoopItem>(ControlScript));
        rows.back()->Index = i;
    }
    // Only lends the rows: the array receives bare pointers and the vector goes on owning them.
    SetCueDeckItemsSource([&rows](CMainItemArray& items) {
        for (auto& row : rows)
            items.Add(row.get());
        return true;
    });
    sourceState = ContentSourceCueDeck;
    // Position 1 is the last of the two rows, and only -2 and -4 are offered.
    copy.Index = 1;
    Open<CPropertiesScriptControlGridBuilder>(copy);
    for (unsigned id : {kCmdTarget, kCmdAdvanceTarget})
        EXPECT_EQ(ChoiceValues(id), (std::vector<int>{-2, -4})) << id;
    // Position 5 is beyond the two rows. The four relative targets are then offered, and the index
    // must not be pulled back into range.
    copy.Index = 5;
    Open<CPropertiesScriptControlGridBuilder>(copy);
    EXPECT_EQ(ChoiceValues(kCmdTarget), (std::vector<int>{-2, -4, -3, -5}));
    EXPECT_EQ(copy.Index, 5);

    // The Command page of a paged cue from the deck: the cue's own list, not a page's.
    CTextItem text;
    // The first of the two rows: its advance list holds -3 and -5, the two that the last row did
    // not get.
    text.Index = 0;
    text.Slides.Add(CVerse(SlideVerse));
    text.CurrentPage = 0;
    text.LoopCommand.ControlType = ControlScript;
    Open<CPropertiesCommandGridBuilder>(text);
    EXPECT_EQ(ChoiceValues(kCmdAdvanceTarget), (std::vector<int>{-3, -5}));
    EXPECT_EQ(text.CurrentPage, 0);

    sourceState = -1;
    Open<CPropertiesScriptControlGridBuilder>(copy);
    EXPECT_TRUE(ChoiceValues(kCmdTarget).empty());
}

TEST_F(CommandGridsTest, SoundControlVolumeFadeAndTarget)
{
    AddSound(3);
    // Too large for 16 bits: cut to that size, 70000 would become 4464 and name another cue.
    AddSound(70000);
    CLoopItem cue(ControlSound);
    // Lies outside the document's two cues; both sounds are still expected in the list.
    cue.Index = 99;
    cue.Action = 3;
    cue.bIsFade = 0;
    Open<CPropertiesSoundControlGridBuilder>(cue);
    EXPECT_TRUE(ReadOnly(kCmdVolume));
    EXPECT_TRUE(ReadOnly(kCmdFadeDuration));
    Commit(kCmdAction, wxVariant(4L));
    EXPECT_EQ(cue.Action, 4);
    EXPECT_FALSE(ReadOnly(kCmdVolume));
    Commit(kCmdFade, wxVariant(true));
    EXPECT_FALSE(ReadOnly(kCmdFadeDuration));
    EXPECT_TRUE(ReadOnly(kCmdAdvanceDuration));
    Commit(kCmdAdvanceType, wxVariant(1L));
    EXPECT_FALSE(ReadOnly(kCmdAdvanceDuration));
    // The sound cue past 16 bits is chosen and kept whole; "(All sounds)" gives -1 and -1.
    const std::vector<wxString> sounds = Choices(kCmdSound);
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_EQ(sounds[0], "(All sounds)");
    // The committed value is the row in the list, not the cue's number: row 2 is the second sound,
    // row 0 the entry for all of them.
    Commit(kCmdSound, wxVariant(2L));
    EXPECT_EQ(cue.SoundReference.UniqueNumber, 70000);
    EXPECT_EQ(cue.SoundReference.Page, -1);
    Commit(kCmdSound, wxVariant(0L));
    EXPECT_EQ(cue.SoundReference.UniqueNumber, -1);
    EXPECT_EQ(cue.SoundReference.Page, -1);
    EXPECT_EQ(ListedIds(), (std::vector<unsigned>{kCmdSound, kCmdAction, kCmdVolume, kCmdFade, kCmdFadeDuration,
                                                  kCmdAdvanceType, kCmdAdvanceDuration}));
}

// Without a script cue list even "(All sounds)" is left out, yet the item itself must be there.
// Its presence is asserted first because Choices would otherwise read through a null pointer.
TEST_F(CommandGridsTest, SoundControlWithoutScriptViewHasAnEmptySoundList)
{
    CLoopItem cue(ControlSound);
    Open<CPropertiesSoundControlGridBuilder>(cue, false);
    ASSERT_NE(Item(kCmdSound), nullptr);
    EXPECT_TRUE(Choices(kCmdSound).empty());
}

TEST_F(CommandGridsTest, CommandPageFollowsTheControlKind)
{
    CMediaItem cue(CueTypeImage);
    cue.LoopCommand.ControlType = ControlScript;
    cue.AdvanceTarget = -4;
    auto& grid = Open<CPropertiesCommandGridBuilder>(cue);
    // A media cue's own advance target comes into Go.
    EXPECT_EQ(cue.LoopCommand.Go, -4);
    ASSERT_NE(Item(kCmdScheduled), nullptr);
    EXPECT_NE(builder->GetCategory(CCuePropertiesGridBuilder::SlotPlay), nullptr);
    EXPECT_EQ(GetPropertySort(Grid()), GridSortCategorized);
    // On a media cue the target lives in two places, the command's Go and the cue's own
    // AdvanceTarget. An edit has to write both, or the next opening would copy the old
    // AdvanceTarget over Go.
    Commit(kCmdAdvanceTarget, wxVariant(-5L));
    EXPECT_EQ(cue.LoopCommand.Go, -5);
    EXPECT_EQ(cue.AdvanceTarget, -5);
    Commit(kCmdPlayTimes, wxVariant(wxString("Loop")));
    EXPECT_EQ(cue.LoopCommand.Infinity, 1);
    EXPECT_TRUE(ReadOnly(kCmdAdvanceTarget));

    // Script control to sound control: In, Play and Out go, "Sound Control" in insertion order.
    cue.LoopCommand.ControlType = ControlSound;
    grid.RefreshGrid();
    EXPECT_EQ(builder->GetCategory(CCuePropertiesGridBuilder::SlotIn), nullptr);
    EXPECT_EQ(builder->GetCategory(CCuePropertiesGridBuilder::SlotPlay), nullptr);
    EXPECT_EQ(builder->GetCategory(CCuePropertiesGridBuilder::SlotOut), nullptr);
    EXPECT_EQ(GetPropertySort(Grid()), GridSortNone);
    // Unlike the Sound Control grid, this page has no advance type and advance duration after the
    // fade items.
    EXPECT_EQ(ListedIds(), (std::vector<unsigned>{kCmdSound, kCmdAction, kCmdVolume, kCmdFade, kCmdFadeDuration}));
    EXPECT_EQ(Choices(kCmdAction).front(), "Play");

    // Another kind: nothing shows.
    cue.LoopCommand.ControlType = ControlTimeTrigger;
    grid.RefreshGrid();
    EXPECT_TRUE(ListedIds().empty());
    EXPECT_EQ(GetPropertySort(Grid()), GridSortCategorized);
}

TEST_F(CommandGridsTest, CommandPageScheduleRedrawsWithoutRecomputingThePeriod)
{
    CMediaItem cue(CueTypeImage);
    cue.LoopCommand.ControlType = ControlScript;
    cue.LoopCommand.StartActionAt = 1;
    cue.LoopCommand.StartThrough = kHalfPastOnePm;
    auto& grid = Open<CPropertiesCommandGridBuilder>(cue);
    EXPECT_EQ(Item(kCmdTimeOfDay)->GetValueAsString(), "01:30:00");
    EXPECT_EQ(Item(kCmdDayPeriod)->GetValueAsString(), "p.m.");
    Commit(kCmdDayPeriod, wxVariant(0L));
    EXPECT_EQ(cue.LoopCommand.StartThrough, 5400000);
    // Kept only for comparison. With the control kind unchanged, RefreshGrid must leave the same
    // item object in place; a rebuild would put a new one there.
    wxPGProperty* before = Item(kCmdTimeOfDay);
    grid.RefreshGrid();
    EXPECT_EQ(Item(kCmdTimeOfDay), before);   // redrawn, not rebuilt
}

// ---------------------------------------------------------------- Data page

TEST_F(CommandGridsTest, DataGridFieldsTooltipsAndRename)
{
    CLyricItem cue;
    cue.SongTitle = "Amazing";
    // Equal to the song title and with CueNameType 0, so the cue starts under its automatic name.
    cue.Title = "Amazing";
    cue.CueNameType = 0;
    cue.CCLI = "22025";
    std::vector<wxString> remembered;
    GetCueNameHooks().rememberCueName = [&](const wxString& name) { remembered.push_back(name); };
    auto& grid = Open<CPropertiesDataGridBuilder>(cue);
    ASSERT_NE(Item(kDataTitle), nullptr);
    EXPECT_EQ(Item(kDataTitle)->GetHelpString(), "Title: Amazing");
    EXPECT_EQ(Item(kDataCCLI)->GetHelpString(), "CCLI song number: 22025");
    EXPECT_TRUE(Item(kDataCreated)->HasFlag(wxPG_PROP_READONLY));
    // Title equal to the automatic name: the current name alone is offered.
    EXPECT_EQ(Choices(kDataCueName), (std::vector<wxString>{"Amazing"}));

    Commit(kDataAuthor, wxVariant(wxString("J. Newton")));
    EXPECT_EQ(cue.Author, "J. Newton");
    // A song field sends this pair in this order; a new cue name further down sends 0x40 and then
    // 0.
    EXPECT_EQ(flags, (std::vector<unsigned>{0x20, 0x4}));

    flags.clear();
    // A name other than the automatic one sets CueNameType to 1, goes to the remember hook once
    // and is added to the list after the automatic name.
    Commit(kDataCueName, wxVariant(wxString("Opening")));
    EXPECT_EQ(cue.Title, "Opening");
    EXPECT_EQ(cue.CueNameType, 1);
    EXPECT_EQ(remembered, (std::vector<wxString>{"Opening"}));
    EXPECT_EQ(Choices(kDataCueName), (std::vector<wxString>{"Amazing", "Opening"}));
    EXPECT_EQ(flags, (std::vector<unsigned>{0x40, 0}));
    // The automatic name again: CueNameType 0.
    Commit(kDataCueName, wxVariant(wxString("Amazing")));
    EXPECT_EQ(cue.CueNameType, 0);

    // A rebuilt grid offers the automatic name beside a name of the user's.
    cue.SetTitle("Opening");
    // Build reads the title from the cue again. The current name now comes first and the automatic
    // one second, the reverse of the order after an edit.
    grid.Build();
    EXPECT_EQ(Choices(kDataCueName), (std::vector<wxString>{"Opening", "Amazing"}));
}

// A committed song field reaches the header the pages show before they are laid out again.
TEST_F(CommandGridsTest, DataGridCommittedFieldsGoIntoTheBuiltHeader)
{
    CLyricItem cue;
    cue.SongTitle = "Amazing";
    struct Case {
        unsigned id;
        int tag;
        const char* value;
    } cases[] = {{kDataTitle, SongTagTitle, "Grace Alone"},   {kDataAuthor, SongTagAuthor, "J. Newton"},
                 {kDataCopyright, SongTagCopyright, "PD 1779"}, {kDataSongId, SongTagSongID, "U-0042"},
                 {kDataCCLI, SongTagCCLI, "4755360"},          {kDataPage, SongTagHymnal, "Hymn 378"}};
    // The tags serve as indexes into the header, so it needs room for the tags used in the cases
    // before they are marked.
    cue.Header.resize(13);
    for (const Case& c : cases)
        cue.Header[size_t(c.tag)].TagKind = 1;
    CTextControl& shared = GetSharedTextControl();
    // Loading the header part into the control and saving it back gives the cue a laid-out header
    // before the grid opens; the commits must then change that header. The cases share one cue, so
    // the edits pile up in it.
    cue.LoadPartIntoControl(shared, TextPartHeader, true);
    cue.SavePartFromControl(shared, TextPartHeader);
    Open<CPropertiesDataGridBuilder>(cue);
    for (const Case& c : cases) {
        flags.clear();
        Commit(c.id, wxVariant(wxString(c.value)));
        // A new control for each case reads the stored RTF back, and the search runs on plain
        // text, where formatting codes cannot split the value.
        CTextControl header;
        header.Create(true, false);
        header.SetRtf(cue.Header.RTFText, true);
        EXPECT_TRUE(header.GetText(FileTypeWideText, false).Contains(c.value)) << c.value;
        EXPECT_EQ(flags, (std::vector<unsigned>{0x20, 0x4})) << c.value;
    }
}

TEST_F(CommandGridsTest, DataGridCutsTooLongTextsWithABeep)
{
    CLyricItem cue;
    auto& grid = Open<CPropertiesDataGridBuilder>(cue);
    wxTextCtrl* edit = new wxTextCtrl(host, wxID_ANY);
    struct Case {
        unsigned id;
        size_t typed;
        size_t kept;
        bool beep;
    } cases[] = {{kDataCCLI, 51, 50, true}, {kDataCCLI, 50, 50, false}, {kDataSongId, 60, 50, true},
                 {kDataAuthor, 256, 255, true}, {kDataTitle, 400, 400, false}};
    for (const Case& c : cases) {
        const int beeps = CueEditorBeepCount();
        // ChangeValue sends no text event, so the cut and the beep can come only from the direct
        // LimitEditText call.
        edit->ChangeValue(wxString('7', c.typed));
        grid.LimitEditText(Item(c.id), edit);
        EXPECT_EQ(edit->GetValue().length(), c.kept) << c.id;
        // The beep counter keeps running across cases, so the difference is compared. A text of
        // exactly the limit, 50 for "CCLI", stays whole and silent, and a title of 400 is not cut.
        EXPECT_EQ(CueEditorBeepCount() - beeps, c.beep ? 1 : 0) << c.id;
    }
    edit->Destroy();
}

// Typed into the grid's own editors: a text box for "CCLI", a combo box for "Cue Name".
TEST_F(CommandGridsTest, DataGridTypingIntoTheEditorsKeepsTheLimit)
{
    struct Case {
        unsigned id;
        size_t typed, kept;
    } cases[] = {{kDataCCLI, 51, 50}, {kDataCueName, 256, 255}};
    for (const Case& c : cases) {
        CLyricItem cue;
        Open<CPropertiesDataGridBuilder>(cue);
        // The grid makes an editor control only for the selected item, so without this
        // GetEditorControl would give null.
        Select(Item(c.id));
        // wxTextEntry is the common base of text boxes and combo boxes, so one cast serves both
        // editors.
        auto* edit = dynamic_cast<wxTextEntry*>(Grid()->GetEditorControl());
        ASSERT_NE(edit, nullptr) << c.id;
        const int beeps = CueEditorBeepCount();
        // SetValue, unlike ChangeValue, sends a text event, which is what brings the limit into
        // play. Exactly one beep is expected, so putting the shortened text back must not set off
        // a second one.
        edit->SetValue(wxString('1', c.typed));
        EXPECT_EQ(edit->GetValue().length(), c.kept) << c.id;
        EXPECT_EQ(CueEditorBeepCount() - beeps, 1) << c.id;
    }
}

TEST_F(CommandGridsTest, CopyrightButtonInsertsTheSignWhereTheCaretWas)
{
    CLyricItem cue;
    cue.Copyright = "2026 Psalm House";
    Open<CPropertiesDataGridBuilder>(cue);
    wxPGProperty* item = Item(kDataCopyright);
    Select(item);
    auto* copy = dynamic_cast<CCustomItemEditCopy*>(item);
    ASSERT_NE(copy, nullptr);
    // The in-place edit belongs to the item's open editor, so the item has to be selected before
    // this.
    CInplaceEditCopy* edit = copy->GetInplaceEdit();
    ASSERT_NE(edit, nullptr);
    edit->SetFocus();
    edit->SetSelection(5, 5);   // after "2026 "
    // The button takes the focus: the edit remembers its selection.
    wxWindow* button = Grid()->GetEditorControlSecondary();
    ASSERT_NE(button, nullptr);
    button->SetFocus();
    // Lets the focus change be handled before the button's action asks for the remembered caret.
    PumpEvents(30);
    // Calls the builder directly with the button notification instead of simulating a click, since
    // the host forwards only value changes.
    EXPECT_TRUE(builder->OnItemValueChanged(GridInPlaceButton, item));
    EXPECT_EQ(edit->GetValue(), wxString::FromUTF8("2026 \xC2\xA9Psalm House"));
}

// The firing entry against a recording output and recording windows around it.
#include "app/FiringEntry.h"
#include "app/ShellOpen.h"

#include "firing/FireNotify.h"
#include "firing/SelectEngineRules.h"
#include "model/KeyItem.h"
#include "model/LoopItem.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <string>
#include <vector>

namespace {

// Fills the entry's hooks with lambdas. Those that stand for an action write a line into one
// shared log, so a test compares the order of the calls as well as their values. The lambdas hold
// this object's address, so it must not be copied or moved, and must be alive whenever the entry
// calls a hook.
struct Recorder {
    std::vector<std::string> log;
    CMainItem* shown = nullptr;
    int shownSource = -99;
    bool outputVisible = true;
    bool notikVisible = false;
    // Both arrays are indexed by the rank the entry asks for. In panic, 0 is Logo, 1 is Black and
    // 2 is the bars; an empty slot means there is no such item.
    CMediaItem* panic[3] = {};
    CKeyItem* keys[4] = {};

    explicit Recorder(CFiringEntry& entry)
    {
        auto& h = entry.Hooks();
        // Logs the source before the mode, as in "show 1 mode 0". A null item is a clear and adds
        // " none". Returning true tells the entry that the output took the cue.
        h.showItem = [this](CMainItem* item, int source, wxEvtHandler*, uint32_t, int mode, int) {
            shown = item;
            shownSource = source;
            log.push_back("show " + std::to_string(source) + " mode " + std::to_string(mode) + (item ? "" : " none"));
            return true;
        };
        h.outputVisible = [this] { return outputVisible; };
        h.notikVisible = [this] { return notikVisible; };
        // The line gives the type and key flag of the item handed over; " +second" is added when
        // another message comes with it.
        h.showNotik = [this](CMediaItem& copy, CMediaItem* second) {
            log.push_back("notik type " + std::to_string(copy.StoredCueType) + " key " + std::to_string(copy.BuiltInKeyItem) +
                          (second ? " +second" : ""));
            notikLast = &copy;
        };
        h.raiseNotik = [this] { log.push_back("raise notik"); };
        h.hideNotik = [this] { log.push_back("hide notik"); };
        h.refreshKeyedMessageDialogs = [this] { log.push_back("refresh dialogs"); };
        h.broadcastToAudioDecks = [this](int code) { log.push_back("decks " + std::to_string(code)); };
        h.focusScriptView = [this] { log.push_back("focus"); };
        h.openDocumentFile = [this](const wxString& path) { log.push_back("open " + path.ToStdString()); };
        h.shellOpen = [this](const wxString& path) { log.push_back("shell " + path.ToStdString()); };
        h.panicItem = [this](int rank) { return panic[rank]; };
        h.keyItem = [this](int rank) { return keys[rank]; };
        // In test mode the boxes are recorded and answered from a queue, so a cue that asks a
        // question can run unattended.
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
    }
    ~Recorder() { MessageBoxTestMode::Clear(); }

    CMediaItem* notikLast = nullptr;
};

struct FiringEntryTest : ::testing::Test {
    CFiringEntry entry;
    // Must stay below entry: members are built in order of declaration, and this constructor
    // writes into the entry's hooks.
    Recorder rec{entry};
};

} // namespace

// A key cue goes out through showNotik and then raiseNotik. FireItem still reports success
// although showItem is not called.
TEST_F(FiringEntryTest, KeyCueTouchesOnlyTheOverlay)
{
    CKeyItem textKey;
    EXPECT_TRUE(entry.FireItem(&textKey, kFireSourceFireManager, nullptr, 0, 0, 2000));
    CKeyItem mediaKey;
    // The item given to the overlay takes its cue type from KeyType: the untouched key logs type
    // 0, this one type 2.
    mediaKey.KeyType = 2;
    EXPECT_TRUE(entry.FireItem(&mediaKey, kFireSourceFireManager, nullptr, 0, 0, 2000));
    EXPECT_EQ(rec.shown, nullptr);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"notik type 0 key 1", "raise notik", "notik type 2 key 1", "raise notik"}));
}

TEST_F(FiringEntryTest, ScriptControlCuesActWithoutTheOutput)
{
    // The inputs come first, then the answer waiting for a box, then the expected hook calls and
    // the number of boxes. With control type ControlFile, file action 0 goes to openDocumentFile
    // and 1 to shellOpen.
    struct Case {
        int32_t controlType, fileAction, ask, messageMode;
        int answer;
        std::vector<std::string> log;
        size_t boxes;
    } cases[] = {
        {ControlDialog, 0, 0, 0, IDOK, {}, 1},                   // message shown
        {ControlDialog, 0, 0, 1, IDOK, {}, 0},                   // other message modes show nothing here
        {ControlFile, 0, 0, 0, IDOK, {"open /s/next.cnt"}, 0},   // a script opens as a document
        {ControlFile, 1, 0, 0, IDOK, {"shell /s/next.cnt"}, 0},  // anything else through its program
        {ControlFile, 1, 1, 0, IDNO, {}, 1},                     // asked first: No does nothing
        {ControlFile, 1, 1, 0, IDYES, {"shell /s/next.cnt"}, 1},
        {ControlScript, 0, 0, 0, IDOK, {}, 0},                   // a jump is the fire manager's
    };
    for (const Case& c : cases) {
        rec.log.clear();
        MessageBoxTestMode::Clear();
        // The answer has to be waiting before the fire, because the question is asked inside
        // FireItem.
        MessageBoxTestMode::QueueAnswer(c.answer);
        CLoopItem cue(c.controlType);
        cue.TypeFileAction = c.fileAction;
        cue.bAskMeFirst = c.ask;
        cue.MessageMode = c.messageMode;
        cue.FilePath = "/s/next.cnt";
        cue.Message = "Offering";
        EXPECT_TRUE(entry.FireItem(&cue, kFireSourceFireManager, nullptr, 0, 0, 2000));
        EXPECT_EQ(rec.log, c.log) << c.controlType << " " << c.ask;
        EXPECT_EQ(MessageBoxTestMode::Shown().size(), c.boxes) << c.controlType << " " << c.ask;
        // shown is not reset between cases, so null here means that no case so far has reached the
        // output.
        EXPECT_EQ(rec.shown, nullptr);
    }
    // A file action naming nothing does nothing, and asks nothing.
    rec.log.clear();
    MessageBoxTestMode::Clear();
    CLoopItem empty(ControlFile);
    // With no FilePath set, the entry has to notice the empty name before it asks; the other order
    // would record a box.
    empty.bAskMeFirst = 1;
    EXPECT_TRUE(entry.FireItem(&empty, kFireSourceFireManager, nullptr, 0, 0, 2000));
    EXPECT_TRUE(rec.log.empty());
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
}

TEST_F(FiringEntryTest, StopAllClearsAndResetsWithoutAScript)
{
    // Only the entry's own flag is set; the visible hook still says false. The hide is expected
    // all the same, so it does not depend on that hook.
    entry.SetNotikShown(true);
    entry.StopAndClearOutput();
    EXPECT_FALSE(entry.IsNotikShown());
    // "decks 4" comes first and "decks 8" last, around the clear, which is a show with source 0
    // and no item.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"decks 4", "hide notik", "refresh dialogs", "focus", "show 0 mode 0 none",
                                                 "decks 8"}));
}

// The application's current cue index and page follow the script's fires: Stop All drops
// the index, a Time Trigger window that closes drops both; only the script's next fire
// brings them back.
TEST_F(FiringEntryTest, CurrentCueIndexIsDroppedUntilTheScriptFiresAgain)
{
    CMediaItem cue(CueTypeText);
    struct Step {
        const char* name;
        std::function<void()> act;
        int index, page;
    };
    // The steps share one entry and run in order, each starting from the state the one before
    // left. A deck's fire after Stop All leaves the index at -1, while the fire manager's source
    // brings back 4. No panic item is set here, so Logo has nothing to show and both values stay
    // dropped.
    const Step steps[] = {
        {"the script's fire", [&] { entry.FireItem(&cue, kFireSourceFireManager, nullptr, 0, 0, 2000); }, 4, 2},
        {"Stop All", [&] { entry.StopAndClearOutput(); }, -1, 2},
        {"a deck's fire", [&] { entry.FireItem(&cue, kFireSourceDeck, nullptr, 0, 0, 2002); }, -1, 2},
        {"the script fires again", [&] { entry.FireItem(&cue, kFireSourceFireManager, nullptr, 0, 0, 2000); }, 4, 2},
        {"a Time Trigger window closes", [&] { entry.DropCurrentCue(true); }, -1, 0},
        {"Logo", [&] { entry.ShowLogo(); }, -1, 0},
        {"the script fires once more", [&] { entry.FireItem(&cue, kFireSourceFireManager, nullptr, 0, 0, 2000); }, 4, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The live values are passed in, and the entry either returns them or replaces them: 4
        // becomes -1 after Stop All while page 2 stays, and DropCurrentCue(true) turns the page
        // into 0 as well.
        step.act();
        // The script's own live cue is number 4 at page 2 all along.
        EXPECT_EQ(entry.CurrentCueIndex(4), step.index);
        EXPECT_EQ(entry.CurrentCuePage(2), step.page);
    }
}

// The viewers' Program boxes follow every cue the output takes from anywhere but the
// script's fire manager, whose view tells them on its own timer.
TEST_F(FiringEntryTest, ProgramViewersFollowFiresFromOutsideTheScript)
{
    int refreshed = 0;
    bool accept = true;
    entry.Hooks().refreshProgramViewers = [&] { ++refreshed; };
    // A copy of the recorder's hook, taken before the hook is replaced, so that the new lambda can
    // pass the call on without calling itself.
    auto show = entry.Hooks().showItem;
    entry.Hooks().showItem = [&](CMainItem* item, int source, wxEvtHandler* window, uint32_t flags, int mode, int origin) {
        // The recorder runs first, so a refused cue is still logged; accept then decides the
        // result the entry sees.
        return show(item, source, window, flags, mode, origin) && accept;
    };
    CMediaItem cue(CueTypeText);
    // A refresh needs three things: an item, a source other than the fire manager, and an output
    // that took the cue. The refused cue fails the last and the clear fails the first, so both
    // expect 0.
    struct Case {
        const char* name;
        CMainItem* item;
        int source;
        bool accepted;
        int refreshes;
    } cases[] = {
        {"the script's fire manager", &cue, kFireSourceFireManager, true, 0},
        {"a deck", &cue, kFireSourceDeck, true, 1},
        {"a viewer or a quick deck", &cue, kFireSourceSelect, true, 1},
        {"Black", &cue, kFireSourceBlack, true, 1},
        {"a refused cue", &cue, kFireSourceSelect, false, 0},
        {"a clear", nullptr, kFireSourceNone, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refreshed = 0;
        accept = c.accepted;
        entry.FireItem(c.item, c.source, nullptr, 0, 0, 0);
        EXPECT_EQ(refreshed, c.refreshes);
    }
}

TEST_F(FiringEntryTest, PanicItemsFireWithTheirSourceAndMode)
{
    CTextItem logo, black, bars;
    CMediaItem missing(CueTypeImage);
    missing.SetContent("/nowhere/logo.png", kSourceFile);
    // The slot is filled, but its file does not exist. Command 8976 still returns true, and not
    // even the focus is taken.
    rec.panic[0] = &missing;   // a Logo whose picture is missing does nothing
    rec.panic[1] = &black;
    rec.panic[2] = &bars;
    // A page other than 0 is needed to see that the Black command, 225, takes the item back to its
    // first page.
    black.SetCurrentPage(3);
    EXPECT_TRUE(entry.OnLogoBlackBars(8976));
    EXPECT_TRUE(rec.log.empty());
    EXPECT_TRUE(entry.OnLogoBlackBars(225));
    EXPECT_EQ(black.CurrentPage, 0);
    EXPECT_TRUE(entry.OnLogoBlackBars(8978));
    EXPECT_TRUE(entry.OnLogoBlackBars(1234));
    // Black fires as source 1 in mode 0 and the bars as source 3 in mode 1. The unknown command
    // 1234 returns true but adds nothing.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"focus", "show 1 mode 0", "focus", "show 3 mode 1"}));
    rec.panic[0] = &logo;
    rec.log.clear();
    entry.ShowLogo();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"focus", "show 2 mode 0"}));
    EXPECT_EQ(rec.shown, &logo);
}

// A panic fire and Stop All come from no pane: the viewers following the script's output
// re-read the live item once the output took it (a panic item only then).
TEST_F(FiringEntryTest, PanicFireRefreshesTheViewersOfTheOutputAfterShowingIt)
{
    // Writes into the recorder's log, so the refresh can be placed before or after the show.
    entry.Hooks().refreshScriptOutputViewers = [this] { rec.log.push_back("viewers"); };
    CTextItem logo, cue;
    rec.panic[0] = &logo;
    entry.ShowLogo();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"focus", "show 2 mode 0", "viewers"}));

    rec.log.clear();
    entry.FireItem(&cue, kFireSourceFireManager, nullptr, 0, 0, 2000);
    // A fire from the script's manager does not call this hook, so no "viewers" line follows.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"show 4 mode 0"}));

    // Stop All clears the output the same way: the viewers follow.
    rec.log.clear();
    entry.StopAndClearOutput();
    ASSERT_GE(rec.log.size(), 2u);
    EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), "viewers"), 1);
    // Compares positions in the log. A missing show line would give the end position and fail the
    // test too.
    EXPECT_LT(std::find(rec.log.begin(), rec.log.end(), "show 0 mode 0 none") - rec.log.begin(),
              std::find(rec.log.begin(), rec.log.end(), "viewers") - rec.log.begin());

    rec.log.clear();
    entry.Hooks().showItem = [this](CMainItem*, int, wxEvtHandler*, uint32_t, int, int) {
        rec.log.push_back("refused");
        return false;
    };
    entry.ShowLogo();
    // The focus is taken before the output answers, so it is logged even for a refusal; the
    // viewers are not told.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"focus", "refused"}));
}

TEST_F(FiringEntryTest, WithoutAnOutputEveryItemIsRefused)
{
    // An empty std::function throws when called, so the entry has to test the hook first and
    // return false.
    entry.Hooks().showItem = nullptr;
    CTextItem text;
    EXPECT_FALSE(entry.FireItem(&text, kFireSourceFireManager, nullptr, 0, 0, 2000));
    // Only the fire sources of the panic commands and Stop All take the focus.
    EXPECT_TRUE(rec.log.empty());
}

TEST_F(FiringEntryTest, BothKeyedMessagesShowTheFirstThroughTheSecond)
{
    // The hook hands out these pointers, so the keys must live until the last UpdateNotikDisplay.
    CKeyItem keys[4];
    for (int i = 0; i < 4; ++i)
        rec.keys[i] = &keys[i];
    rec.notikVisible = true;
    entry.SetNotikShown(true);
    // State 3 shows two messages, passing the other as second; state 2 shows a single one; state 0
    // shows nothing. Three updates therefore give two log lines.
    entry.SetNotikState(3);
    entry.UpdateNotikDisplay();
    entry.SetNotikState(2);
    entry.UpdateNotikDisplay();
    entry.SetNotikState(0);
    entry.UpdateNotikDisplay();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"notik type 0 key 1 +second", "notik type 0 key 1"}));
}

namespace {
// Leaves the list of handlers from inside its own callback, so the code that walks the list must
// bear an entry vanishing during the walk.
struct SelfRemovingHandler : IFireNotifyHandler {
    int calls = 0;
    void OnItemFired(int, int32_t, int32_t) override
    {
        ++calls;
        Unregister();
    }
};
} // namespace

TEST_F(FiringEntryTest, NotificationStopsDeckTimersThenTellsHandlers)
{
    std::vector<int> stopped;
    entry.Hooks().stopDeckPreviewTimers = [&](int origin) { stopped.push_back(origin); };
    SelfRemovingHandler handler;
    handler.Register();
    entry.NotifyItemFired(2004, 17, 2);
    entry.NotifyItemFired(2004, 17, 3);
    EXPECT_EQ(handler.calls, 1);
    // The timers are stopped on both calls, with the origin passed on, even though no handler of
    // this test is left for the second.
    EXPECT_EQ(stopped, (std::vector<int>{2004, 2004}));
}

// The program's own start-up wiring starts a file action's program: the cue's file names
// the program line, started without a file.
TEST(FiringEntryWiring, AFileActionStartsItsProgram)
{
    InstallFiringEntry();
    std::vector<std::vector<wxString>> started;
    // Keeps the arguments instead of starting a process; returning true reports a successful
    // start.
    const ProcessStarter previous = SetProcessStarter([&](const std::vector<wxString>& argv) {
        started.push_back(argv);
        return true;
    });
    CLoopItem cue(ControlFile);
    cue.TypeFileAction = 1;
    cue.FilePath = "/bin/true";
    EXPECT_TRUE(GetFiringEntry().FireItem(&cue, kFireSourceFireManager, nullptr, 0, 0, 2000));
    // Both globals are put back before the ASSERT, which would leave the test at once on failure.
    // The installed starter refers to the local list and must not outlive it.
    SetProcessStarter(previous);
    SetFiringHost(nullptr);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<wxString>{"/bin/true"}));
}

namespace {
struct Holder : IItemHolder {
    const CItem* held = nullptr;
    const CItem* GetHeldItem() const override { return held; }
    void ForgetHeldItem() override { held = nullptr; }
};
} // namespace

// A window that shows a cue it does not own forgets it when the cue is deleted, however
// the cue goes.
TEST(ItemDeleting, HoldersForgetADeletedCue)
{
    InstallFiringEntry();
    Holder holder, other;
    RegisterItemHolder(&holder);
    RegisterItemHolder(&other);
    auto cue = std::make_unique<CTextItem>();
    CTextItem kept;
    holder.held = cue.get();
    other.held = &kept;
    // The test tells the holders nothing: destroying the cue must itself reach the registered
    // ones, and only the holder of that very item may lose its pointer.
    cue.reset();
    EXPECT_EQ(holder.held, nullptr);
    EXPECT_EQ(other.held, &kept);
    // The registry was given the addresses of two locals, so both must be taken out before they go
    // out of scope.
    UnregisterItemHolder(&holder);
    UnregisterItemHolder(&other);
    SetFiringHost(nullptr);
}

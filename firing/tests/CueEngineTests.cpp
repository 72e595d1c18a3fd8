// The deck cue engine without a display: a test deck window hosts it, a recording
// firing host stands for the application and the output.
#include "firing/CueEngine.h"
#include "FiringFakes.h"
#include "model/ItemFactory.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace firingtest;

namespace {

// One recorded call to the firing entry. The page is stored by value because the same cue object
// moves from page to page during a walk, so reading it after the walk would show just the last
// page.
struct Fire {
    int32_t uid;
    int32_t page;
    uint32_t flags;
};

// Records what reaches the application's firing entry, with the page the cue is on.
class DeckHost : public RecordingHost {
public:
    // The entry is logged before the base class runs, so it holds the page the cue had when the
    // engine made the call. A null item is logged as uid -1 and page -1. The base class then keeps
    // its own record, which the tests read through host.fires.
    bool FireItem(CMainItem* item, int source, wxEvtHandler* window, uint32_t flags, int mode, int sourceId) override
    {
        log.push_back({item ? item->GetUniqueNumber() : -1, item ? item->CurrentPage : -1, flags});
        lastSource = source;
        lastMode = mode;
        return RecordingHost::FireItem(item, source, window, flags, mode, sourceId);
    }
    std::vector<Fire> log;
    int lastSource = 0;
    // Starts at -1, which no test here sets as a play mode, so a mode that was never passed cannot
    // look like mode 0.
    int lastMode = -1;
};

// The deck window of the tests: answers the output's advance word with FireNextCue.
class TestDeckWindow : public wxEvtHandler, public ICueDeckWindow {
public:
    // The engine gets this window while the window is still under construction, and the recording
    // members declared below the engine do not exist yet. The engine's constructor must therefore
    // not call back into the window.
    TestDeckWindow(int kind) : engine(kind, kind == 0 ? 100 : 0, this)
    {
        // The handler runs only when the window's pending events are processed, not at the moment
        // the word is posted. The number carried by the event goes on as the first argument of
        // FireNextCue.
        Bind(EVT_FIRE_ADVANCE_DUE, [this](wxThreadEvent& e) { engine.FireNextCue(e.GetInt(), 0, kCueDeckSourceId); });
    }
    wxEvtHandler* GetNotifyWindow() override { return this; }
    // A null item is recorded too: with flags 0 it is how the engine reports the end of a
    // playlist.
    void PlayPlaylistEntry(uint32_t flags, CMainItem* item) override { played.emplace_back(flags, item); }
    void ClearOutput() override { clears++; }
    void ShowItemBackground(CMainItem* item, int sourceId) override { backgrounds.emplace_back(item, sourceId); }
    void RefreshPreviewEngines(const CPreviewSourceKey& key) override { keys.push_back(key); }
    void SetDocumentModified() override { modified++; }
    int GetThumbnailCount() override { return thumbnails; }
    void ClearThumbnails() override { thumbnails = 0; }
    // Returns the count before the increase, which is the index of the new picture: three calls
    // after a clear give 0, 1 and 2. The tests compare these indexes with the images of the rows.
    int AddThumbnail(CMainItem&) override { return thumbnails++; }
    // Rows are ten pixels high and x is ignored, so y 15 gives row 1. There is no upper limit: y
    // 900 gives row 90 even in a short list, and the engine has to bring that back to the end of
    // the list.
    int RowAtPoint(int, int y) override { return y / 10; }

    CCueEngine engine;
    std::vector<std::pair<uint32_t, CMainItem*>> played;
    std::vector<std::pair<CMainItem*, int>> backgrounds;
    std::vector<CPreviewSourceKey> keys;
    int clears = 0;
    int modified = 0;
    int thumbnails = 0;
};

// One letter per row: I image, S sound, T text of three pages (E the same expanded), C comment, K skipped
// image, L loop (its fields from the case), P a plain sound-control cue.
struct LoopSpec {
    int32_t go, goLast, playTimes;
    bool infinity;
};

// The uid goes only into the title. The cue's unique number is given later, when the engine
// inserts it, so a test that needs a fixed number has to set UniqueNumber itself.
std::unique_ptr<CMainItem> MakeCue(char kind, int32_t uid, const LoopSpec& loop)
{
    std::unique_ptr<CMainItem> item;
    switch (kind) {
    case 'S':
        item = std::make_unique<CMediaItem>(CueTypeSound);
        break;
    case 'T':
    case 'E': {
        auto text = std::make_unique<CTextItem>();
        text->Expanded = kind == 'E' ? 1 : 0;
        // Empties the page list first, so the cue has exactly three pages whatever its constructor
        // put there.
        text->Slides.RemoveAll();
        for (int i = 0; i < 3; ++i)
            text->Slides.Add(CVerse(SlideText));
        item = std::move(text);
        break;
    }
    case 'C':
        item = std::make_unique<CCommentItem>();
        break;
    case 'K': {
        auto skipped = std::make_unique<CMediaItem>(CueTypeImage);
        // This is the cue's own skip flag. It works independently of the skip table, which the
        // fixture clears, so a K row is passed over even in play mode 0.
        skipped->Skip = 1;
        item = std::move(skipped);
        break;
    }
    case 'P':
        // Same class as the loop cue, but built with ControlSound. The walk fires it like an image
        // instead of following it as a jump.
        item = std::make_unique<CLoopItem>(ControlSound);
        break;
    case 'L': {
        auto l = std::make_unique<CLoopItem>(ControlScript);
        l->Go = loop.go;
        l->GoLast = loop.goLast;
        l->PlayTimes = loop.playTimes;
        l->Infinity = loop.infinity ? 1 : 0;
        item = std::move(l);
        break;
    }
    default:
        item = std::make_unique<CMediaItem>(CueTypeImage);
        break;
    }
    item->SetTitle(wxString::Format("Cue %d", uid));
    return item;
}

// Prepares the two globals the engine works with, the firing host and the list options, and puts
// them back afterwards so that no test sees the settings of another. Decks are locals of the test
// bodies, so they are destroyed while the host is still registered.
class CueEngineTest : public ::testing::Test {
protected:
    // The skip table starts empty here (the options mark comments and control cues).
    void SetUp() override
    {
        SetFiringHost(&host);
        // The copy has to be taken before the loop clears the table, otherwise TearDown would
        // restore zeros.
        saved = GetCueListColors();
        for (int32_t& skip : GetCueListColors().CueSkip)
            skip = 0;
    }
    void TearDown() override
    {
        // The host is a member of the fixture and dies with it, so the global pointer must be
        // dropped here first.
        SetFiringHost(nullptr);
        GetCueListColors() = saved;
    }
    CueListColors saved;
    // Rows numbered 0.. with unique numbers 0.. in the order of the letters.
    void Fill(TestDeckWindow& deck, const std::string& rows, LoopSpec loop = {1, -1, 0, true},
              LoopSpec second = {1, -1, 0, true})
    {
        std::vector<std::unique_ptr<CMainItem>> items;
        // Counts the loops met so far. The first L gets the first spec and later ones get the
        // second: in "ILLI" row 1 uses loop and row 2 uses second. The uid given to MakeCue is the
        // size of the vector before the push, which is the row number.
        int loops = 0;
        for (char c : rows)
            items.push_back(MakeCue(c, static_cast<int32_t>(items.size()), c == 'L' && loops++ ? second : loop));
        // The whole string goes in with one call, which marks the document modified once however
        // many rows it holds. Tests that check the modified counter include this one. The new rows
        // end up selected, but none of them is current.
        deck.engine.InsertItems(std::move(items), 0, 0);
    }
    // Lists the uids of the recorded fires in order, leaving out the first ones up to from. Walk
    // tests pass 1 to drop the fire that only sets the starting row.
    std::vector<int32_t> Fired(size_t from = 0) const
    {
        std::vector<int32_t> uids;
        for (size_t i = from; i < host.log.size(); ++i)
            uids.push_back(host.log[i].uid);
        return uids;
    }
    DeckHost host;
};

struct WalkCase;
void PrintTo(const WalkCase& c, std::ostream* os);
// One walk through a deck. In each case the advances equal the entries of fired plus the clears,
// as an advance here either fires one cue or clears the output once. "III" with four advances
// fires rows 1 and 2, then clears twice, because advancing again at the end clears again.
struct WalkCase {
    const char* name;
    std::string rows;
    LoopSpec loop, second;
    // Mode 0 follows the rows and ignores the skip table, mode 2 obeys the table, and mode 3
    // starts again from the top instead of clearing the output at the end.
    int playMode;
    int skipType;          // a cue type marked in the skip table, or -1
    int firstRow;          // fired by selection first
    int advances;          // FireNextCue calls after it
    std::vector<int32_t> fired;   // every fire after the first, in order (-1 none)
    int clears;            // times the output was cleared
};

// Uids equal rows here, so a fired uid names its row.
const WalkCase kWalkCases[] = {
    {"PlainOrderThenEndClearsOutput", "III", {}, {}, 0, -1, 0, 4, {1, 2}, 2},
    {"CommentsAndSkippedCuesPassedOver", "ICKI", {}, {}, 0, -1, 0, 1, {3}, 0},
    {"SoundControlFiredLikeAnyCue", "IPI", {}, {}, 0, -1, 0, 1, {1}, 0},
    {"SkipTableOnlyInModesTwoAndThree", "ISI", {}, {}, 0, CueTypeSound, 0, 1, {1}, 0},
    {"SkipTableModeTwo", "ISI", {}, {}, 2, CueTypeSound, 0, 1, {2}, 0},
    {"LoopTwiceMorePlaysTheCuesBetweenThreeTimes", "IILI", {1, -1, 2, false}, {}, 0, -1, 0, 5, {1, 1, 1, 3}, 1},
    {"LoopGoLastTakenAfterRepetitions", "IILI", {1, 3, 1, false}, {}, 0, -1, 0, 3, {1, 1, 3}, 0},
    {"GoPastLastNumberJumpsToLastRow", "ILI", {99, -1, 0, true}, {}, 0, -1, 0, 2, {2}, 1},
    {"GoZeroOrLessJumpsToRowZero", "ILI", {-5, -1, 0, true}, {}, 0, -1, 0, 2, {0, 0}, 0},
    {"WithoutInfinityAndTimesGoEveryTime", "ILI", {0, 2, 0, false}, {}, 0, -1, 0, 3, {0, 0, 0}, 0},
    {"LoopsJumpingToEachOtherStop", "ILLI", {2, -1, 0, true}, {1, -1, 0, true}, 0, -1, 0, 1, {}, 1},
    {"LoopsJumpingToEachOtherModeThreeRestarts", "ILLI", {2, -1, 0, true}, {1, -1, 0, true}, 3, -1, 0, 1, {0}, 0},
    {"ModeThreeWrapsAtEnd", "II", {}, {}, 3, -1, 0, 2, {1, 0}, 0},
    {"MultiPageCueAdvancesPageByPage", "TI", {}, {}, 0, -1, 0, 3, {0, 0, 1}, 0},
    // A deck has no page rows: an expanded cue does not hide the rows after it.
    {"ExpandedCueKeepsTheNextRow", "IEI", {}, {}, 0, -1, 1, 3, {1, 1, 2}, 0},
};

// Googletest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// WalkCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const WalkCase& c, std::ostream* os)
{
    *os << c.name;
}

// Combines the common setup with a parameter. It is a class of its own so that the TEST_F tests on
// the base fixture need no parameter.
class CueEngineWalk : public CueEngineTest, public ::testing::WithParamInterface<WalkCase> {};

// "IILI" with go 1 and playTimes 2 shows the pattern. Row 0 is fired by selection; the advances
// then fire row 1, jump back to it twice, go on to row 3 and finally clear the output, giving {1,
// 1, 1, 3} and one clear.
TEST_P(CueEngineWalk, FiresInOrder)
{
    const WalkCase& c = GetParam();
    if (c.skipType >= 0)
        GetCueListColors().CueSkip[c.skipType] = 1;
    TestDeckWindow deck(CueListDeck);
    deck.engine.SetPlayMode(c.playMode);
    Fill(deck, c.rows, c.loop, c.second);
    deck.engine.SelectAndFireRow(c.firstRow, 0, kCueDeckSourceId);
    // The starting fire must be exactly one entry, since Fired(1) below leaves out just that one.
    ASSERT_EQ(host.log.size(), 1u);
    for (int i = 0; i < c.advances; ++i)
        deck.engine.FireNextCue(0, 0, kCueDeckSourceId);
    EXPECT_EQ(Fired(1), c.fired);
    EXPECT_EQ(deck.clears, c.clears);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CueEngineWalk, ::testing::ValuesIn(kWalkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CueEngineTest, MultiPageCueShowsEachPageThenNextRowFromPageZero)
{
    TestDeckWindow deck(CueListDeck);
    Fill(deck, "TT");
    deck.engine.SelectAndFireRow(0, 0, kCueDeckSourceId);
    for (int i = 0; i < 3; ++i)
        deck.engine.FireNextCue(0, 0, kCueDeckSourceId);
    ASSERT_EQ(host.log.size(), 4u);
    // Pairs of uid and page. The three pages of the first cue come before the second cue, which
    // starts at its page 0.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 0}, {0, 1}, {0, 2}, {1, 0}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(host.log[i].uid, expected[i].first) << i;
        EXPECT_EQ(host.log[i].page, expected[i].second) << i;
    }
    // The continue flag is added only when the fire turns a page of the cue already showing.
    // Moving on to the next row sends the plain deck flags again.
    EXPECT_EQ(host.log[1].flags, kFireContinuePage | kDeckFireFlags);
    EXPECT_EQ(host.log[3].flags, kDeckFireFlags);
}

TEST_F(CueEngineTest, LoopCounterRunsAndResets)
{
    TestDeckWindow deck(CueListDeck);
    Fill(deck, "IILI", {1, -1, 2, false});
    // The engine owns the cue. This pointer only watches its counter and stays valid while the row
    // is in the deck.
    auto* loop = dynamic_cast<CLoopItem*>(deck.engine.Rows().GetItem(2));
    ASSERT_NE(loop, nullptr);
    deck.engine.SelectAndFireRow(1, 0, kCueDeckSourceId);
    std::vector<int32_t> counters;
    for (int i = 0; i < 3; ++i) {
        deck.engine.FireNextCue(0, 0, kCueDeckSourceId);
        // Read after each advance. The first two passes raise the counter to 1 and 2 and jump back
        // to row 1. The third finds the two repetitions used up, resets the counter to 0 and goes
        // on to row 3, so a later pass starts with the full number again.
        counters.push_back(loop->LoopCounter);
    }
    EXPECT_EQ(counters, (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(Fired(), (std::vector<int32_t>{1, 1, 1, 3}));
}

TEST_F(CueEngineTest, FireArgumentsNextItemAndPreviewKey)
{
    TestDeckWindow deck(CueListDeck);
    deck.engine.SetPlayMode(2);
    Fill(deck, "III");
    deck.engine.SelectAndFireRow(1, 0, kCueDeckSourceId);
    ASSERT_EQ(host.fires.size(), 1u);
    EXPECT_EQ(host.lastSource, 5);
    // The mode argument is the play mode set on the engine above.
    EXPECT_EQ(host.lastMode, 2);
    EXPECT_EQ(host.fires[0].window, &deck);
    EXPECT_EQ(host.fires[0].sourceId, kCueDeckSourceId);
    EXPECT_EQ(host.fires[0].flags, kDeckFireFlags);
    EXPECT_EQ(deck.engine.GetNextItem(), deck.engine.Rows().GetItem(2));
    // One fire refreshes the previews once, with a single key. The second fire further down, made
    // with another source id, must leave this count at 1.
    ASSERT_EQ(deck.keys.size(), 1u);
    EXPECT_EQ(deck.keys[0].Kind, 5);
    EXPECT_EQ(deck.keys[0].Mask, 6);
    EXPECT_EQ(deck.keys[0].SourceId, 5016);
    EXPECT_EQ(deck.engine.FindCurrentRow(), 1);

    // The last row has no next item; an audio deck's pane id refreshes no preview.
    deck.engine.SelectAndFireRow(2, 0, 501700);
    EXPECT_EQ(deck.engine.GetNextItem(), nullptr);
    EXPECT_EQ(deck.keys.size(), 1u);
    EXPECT_EQ(deck.engine.FindCurrentRow(), 2);
    // The current mark moves to the new row, so the row fired before has to lose it.
    EXPECT_FALSE(deck.engine.Rows().IsCurrent(1));
}

TEST_F(CueEngineTest, AdvanceWordFromTheOutputFiresTheNextCue)
{
    TestDeckWindow deck(CueListDeck);
    Fill(deck, "II");
    deck.engine.SelectAndFireRow(0, 0, kCueDeckSourceId);
    // The word goes to the window the engine passed to the firing host, so the test covers the
    // whole circle from deck to host and back. Using at(0) makes the test fail with an exception
    // if nothing was fired.
    PostAdvanceDue(host.fires.at(0).window, -3);
    // The posted event only waits in the queue until this call delivers it to the handler bound in
    // the deck's constructor.
    deck.ProcessPendingEvents();
    EXPECT_EQ(Fired(), (std::vector<int32_t>{0, 1}));
}

// Inserted rows are selected but not current, and advancing does not fall back to row 0 or to the
// selection. With no current row it clears the output and fires nothing.
TEST_F(CueEngineTest, NoCurrentRowClearsOutput)
{
    TestDeckWindow deck(CueListDeck);
    Fill(deck, "II");
    deck.engine.FireNextCue(0, 0, kCueDeckSourceId);
    EXPECT_EQ(deck.clears, 1);
    EXPECT_TRUE(host.log.empty());
}

TEST_F(CueEngineTest, MediaOnlyShowsBackgroundOfPictureCuesOnly)
{
    TestDeckWindow deck(CueListDeck);
    Fill(deck, "IT");
    // Inserting leaves the new rows selected, so the selection is emptied before one row is
    // chosen.
    deck.engine.Rows().ClearSelection();
    deck.engine.Rows().Select(1, true);
    deck.engine.FireSelectedCue(0, kCueDeckSourceId, true);
    EXPECT_TRUE(deck.backgrounds.empty());
    deck.engine.SelectAndFireRow(0, 0, kCueDeckSourceId);
    // Drops the ordinary fire just made, so the empty log at the end speaks only for the
    // media-only call. That ordinary fire must not add a background either, as exactly one is
    // expected.
    host.log.clear();
    deck.engine.Rows().ClearSelection();
    deck.engine.Rows().Select(0, true);
    deck.engine.FireSelectedCue(0, kCueDeckSourceId, true);
    ASSERT_EQ(deck.backgrounds.size(), 1u);
    EXPECT_EQ(deck.backgrounds[0].first, deck.engine.Rows().GetItem(0));
    EXPECT_TRUE(host.log.empty());
}

TEST_F(CueEngineTest, RandomModeUsesTheFifteenBitGeneratorAndMayRepeat)
{
    TestDeckWindow deck(CueListDeck);
    deck.engine.SetPlayMode(4);
    Fill(deck, "ICIIS");   // candidates: rows 0, 2, 3, 4
    deck.engine.Random().Seed(7);
    // A twin generator with the same seed. It stays in step only if the engine draws one number
    // per advance and none for the fire by selection.
    CShuffleRandom expected(7);
    const std::vector<int> candidates = {0, 2, 3, 4};
    deck.engine.SelectAndFireRow(0, 0, kCueDeckSourceId);
    for (int i = 0; i < 20; ++i) {
        deck.engine.FireNextCue(0, 0, kCueDeckSourceId);
        // Scales a value from 0 to 32767 onto the candidate indexes 0 to 3, rounding to the
        // nearest. For example 6000 gives 18000 / 32767, about 0.55, so index 1 and row 2. The
        // current row remains a candidate, which is why a cue may repeat.
        const int index = MulDiv(expected.Next(), 3, 32767);
        EXPECT_EQ(host.log.back().uid, candidates.at(index)) << i;
    }
}

TEST_F(CueEngineTest, RandomModeOnlyCandidateAgainAndNoneFiresNothing)
{
    TestDeckWindow deck(CueListDeck);
    deck.engine.SetPlayMode(4);
    Fill(deck, "IC");
    deck.engine.SelectAndFireRow(0, 0, kCueDeckSourceId);
    deck.engine.FireNextCue(0, 0, kCueDeckSourceId);
    EXPECT_EQ(Fired(), (std::vector<int32_t>{0, 0}));

    // The random mode obeys the skip table as well. With images marked and the other row a
    // comment, no candidate is left: the advance fires nothing, leaves no row current and, unlike
    // the end of a list in mode 0, does not clear the output.
    GetCueListColors().CueSkip[CueTypeImage] = 1;
    deck.engine.FireNextCue(0, 0, kCueDeckSourceId);
    EXPECT_EQ(host.log.size(), 2u);
    EXPECT_EQ(deck.engine.FindCurrentRow(), -1);
    EXPECT_EQ(deck.clears, 0);
}

// A playlist hands its own cues to the window's PlayPlaylistEntry instead of the firing host, so
// the host's log stays empty here.
TEST_F(CueEngineTest, PlaylistPlaysItsKindItselfAndStopsAtTheEnd)
{
    TestDeckWindow deck(CueListSoundPlaylist);
    Fill(deck, "SIS");
    // A picture cue picked with the mouse is not fired.
    deck.engine.SelectAndFireRow(1, 0, 501700);
    EXPECT_TRUE(deck.played.empty());
    deck.engine.SelectAndFireRow(0, 0, 501700);
    ASSERT_EQ(deck.played.size(), 1u);
    EXPECT_EQ(deck.played[0].second, deck.engine.Rows().GetItem(0));
    EXPECT_TRUE(host.log.empty());
    // The walk reaches the picture: it becomes current but nothing plays it.
    deck.engine.FireNextCue(0, 0, 501700);
    EXPECT_EQ(deck.played.size(), 1u);
    EXPECT_EQ(deck.engine.FindCurrentRow(), 1);
    deck.engine.SelectAndFireRow(2, 0, 501700);
    deck.engine.FireNextCue(0, 0, 501700);
    // Row 0, row 2 and the null entry that marks the end. The picture reached by the walk added
    // nothing.
    ASSERT_EQ(deck.played.size(), 3u);
    EXPECT_EQ(deck.played[2], (std::pair<uint32_t, CMainItem*>{0, nullptr}));
    EXPECT_EQ(deck.clears, 0);
}

TEST_F(CueEngineTest, InsertionPointsNumbersAndSelection)
{
    TestDeckWindow deck(CueListDeck);
    deck.engine.Rows().SetPlaceholder(true);
    deck.engine.Rows().Insert(0, nullptr, -1, false);
    Fill(deck, "II");   // replaces the placeholder row
    EXPECT_FALSE(deck.engine.Rows().HasPlaceholder());
    ASSERT_EQ(deck.engine.Rows().GetCount(), 2);

    // After the first selected row.
    deck.engine.Rows().ClearSelection();
    deck.engine.Rows().Select(0, true);
    std::vector<std::unique_ptr<CMainItem>> two;
    two.push_back(MakeCue('S', 0, {}));
    two.push_back(MakeCue('S', 0, {}));
    deck.engine.InsertItems(std::move(two), 0, 0);
    std::vector<int> types, indexes, uids;
    for (int r = 0; r < deck.engine.Rows().GetCount(); ++r) {
        // Types 2 and 4 are image and sound, so the two new cues stand between the old ones.
        types.push_back(deck.engine.Rows().GetItem(r)->GetCueType());
        indexes.push_back(deck.engine.Rows().GetItem(r)->Index);
        // Both cues were made with uid 0 but got the next free numbers, 2 and 3. Index follows the
        // new row order, while the old cues keep the unique numbers they had.
        uids.push_back(deck.engine.Rows().GetItem(r)->GetUniqueNumber());
    }
    EXPECT_EQ(types, (std::vector<int>{2, 4, 4, 2}));
    EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(uids, (std::vector<int>{0, 2, 3, 1}));
    std::vector<int> selected;
    deck.engine.Rows().SaveSelection(selected);
    // The selection has moved from row 0 to the rows just inserted.
    EXPECT_EQ(selected, (std::vector<int>{1, 2}));

    // At a point (rows 10 pixels high here) and past the last row.
    std::vector<std::unique_ptr<CMainItem>> one;
    one.push_back(MakeCue('C', 0, {}));
    deck.engine.InsertItems(std::move(one), 5, 15);
    EXPECT_EQ(deck.engine.Rows().GetItem(1)->GetCueType(), CueTypeComment);
    // A vector that was moved from has no guaranteed content, so it is emptied before being used
    // again.
    one.clear();
    one.push_back(MakeCue('T', 0, {}));
    deck.engine.InsertItems(std::move(one), 5, 900);
    EXPECT_EQ(deck.engine.Rows().GetItem(5)->GetCueType(), CueTypeText);
    // One for Fill and one for each of the three InsertItems calls since, no matter how many cues
    // a call brings. Putting in the placeholder row directly does not count.
    EXPECT_EQ(deck.modified, 4);

    // A drag inside the deck keeps the cues' unique numbers.
    deck.engine.SetInternalDrag(true);
    one.clear();
    one.push_back(MakeCue('I', 0, {}));
    one.back()->UniqueNumber = 77;
    deck.engine.InsertItems(std::move(one), 0, 0);
    deck.engine.SetInternalDrag(false);
    // Finding 77 shows that the number survived. The cues inserted before without the drag flag
    // were given new ones.
    EXPECT_GE(deck.engine.Rows().FindRowOfUniqueNumber(77), 0);
}

struct SortCase {
    int key;
    std::vector<int32_t> order;   // unique numbers after sorting
};

TEST_F(CueEngineTest, SortKeys)
{
    // With the titles and times set below, sorting by name gives alpha, beta, Charlie, so case is
    // ignored; a plain byte comparison would put Charlie first. Sorting by time gives 10, 20, 30,
    // which is rows 1, 2, 0. Key 7 is not a known key and leaves the order as it was.
    const SortCase cases[] = {
        {CueSortName, {2, 0, 1}}, {CueSortType, {1, 0, 2}}, {CueSortModified, {1, 2, 0}}, {CueSortNumber, {0, 1, 2}},
        {7, {0, 1, 2}},
    };
    for (const SortCase& c : cases) {
        // Each key gets a new deck, so the order left by the previous sort cannot influence the
        // result.
        TestDeckWindow deck(CueListDeck);
        Fill(deck, "ITS");
        const char* names[] = {"beta", "Charlie", "alpha"};
        const int64_t times[] = {30, 10, 20};
        for (int r = 0; r < 3; ++r) {
            deck.engine.Rows().GetItem(r)->SetTitle(names[r]);
            deck.engine.Rows().GetItem(r)->ModificationTime = times[r];
        }
        deck.engine.SetSortKey(c.key);
        deck.engine.SortRows();
        std::vector<int32_t> order;
        for (int r = 0; r < 3; ++r)
            order.push_back(deck.engine.Rows().GetItem(r)->GetUniqueNumber());
        EXPECT_EQ(order, c.order) << "key " << c.key;
    }
}

TEST_F(CueEngineTest, EditedCopyFindsItsRowByUniqueNumberAndResortsByName)
{
    TestDeckWindow deck(CueListDeck);
    Fill(deck, "III");
    deck.engine.SetSortKey(CueSortName);
    CMainItem* cue = deck.engine.Rows().GetItem(0);
    auto copy = CloneItem(*cue);
    copy->SetTitle("Zed");
    deck.engine.OnCueUpdated(cue, std::move(copy));
    EXPECT_EQ(cue->GetName(), "Zed");
    // The listed cue object takes over the edited content and stays the same object, so the old
    // pointer still finds it. By name the order is now Cue 1, Cue 2, Zed, which puts it in row 2.
    EXPECT_EQ(deck.engine.Rows().FindRowOfItem(cue), 2);
    EXPECT_EQ(deck.modified, 2);

    // The cue left the list while its copy was edited: the copy goes, nothing changes.
    auto orphan = CloneItem(*cue);
    orphan->SetTitle("Lost");
    deck.engine.AddRemovedItem(deck.engine.Rows().Take(2));
    // This destroys the cue, so the pointer held above must not be used afterwards. The copy was
    // made before for that reason, and the update below passes null.
    deck.engine.DeleteRemovedItems();
    deck.engine.OnCueUpdated(nullptr, std::move(orphan));
    for (int r = 0; r < deck.engine.Rows().GetCount(); ++r)
        EXPECT_NE(deck.engine.Rows().GetItem(r)->GetName(), "Lost");
    EXPECT_EQ(deck.modified, 2);
}

TEST_F(CueEngineTest, MultiSelectionEditReachesOnlyCuesStillListed)
{
    TestDeckWindow deck(CueListDeck);
    Fill(deck, "III");
    CMainItem* first = deck.engine.Rows().GetItem(0);
    CMainItem* last = deck.engine.Rows().GetItem(2);
    deck.engine.SetMultiSelection(std::make_unique<CMediaItem>(CueTypeImage), {first, last});
    // The cue leaves the list but is kept among the removed items, so the pointer remembered for
    // the multi-selection still refers to a living object.
    deck.engine.AddRemovedItem(deck.engine.Rows().Take(2));   // Cut meanwhile
    const int before = deck.modified;
    deck.engine.OnCueUpdated(deck.engine.GetMultiSelectionItem(), std::make_unique<CMediaItem>(CueTypeImage));
    // The edit counts as one change to the document, though two cues were chosen and only one of
    // them is still listed.
    EXPECT_EQ(deck.modified, before + 1);
    deck.engine.ReleaseMultiSelection();
    EXPECT_EQ(deck.engine.GetMultiSelectionItem(), nullptr);
}

TEST_F(CueEngineTest, ThumbnailViewNumbersImagesByRowAndListViewGivesIconsBack)
{
    TestDeckWindow deck(CueListDeck);
    Fill(deck, "IST");
    EXPECT_TRUE(deck.engine.OnViewCommand(ID_VIEW_THUMBNAILS));
    EXPECT_EQ(deck.thumbnails, 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(deck.engine.Rows().GetImage(r), r);
    // A row inserted at the top gets a new picture; the view applied again keeps every
    // row on its own picture.
    deck.engine.InsertRow(0, MakeCue('S', 9, {}), false);
    deck.engine.ApplyViewMode();
    // Only the new row received a picture, with index 3. The old rows keep 0, 1 and 2, so images
    // follow the cues and not the row numbers once a row has been inserted.
    EXPECT_EQ(deck.thumbnails, 4);
    const std::vector<int> images = {deck.engine.Rows().GetImage(0), deck.engine.Rows().GetImage(1),
                                     deck.engine.Rows().GetImage(2), deck.engine.Rows().GetImage(3)};
    EXPECT_EQ(images, (std::vector<int>{3, 0, 1, 2}));
    // Three rows remain but four pictures still exist. Going back to the list view has to clear
    // the pictures and give the rows their icon types again.
    deck.engine.Rows().Delete(0);
    EXPECT_TRUE(deck.engine.OnViewCommand(ID_VIEW_LIST));
    EXPECT_EQ(deck.thumbnails, 0);
    EXPECT_EQ(deck.engine.GetViewMode(), CueViewList);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(deck.engine.Rows().GetImage(r), deck.engine.Rows().GetItem(r)->GetIconType());
}

// ---- rows of the list control ----

TEST(CueRows, TypeOptionBits)
{
    // For the values from -2 to 15 tested here the bit is the type plus 2: type 4 gives bit 6, or
    // 0x40. Types 17 and 18 do not follow this and use bits 20 and 19. The remaining values have
    // no option and give 0.
    const std::pair<int, uint32_t> masks[] = {{-2, 0x1},  {-1, 0x2},       {0, 0x4},        {4, 0x40},
                                              {10, 1u << 12}, {15, 1u << 17}, {17, 1u << 20}, {18, 1u << 19},
                                              {16, 0},    {19, 0},         {-3, 0}};
    for (auto [type, mask] : masks)
        EXPECT_EQ(CCueRows::TypeOptionMask(type), mask) << type;

    CCueRows rows(CueListSoundPlaylist);
    rows.Insert(0, std::make_unique<CTextItem>(), -1, false);
    rows.Insert(1, std::make_unique<CMediaItem>(CueTypeSound), -1, false);
    EXPECT_FALSE(rows.IsDimmed(0));
    rows.SetOptionFlag(0xFFFFFFFFu, false);
    // With every option off, 0x40 turns only the sound type back on, so the text row dims and the
    // sound row does not.
    rows.SetOptionFlag(0x40, true);
    EXPECT_TRUE(rows.IsDimmed(0));
    EXPECT_FALSE(rows.IsDimmed(1));
    // Rows inserted later follow the options too.
    rows.Insert(2, std::make_unique<CMediaItem>(CueTypeVideo), -1, false);
    EXPECT_TRUE(rows.IsDimmed(2));
}

TEST(CueRows, PlaylistKindsAndDeckPlayedRows)
{
    struct Case {
        int kind;
        int type;
        bool kindRow, playedByDeck;
    };
    // The two answers are independent. An animation belongs to kind 2 but is not played by the
    // deck, while a sound in kind 2 is played though it is not of that kind. Kind 0 accepts the
    // types tried here and plays none of them itself.
    const Case cases[] = {
        {0, CueTypeText, true, false},         {0, CueTypeSound, true, false},
        {2, CueTypeVideo, true, true},         {2, CueTypeAnimation, true, false},
        {2, CueTypeSound, false, true},        {3, CueTypeSound, true, true},
        {3, CueTypeVideo, false, true},        {3, CueTypeText, false, false},
    };
    for (const Case& c : cases) {
        CCueRows rows(c.kind);
        // The first branch is converted to the base pointer explicitly, because unique pointers to
        // two different cue classes have no common type for the conditional.
        rows.Insert(0, c.type == CueTypeText ? std::unique_ptr<CMainItem>(std::make_unique<CTextItem>())
                                             : std::make_unique<CMediaItem>(c.type),
                    -1, false);
        EXPECT_EQ(rows.IsPlaylistKindRow(0), c.kindRow) << c.kind << "/" << c.type;
        EXPECT_EQ(rows.IsPlayedByDeck(0), c.playedByDeck) << c.kind << "/" << c.type;
        rows.SetPlaceholder(true);
        EXPECT_FALSE(rows.IsPlayedByDeck(0));
    }
}

TEST(CueRows, SelectionStateAndSelectionOperations)
{
    CCueRows rows;
    EXPECT_TRUE(rows.AreAllSelected());   // Select All has nothing to do on an empty list
    EXPECT_EQ(rows.GetSelectionState(true), 0u);
    rows.Insert(0, std::make_unique<CMediaItem>(CueTypeImage), -1, false);
    rows.Insert(1, std::make_unique<CCommentItem>(), -1, false);
    rows.Insert(2, std::make_unique<CLoopItem>(ControlScript), -1, false);

    struct Case {
        std::vector<int> selected;
        bool details;
        uint32_t state;
    };
    // One and several exclude each other. The comment and script bits are added only when details
    // are asked for, so row 2 alone gives two bits with details and one without.
    const Case cases[] = {
        {{}, true, 0},
        {{0}, true, CueSelectionOne},
        {{1}, true, CueSelectionOne | CueSelectionComment},
        {{2}, false, CueSelectionOne},
        {{2}, true, CueSelectionOne | CueSelectionScriptControl},
        {{0, 1, 2}, true, CueSelectionSeveral | CueSelectionComment | CueSelectionScriptControl},
        {{0, 2}, false, CueSelectionSeveral},
    };
    for (const Case& c : cases) {
        rows.ClearSelection();
        // RestoreSelection empties the vector it is given, so it works on a copy and the case
        // stays intact.
        std::vector<int> sel = c.selected;
        rows.RestoreSelection(sel);
        EXPECT_TRUE(sel.empty());
        EXPECT_EQ(rows.GetSelectionState(c.details), c.state) << c.selected.size();
    }
    rows.SelectAll();
    EXPECT_TRUE(rows.AreAllSelected());
    CMainItemArray items;
    rows.GetSelectedItems(items);
    EXPECT_EQ(items.GetSize(), 3);
    rows.SetPlaceholder(true);
    // All three rows are still selected, but with the placeholder set the state reports nothing.
    EXPECT_EQ(rows.GetSelectionState(true), 0u);
}

TEST(CueRows, TipTexts)
{
    CCueRows rows(CueListSoundPlaylist);
    auto lyric = std::make_unique<CLyricItem>();
    lyric->SongTitle = "Amazing Grace";
    lyric->SongID = "22025";
    lyric->SetTitle("Amazing Grace");
    auto other = std::make_unique<CLyricItem>();
    other->SongTitle = "Amazing Grace";
    other->SongID = "22025";
    other->SetTitle("Verse 2");
    auto comment = std::make_unique<CCommentItem>();
    comment->SetTitle("Note");
    rows.Insert(0, std::move(lyric), -1, false);
    rows.Insert(1, std::move(other), -1, false);
    rows.Insert(2, std::move(comment), -1, false);
    // The cue's name equals the song title here and is left out. In the next row it differs and
    // stands on a line of its own between title and number.
    EXPECT_EQ(rows.GetItemTipText(0), "Amazing Grace\r\n22025");
    EXPECT_EQ(rows.GetItemTipText(1), "Amazing Grace\r\nVerse 2\r\n22025");
    EXPECT_EQ(rows.GetItemTipText(2), "Note");
    rows.SetPlaceholder(true);
    EXPECT_EQ(rows.GetItemTipText(0), "[playlist]");
}

} // namespace

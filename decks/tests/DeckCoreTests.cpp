/*
 * Checks the deck logic without a real window: the deck manager, the active-deck holder, the
 * passage picker and its search helpers, the page tiles and the deck menus. The manager tests run
 * against a fake host that owns panes and decks in maps and calls back into the manager while a
 * pane is being made, as a docking frame would. The other tests call plain functions or state
 * objects and mostly walk tables of inputs and expected results. Where a state object is used, the
 * steps build on each other: picker rows must be refreshed before a click, and a menu command is
 * chosen before it is executed.
 */
#include "decks/BiblePickerSteps.h"
#include "decks/DeckManager.h"
#include "decks/DeckMenus.h"
#include "decks/ExcerptSplit.h"
#include "decks/PageTileLooks.h"
#include "decks/SelectPassageRules.h"
#include "model/MediaItem.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- deck manager

class FakeDeck : public CClonableDeck {
public:
    // The list is shared with the host and not owned; null means that commands are not recorded. A
    // deck with veto set marks commands as handled, which is what ends a broadcast.
    explicit FakeDeck(std::vector<int>* seen, bool veto = false) : m_seen(seen), m_veto(veto) {}
    void SetDeckPane(CPaneKey* key, IDeckPane* pane) override { SetPaneKey(key, pane); }
    void HandleDeckCommand(CDeckCommand* command) override
    {
        // The number is noted before the veto is applied, so the deck that stops a broadcast also
        // appears in the list. The pane key must be set by then, as it is read without a check.
        if (m_seen)
            m_seen->push_back(GetPaneKey()->nNumber);
        if (m_veto)
            command->handled = true;
    }

private:
    std::vector<int>* m_seen;
    bool m_veto;
};

class FakePane : public IDeckPane {
public:
    explicit FakePane(int id) : m_id(id) {}
    int GetId() const override { return m_id; }
    // Only stores the values, so a test can read what the deck asked of its pane when it was
    // attached.
    void SetOptions(int o, int w, int h) override
    {
        options = o;
        minWidth = w;
        minHeight = h;
    }
    int options = 0, minWidth = 0, minHeight = 0;

private:
    int m_id;
};

// Plays the docking frame for the manager. Panes and decks live in separate maps under the same
// pane id, so a pane can exist without a deck window, which is the state after a layout is
// restored. The remaining fields record calls for the tests to check.
class FakeHost : public IDeckPaneHost {
public:
    bool PaneExists(int id) const override { return panes.count(id) != 0; }
    CClonableDeck* GetDeck(int id) const override
    {
        const auto it = decks.find(id);
        return it == decks.end() ? nullptr : it->second.get();
    }
    IDeckPane* GetPane(int id) override
    {
        const auto it = panes.find(id);
        return it == panes.end() ? nullptr : it->second.get();
    }
    bool CreateDockingPane(int id, int w, int h) override
    {
        // The pane goes into the map before the manager is called back, so PaneExists and GetPane
        // already answer for it during the nested AttachRestoredPane call.
        panes[id] = std::make_unique<FakePane>(id);
        size = {w, h};
        // Showing the pane tells the frame at once, which offers it to the manager.
        if (manager)
            restoredDuringShow = manager->AttachRestoredPane(id);
        return true;
    }
    // A deck already stored under this id is destroyed and replaced. Ids put into vetoes
    // beforehand get a deck that handles commands; the count shows whether a pane was given more
    // than one window.
    CClonableDeck* CreateDeckWindow(int id) override
    {
        ++windowsMade;
        auto& deck = decks[id];
        deck = std::make_unique<FakeDeck>(&seen, vetoes.count(id) != 0);
        return deck.get();
    }
    void TabWith(int id, int target) override { tabs.emplace_back(id, target); }
    void ForgetCrossfadePane(int id) override { forgotten.push_back(id); }
    // The deck goes before its pane, so a deck never outlives the pane it was attached to. Erasing
    // an id that is not there does nothing.
    void DestroyPane(int id) override
    {
        decks.erase(id);
        panes.erase(id);
    }
    void RegisterDeck(CClonableDeck*) override { ++registered; }
    void GetDeckTemplateSize(int& w, int& h) const override
    {
        w = 200;
        h = 300;
    }

    CDeckManager* manager = nullptr;
    std::map<int, std::unique_ptr<FakePane>> panes;
    std::map<int, std::unique_ptr<FakeDeck>> decks;
    std::vector<std::pair<int, int>> tabs;
    std::vector<int> forgotten, seen;
    std::set<int> vetoes;
    std::pair<int, int> size;
    int windowsMade = 0, registered = 0;
    bool restoredDuringShow = false;
};

// The host is declared before the manager and is therefore destroyed after it, so the manager's
// host pointer stays valid for the manager's whole life.
class DeckManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Host and manager point at each other: the manager creates panes through the host, and
        // the host reports each new pane back. Without the second link the nested call in
        // CreateDockingPane would not be tested.
        manager.SetHost(&host);
        host.manager = &manager;
        manager.RegisterDeckKinds();
    }
    FakeHost host;
    CDeckManager manager;
};

TEST(DeckIds, FixedTestsOnIds)
{
    struct Case {
        int id;
        bool paneId, deckId;
        int base;
    };
    // The cases sit on the edges of two ranges. Pane ids run from 501700 to 501709 and deck ids
    // from 501700 to 501799. Only pane ids are reduced to their base, 501708 / 100 = 5017; 501710
    // is a deck id but comes back unchanged.
    const Case cases[] = {
        {501699, false, false, 501699}, {501700, true, true, 5017},   {501708, true, true, 5017},
        {501709, true, true, 5017},     {501710, false, true, 501710}, {501799, false, true, 501799},
        {501800, false, false, 501800}, {5014, false, false, 5014},    {5017, false, false, 5017},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsAudioDeckPaneId(c.id), c.paneId) << c.id;
        EXPECT_EQ(IsAudioDeckId(c.id), c.deckId) << c.id;
        EXPECT_EQ(ToAudioDeckBaseId(c.id), c.base) << c.id;
    }
}

TEST(DeckCaption, NameAndNumber)
{
    FakeDeck deck(nullptr);
    EXPECT_EQ(deck.GetCaption(), wxString());
    FakePane pane(501702);
    // Deck numbers count from 1 and pane ids from 0, so number 3 of kind 5017 belongs to pane
    // 501702. Attaching the deck also sets the pane's options and minimum width.
    deck.SetDeckPane(new CPaneKey{5017, 3}, &pane);
    EXPECT_EQ(pane.options, 18);
    EXPECT_EQ(pane.minWidth, 110);
    EXPECT_EQ(deck.GetCaption(), wxT("New Deck 3"));
    // The property supplies the kind's name; without one the caption falls back to New Deck, and
    // without a key it is empty.
    deck.SetProperty(std::make_unique<CAudioDeckProperty>());
    EXPECT_EQ(deck.GetCaption(), wxT("Audio 3"));
}

TEST_F(DeckManagerTest, NineDecksThenNoneAndAFreedNumberIsReused)
{
    // Nine is the limit for this kind, so these calls fill panes 501700 to 501708 and the tenth is
    // refused with null.
    for (int n = 1; n <= 9; ++n) {
        ASSERT_TRUE(manager.CanAddDeck(kAudioDeckKind));
        ASSERT_NE(manager.ShowDeck(kAudioDeckKind), nullptr) << n;
    }
    EXPECT_EQ(host.windowsMade, 9) << "the show notification must not make a second window";
    // CreateDockingPane offers the pane to the manager while ShowDeck is still at work. The
    // manager must turn that offer down, or the window would be made both there and by ShowDeck.
    EXPECT_FALSE(host.restoredDuringShow);
    // The host's template is 200 by 300; the pane is asked for 30 wider and 70 higher.
    EXPECT_EQ(host.size, std::make_pair(230, 370));
    EXPECT_FALSE(manager.CanAddDeck(kAudioDeckKind));
    EXPECT_EQ(manager.ShowDeck(kAudioDeckKind), nullptr);
    // Each new deck tabs with the last one before it; the first with the element deck
    // only when that pane is there.
    EXPECT_EQ(host.tabs.front(), std::make_pair(501701, 501700));
    // Nine decks give eight tab calls, because the first deck found no element deck pane to join.
    EXPECT_EQ(host.tabs.size(), 8u);

    // Pane 501703 is the fourth deck. Closing it leaves a gap in the middle, and the next ShowDeck
    // must fill that gap instead of counting on from the highest number.
    manager.ClosePane(501703);
    EXPECT_EQ(host.forgotten, std::vector<int>{501703});
    CClonableDeck* deck = manager.ShowDeck(kAudioDeckKind);
    ASSERT_NE(deck, nullptr);
    EXPECT_EQ(deck->GetPaneKey()->GetPaneId(), 501703);
    EXPECT_EQ(manager.FindDeckPane(deck), 501703);
    // Last means the highest pane id, not the newest deck: 501703 was made most recently, yet the
    // answer is 501708.
    EXPECT_EQ(manager.FindLastDeckPane(kAudioDeckKind), 501708);
    // The id of the pane being created must be cleared once ShowDeck is done, so that later
    // restore offers are not taken for the manager's own pane.
    EXPECT_EQ(manager.GetCreatingPaneId(), 0);
}

TEST_F(DeckManagerTest, FirstDeckTabsWithTheElementDeck)
{
    host.panes[kElementDeckPaneId] = std::make_unique<FakePane>(kElementDeckPaneId);
    manager.ShowDeck(kAudioDeckKind);
    ASSERT_EQ(host.tabs.size(), 1u);
    EXPECT_EQ(host.tabs[0], std::make_pair(501700, kElementDeckPaneId));
}

TEST_F(DeckManagerTest, RestoredPanesGetTheirWindowOnceAndOtherKindsNone)
{
    // A pane without an entry in decks is what a restored layout leaves behind. The first offer
    // makes the window; the second finds it and is refused.
    host.panes[501704] = std::make_unique<FakePane>(501704);
    EXPECT_TRUE(manager.AttachRestoredPane(501704));
    EXPECT_FALSE(manager.AttachRestoredPane(501704)) << "it has a window now";
    // This pane exists too, but its id is not an audio deck's, so neither the offer nor the direct
    // call makes a window and the list below leaves it out.
    host.panes[5014] = std::make_unique<FakePane>(5014);
    EXPECT_FALSE(manager.AttachRestoredPane(5014));
    EXPECT_EQ(manager.CreateDeckWindow(5014, 0, false), nullptr);
    EXPECT_EQ(manager.ListDeckPaneIds(kAudioDeckKind), std::vector<unsigned>{501704});
    manager.CloseDecksOfKind(kAudioDeckKind);
    EXPECT_TRUE(manager.ListDeckPaneIds(kAudioDeckKind).empty());
}

TEST_F(DeckManagerTest, BroadcastStopsAtTheFirstHandler)
{
    for (int n = 0; n < 4; ++n)
        manager.ShowDeck(kAudioDeckKind);
    // Swaps the second of the four decks for one that handles commands. It needs its key set by
    // hand, since the manager did not attach it and the handler reads the number from the key.
    host.decks[501701] = std::make_unique<FakeDeck>(&host.seen, true);
    host.decks[501701]->SetDeckPane(new CPaneKey{5017, 2}, nullptr);
    CDeckCommand command{false, DeckQueryClose};
    manager.BroadcastToDecks(kAudioDeckKind, &command);
    EXPECT_TRUE(command.handled);
    // The broadcast goes in pane order: deck 1 lets the command pass, deck 2 handles it, and decks
    // 3 and 4 never see it.
    EXPECT_EQ(host.seen, (std::vector<int>{1, 2}));
    host.seen.clear();
    CDeckCommand other{false, DeckStop};
    // A broadcast is limited to its kind: four audio decks are open, yet a command for 5014
    // reaches none of them.
    manager.BroadcastToDecks(5014, &other);
    EXPECT_TRUE(host.seen.empty());
}

TEST(DeckManagerWithoutFrame, EveryOperationIsEmpty)
{
    CDeckManager manager;
    manager.RegisterDeckKinds();
    // GetDeckCount gives the number of decks a kind allows, not how many are open, so it is 9 even
    // without a host. A kind that was not registered gives 0.
    EXPECT_EQ(manager.GetDeckCount(kAudioDeckKind), 9);
    EXPECT_EQ(manager.GetDeckCount(5014), 0);
    EXPECT_FALSE(manager.CanAddDeck(kAudioDeckKind));
    EXPECT_EQ(manager.ShowDeck(kAudioDeckKind), nullptr);
    EXPECT_TRUE(manager.ListDeckPaneIds(kAudioDeckKind).empty());
    EXPECT_FALSE(manager.AttachRestoredPane(501700));
}

TEST(ActiveDeck, FocusInsideADeckMakesItActiveOnceAndAGoneDeckLeaves)
{
    // Windows are plain ints here: deck 1 holds 11 and 12, deck 2 holds 21; 3 is no
    // preview source.
    int w1 = 1, w2 = 2, w3 = 3, c11 = 11, c12 = 12, c21 = 21, other = 99;
    std::map<const void*, int> ids = {{&w1, 1}, {&w2, 2}, {&w3, 3}, {&c11, 11}, {&c12, 12}, {&c21, 21}, {&other, 99}};
    std::vector<int> refreshed;
    CActiveDeckHolder::Services services;
    // The id is looked up by address, and the source is a thousand times that id, so a refresh of
    // 1000 can only mean deck 1. Returning false keeps window 3 from being registered, hence the
    // count of 2.
    services.previewSource = [&](const void* w, int& source) {
        source = ids[w] * 1000;
        return ids[w] == 1 || ids[w] == 2;
    };
    // Integer division finds the parent: 11 / 10 and 12 / 10 give deck 1, 21 / 10 gives deck 2,
    // and 99 / 10 gives 9, which is no deck.
    services.contains = [&](const void* deck, const void* focus) { return ids[focus] / 10 == ids[deck]; };
    services.refreshPreviews = [&](int source) { refreshed.push_back(source); };
    CActiveDeckHolder holder(services);
    holder.RegisterDeck(&w1);
    holder.RegisterDeck(&w2);
    holder.RegisterDeck(&w3);
    EXPECT_EQ(holder.GetRegisteredCount(), 2u);

    holder.UpdateActiveDeck(&c12);
    EXPECT_EQ(holder.GetActiveDeck(), &w1);
    EXPECT_EQ(refreshed, std::vector<int>{1000});
    // Focus moves within deck 1, first to the same child and then to its neighbour. Only a change
    // of the active deck may refresh previews.
    holder.UpdateActiveDeck(&c12);
    holder.UpdateActiveDeck(&c11);
    EXPECT_EQ(refreshed.size(), 1u) << "a deck already active refreshes nothing";
    // Focus outside every deck leaves the active deck as it was, so moving to some other window
    // does not lose it.
    holder.UpdateActiveDeck(&other);
    EXPECT_EQ(holder.GetActiveDeck(), &w1);
    holder.UpdateActiveDeck(&c21);
    EXPECT_EQ(holder.GetActiveDeck(), &w2);
    EXPECT_EQ(refreshed, (std::vector<int>{1000, 2000}));

    // When the active deck leaves, the remaining registered deck takes over; when the last one
    // leaves, the holder must return null and keep no pointer to a window that is gone.
    holder.UnregisterDeck(&w2);
    EXPECT_EQ(holder.GetActiveDeck(), &w1);
    holder.UnregisterDeck(&w1);
    EXPECT_EQ(holder.GetActiveDeck(), nullptr);
}

// ---------------------------------------------------------------- passage picker

TEST(PickerColumns, LeftColumnTakesTheLargerHalf)
{
    struct Case {
        int count, leftLast;
    };
    for (const Case c : {Case{50, 25}, Case{51, 26}, Case{1, 1}, Case{2, 1}}) {
        const std::vector<int> order = TwoColumnOrder(c.count);
        ASSERT_EQ(static_cast<int>(order.size()), c.count);
        int leftLast = 0;
        // Keeps the one-based position of the last value on the left. For 51 values it is (51 + 1)
        // / 2 = 26, so the odd value goes left.
        for (int index : order)
            if (InLeftColumn(index, c.count))
                leftLast = std::max(leftLast, index + 1);
        EXPECT_EQ(leftLast, c.leftLast) << c.count;
        if (c.count >= 2) {
            EXPECT_EQ(order[0], 0);
            // The order runs across the rows: for 50 values, index 0 is followed by 25, the first
            // value of the right column.
            EXPECT_EQ(order[1], (c.count + 1) / 2) << "each left value has its right neighbour beside it";
        }
    }
}

// Holds a small made-up Bible of two books. Chapter and verse counts come from callbacks, so the
// row counts in the tests follow from these: 21 chapters for book 303 and 36 verses for any
// chapter 3.
class PickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CBiblePickerSteps::Books books;
        books.numbers = {100, 303};
        books.names = {wxT("Genesis"), wxT("John")};
        books.lastChapter = [](int book) { return book == 303 ? 21 : 50; };
        books.lastVerse = [](int, int chapter) { return chapter == 3 ? 36 : 20; };
        picker.SetBooks(books);
    }
    // Finds a row by its value, not its place, as the two-column order mixes the values. The
    // reference points into rows and is good only until the next Refresh fills them again.
    const CPickerRow& Row(int value)
    {
        for (const CPickerRow& row : rows)
            if (row.value == value)
                return row;
        ADD_FAILURE() << "no row " << value;
        return rows.front();
    }
    // John 3:16, waiting for the end verse.
    void WalkToEndVerse()
    {
        // Refresh must come before each click, because Row searches the rows of the current step.
        // The last Refresh after the loop loads the end verses.
        for (int value : {303, 3, 16}) {
            picker.Refresh(rows);
            picker.Click(Row(value), text);
        }
        picker.Refresh(rows);
    }
    CBiblePickerSteps picker;
    std::vector<CPickerRow> rows;
    wxString text;
};

TEST_F(PickerTest, ClickingBuildsTheReferenceStepByStep)
{
    EXPECT_EQ(picker.Refresh(rows), kPickBook);
    EXPECT_FALSE(picker.IsBackEnabled());
    EXPECT_EQ(picker.Click(Row(303), text), CBiblePickerSteps::Outcome::NextStep);
    EXPECT_EQ(text, wxT("John"));
    EXPECT_EQ(picker.Refresh(rows), kPickChapter);
    EXPECT_EQ(rows.size(), 21u);
    picker.Click(Row(3), text);
    EXPECT_EQ(text, wxT("John 3:"));
    EXPECT_EQ(picker.Refresh(rows), kPickStartVerse);
    EXPECT_EQ(rows.size(), 36u);
    picker.Click(Row(16), text);
    EXPECT_EQ(text, wxT("John 3:16"));
    EXPECT_EQ(picker.Refresh(rows), kPickEndVerse);
    // In the end-verse step the start verse's own row reads Done; clicking it ends the reference
    // as a single verse.
    EXPECT_EQ(Row(16).text, wxT("Done"));
    // The refused click must change nothing: the picker stays in step 4 and the next click still
    // completes the reference.
    EXPECT_EQ(picker.Click(Row(15), text), CBiblePickerSteps::Outcome::None) << "a verse before the start";
    EXPECT_EQ(picker.GetStep(), 4);
    EXPECT_EQ(picker.Click(Row(18), text), CBiblePickerSteps::Outcome::Completed);
    EXPECT_EQ(text, wxT("John 3:16-18"));
    // Completing puts the picker back at the book step, so the next reference starts without a
    // reset.
    EXPECT_EQ(picker.GetStep(), 1);
}

TEST_F(PickerTest, DoneMakesASingleVerseAndBackRestoresEachStep)
{
    WalkToEndVerse();
    // Each Back undoes one choice and restores the text that step started with. Three calls lead
    // from the end verse to the books; the fourth has nothing to undo and answers false.
    EXPECT_TRUE(picker.Back(text));
    EXPECT_EQ(text, wxT("John 3:"));
    EXPECT_TRUE(picker.Back(text));
    EXPECT_EQ(text, wxT("John"));
    EXPECT_TRUE(picker.Back(text));
    EXPECT_EQ(text, wxString()) << "the step-1 text was cleared when the books were shown";
    EXPECT_FALSE(picker.Back(text));

    WalkToEndVerse();
    EXPECT_EQ(picker.Click(Row(16), text), CBiblePickerSteps::Outcome::Completed);
    EXPECT_EQ(text, wxT("John 3:16"));
    // The text shows no range, but the end verse is still set, equal to the start verse.
    EXPECT_EQ(picker.GetEndVerse(), 16);
}

TEST(VersionTypeAhead, JumpsToTheFirstNameNotBelowTheLetters)
{
    const std::vector<wxString> names = {wxT("American Standard"), wxT("King James"), wxT("New English"),
                                         wxT("Nueva Version"), wxT("Reina Valera")};
    struct Case {
        const char* typed;
        int index;
    };
    // Upper and lower case count the same. A second letter narrows the search, so ne stays at New
    // English and nu moves on to Nueva Version. No name reaches z, which gives -1, while kz gives
    // King James although that name sorts before it.
    for (const Case c : {Case{"n", 2}, Case{"ne", 2}, Case{"nu", 3}, Case{"K", 1}, Case{"z", -1}, Case{"kz", 1},
                         Case{"a", 0}}) {
        EXPECT_EQ(VersionTypeAheadIndex(names, wxString::FromUTF8(c.typed)), c.index) << c.typed;
    }
}

// ---------------------------------------------------------------- excerpt splitting

// Every character is 10 pixels wide; the match font too.
CExcerptMeasure TenPixels()
{
    CExcerptMeasure m;
    // A fixed width per character makes the results independent of fonts and lets the expected
    // cuts be counted by hand: a width of 160 holds 16 characters.
    m.normal = [](const wxString& s) { return static_cast<int>(s.length()) * 10; };
    m.match = m.normal;
    return m;
}

// Width is the room for the whole line in pixels. The three expected pieces include their spaces
// and any dots, which take up room as well.
struct SplitCase {
    const char* search;
    const char* verse;
    int width;
    const char* before;
    const char* match;
    const char* after;
};

class Splitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Splitting, PlacesTheMatchAndShortensTheSides)
{
    const SplitCase& c = GetParam();
    const CExcerptPieces p = SplitAtMatch(wxString::FromUTF8(c.search), wxString::FromUTF8(c.verse), c.width, TenPixels());
    // Holds for the unplaced hit too: there the match is empty and the whole verse comes back in
    // after.
    EXPECT_TRUE(p.measured);
    EXPECT_EQ(p.before, wxString::FromUTF8(c.before));
    EXPECT_EQ(p.match, wxString::FromUTF8(c.match));
    EXPECT_EQ(p.after, wxString::FromUTF8(c.after));
}

// At ten pixels a character, width 160 leaves 90 after For God: the shortened rest with one word
// takes 60, with two words 120, so one stays. At width 180 loved leaves 130, or 65 a side: three
// dots, so and a space take 60 and fit, while a space, the and three dots take 70 and do not. At
// width 150 each side has 50, so the 60 no longer fits either and both sides shrink to the dots.
INSTANTIATE_TEST_SUITE_P(
    Cases, Splitting,
    ::testing::Values(
        // All of it fits.
        SplitCase{"lord", "the Lord is good", 1000, "the ", "Lord", " is good"},
        // The match at the start: no before part, the width goes to the rest.
        SplitCase{"for god", "For God so loved the world", 160, "", "For God", " so..."},
        // The after part is cut word by word.
        SplitCase{"god", "For God so loved the world that he gave", 250, "For ", "God", " so loved the..."},
        // The before part is cut when the after part is short.
        SplitCase{"world", "For God so loved the world", 170, "...the ", "world", ""},
        // The after part cannot be cut short enough: both are cut to half the rest.
        SplitCase{"loved", "For God so loved the world", 180, "...so ", "loved", "..."},
        SplitCase{"loved", "For God so loved the world", 150, "...", "loved", "..."},
        // Stored with the quote doubled, typed typographic: found and kept as written.
        SplitCase{"lord''s", "It is the Lord’s doing", 1000, "It is the ", "Lord’s", " doing"},
        // Wildcards: the match runs from the first piece to the last.
        SplitCase{"so%world", "For God so loved the world.", 1000, "For God ", "so loved the world", "."},
        SplitCase{"w_rld", "the world", 1000, "the ", "world", ""},
        // A hit that cannot be placed is drawn whole, not cut at a wrong place.
        SplitCase{"zzz", "For God so loved", 1000, "", "", "For God so loved"}));

// ---------------------------------------------------------------- Select Passage rules

TEST(SelectPassageButtons, FollowModeAndSelection)
{
    struct Case {
        CSelectPassageCounts counts;
        bool add, addAll, remove, clear;
    };
    // The counts are, in order: passage mode, multi mode, hits, selected hits, list entries and
    // selected list entries. Remove follows the last of these and Clear the one before it,
    // whatever the mode.
    const Case cases[] = {
        // Passage mode: no adding of hits.
        {{true, false, 3, 1, 1, 1}, false, false, true, true},
        // Single mode: Add needs exactly one selected hit and an empty list; Add All a
        // single hit.
        {{false, false, 1, 1, 0, 0}, true, true, false, false},
        {{false, false, 1, 1, 1, 0}, false, false, false, true},
        {{false, false, 40, 1, 0, 0}, true, false, false, false},
        {{false, false, 40, 2, 0, 0}, false, false, false, false},
        {{false, false, 40, 0, 0, 0}, false, false, false, false},
        // Multi mode: any selected hit, any hit.
        {{false, true, 5, 2, 3, 1}, true, true, true, true},
        {{false, true, 5, 0, 0, 0}, false, true, false, false},
    };
    for (const Case& c : cases) {
        const CSelectPassageButtons b = ComputeSelectPassageButtons(c.counts);
        EXPECT_EQ(b.add, c.add);
        EXPECT_EQ(b.addAll, c.addAll);
        EXPECT_EQ(b.remove, c.remove);
        EXPECT_EQ(b.clear, c.clear);
        // Select shares Clear's rule: it needs at least one entry in the list.
        EXPECT_EQ(b.select, c.clear);
    }
    // Only a count of one takes the singular; zero is plural.
    EXPECT_EQ(SelectedCountText(0), wxT("Selected 0 items"));
    EXPECT_EQ(SelectedCountText(1), wxT("Selected 1 item"));
    EXPECT_EQ(SelectedCountText(7), wxT("Selected 7 items"));
}

TEST(SelectPassageScope, LookInAndToFollowEachOther)
{
    const std::vector<int> books = {100, 101, 102, 300, 301};
    CScopeState s;
    bool lookIn = false, to = false;
    // With the second argument true both combos are off, whatever the scope state holds.
    ScopeCombosEnabled(s, true, lookIn, to);
    EXPECT_FALSE(lookIn);
    EXPECT_FALSE(to);

    s.lookIn = 1; // OT only
    OnLookInChanged(s, books);
    ScopeCombosEnabled(s, false, lookIn, to);
    EXPECT_TRUE(lookIn);
    EXPECT_FALSE(to);
    // A fixed range such as this one has no end book to choose, so To is emptied as well as
    // disabled.
    EXPECT_EQ(s.to, -1);
    EXPECT_EQ(s.scope, 1);

    // Look in has three entries before the books, so entry 4 is books[1], or 101. To lists only
    // books and starts at 0, so the same book has index 1 there.
    s.lookIn = 3 + 1; // the second book
    OnLookInChanged(s, books);
    ScopeCombosEnabled(s, false, lookIn, to);
    EXPECT_TRUE(to);
    EXPECT_EQ(s.firstBook, 101);
    EXPECT_EQ(s.to, 4) << "To was before the book: it goes to the last book";
    EXPECT_EQ(s.lastBook, 301);

    s.to = 2;
    OnToChanged(s, books);
    EXPECT_EQ(s.lastBook, 102);
    EXPECT_EQ(s.lookIn, 4);

    // To index 0 is book 100, which lies before the first book 101. The range would run backwards,
    // so Look in moves to entry 3 and both ends become book 100.
    s.to = 0; // before Look in's book: Look in goes back to the first book
    OnToChanged(s, books);
    EXPECT_EQ(s.lookIn, 3);
    EXPECT_EQ(s.firstBook, 100);
    EXPECT_EQ(s.lastBook, 100);
}

} // namespace

namespace {

TEST(PageTiles, LiveAndPreviewedLooks)
{
    struct Case {
        bool live, previewed, normal;
        uint32_t face, text;
    };
    // The previewed mark decides the colours differently with and without live: blue for both,
    // yellow for live alone, black for previewed alone. A tile with neither keeps the normal face,
    // so its face colour is not compared.
    for (const Case c : {Case{true, true, false, kTileBlue, kTileWhite}, Case{true, false, false, kTileYellow, kTileBlack},
                         Case{false, true, false, kTileBlack, kTileWhite}, Case{false, false, true, 0, kTileBlack}}) {
        const CTileLook look = BibleTileLook(c.live, c.previewed);
        EXPECT_EQ(look.normalFace, c.normal);
        if (!c.normal) {
            EXPECT_EQ(look.face, c.face);
        }
        EXPECT_EQ(look.text, c.text);
    }
}

TEST(PageTiles, MarksRedrawOnlyTheTilesThatChange)
{
    CPageMarks marks(5);
    // The setters return the tiles to redraw, the newly marked one first and then those that lost
    // a mark. With true the preview moves along with the live page, so tile 2 gets both marks.
    EXPECT_EQ(marks.SetLivePage(2, true), std::vector<int>{2});
    EXPECT_EQ(marks.LookOf(2).face, kTileBlue) << "previewing the live page turns it blue";
    EXPECT_EQ(marks.SetPreviewPage(3), (std::vector<int>{3, 2}));
    EXPECT_EQ(marks.LookOf(2).face, kTileYellow);
    EXPECT_EQ(marks.LookOf(3).face, kTileBlack);
    // Setting the same page again changes no tile and must return an empty list, so nothing is
    // drawn.
    EXPECT_TRUE(marks.SetPreviewPage(3).empty());
    // With false the preview stays on tile 3; tile 4 becomes live and tile 2 loses its mark.
    EXPECT_EQ(marks.SetLivePage(4, false), (std::vector<int>{4, 2}));
    // The strip has tiles 0 to 4. Page 7 takes both marks away, so tile 4 loses live and tile 3
    // loses the preview, but 7 itself is left out of the list.
    EXPECT_EQ(marks.SetLivePage(7, true), (std::vector<int>{4, 3})) << "an index outside the strip is not drawn";
}

TEST(PageTiles, AnEmptyStripDoesNotScroll)
{
    EXPECT_EQ(TileScrollRange(0, 300), 0);
    EXPECT_EQ(TileScrollStep(0, 0, 1), 0);
    // The range is what does not fit: 1000 - 300 = 700. A line step is a hundredth of it, 7, and a
    // page step a tenth, 70.
    EXPECT_EQ(TileScrollRange(1000, 300), 700);
    EXPECT_EQ(TileScrollStep(0, 700, 1), 7);
    EXPECT_EQ(TileScrollStep(0, 700, 2), 70);
    // Steps are held within the range: 695 + 70 = 765 becomes 700, and 5 - 70 becomes 0.
    EXPECT_EQ(TileScrollStep(695, 700, 2), 700);
    EXPECT_EQ(TileScrollStep(5, 700, -2), 0);
}

TEST(PageTiles, WheelMovesByRangeStepsAndNothingOnAnEmptyStrip)
{
    struct Case {
        int position, range, rotation, lines;
        bool page;
        int expected;
    };
    // Rotation is counted in notches of 120, and a negative one scrolls down. Three lines make one
    // step of 700 / 100 = 7 and six make two; fewer than three still make one. Nine lines from 698
    // would reach 698 + 21 = 719 and stop at 700.
    const Case cases[] = {
        {0, 0, -120, 3, false, 0},       // no pages: the wheel does nothing
        {0, 700, -120, 3, false, 7},     // one notch back: one line step down
        {50, 700, 120, 3, false, 43},    // forward scrolls up
        {0, 700, -240, 3, false, 14},    // two notches
        {0, 700, -120, 1, false, 7},     // fewer lines still move one step
        {0, 700, -120, 6, false, 14},
        {0, 700, -120, 3, true, 70},     // page-wise wheel
        {5, 700, 120, 3, true, 0},
        {698, 700, -120, 9, false, 700}, // never past the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(TileWheelScroll(c.position, c.range, c.rotation, 120, c.lines, c.page), c.expected)
            << c.position << " " << c.rotation << " " << c.lines;
}

} // namespace

namespace {

TEST(DeckMenus, ChecksPersistAndColumnsAreARadioPair)
{
    CDeckMenuState menu;
    // A new state starts with the advanced bar shown and a single column. Choosing a column item
    // always sets it and clears the other, while the bar item toggles.
    EXPECT_TRUE(menu.IsChecked(kDeckMenuAdvancedBar));
    EXPECT_TRUE(menu.IsChecked(kDeckMenuSingleColumn));
    EXPECT_FALSE(menu.IsChecked(kDeckMenuDualColumn));
    menu.Choose(kDeckMenuDualColumn);
    EXPECT_FALSE(menu.IsChecked(kDeckMenuSingleColumn));
    EXPECT_TRUE(menu.IsChecked(kDeckMenuDualColumn));
    menu.Choose(kDeckMenuAdvancedBar);
    EXPECT_FALSE(menu.IsChecked(kDeckMenuAdvancedBar));
    menu.Choose(kDeckMenuAdvancedBar);
    EXPECT_TRUE(menu.IsChecked(kDeckMenuAdvancedBar));
    menu.Choose(kBibleDeckMenuSearch);
    EXPECT_TRUE(menu.IsChecked(kDeckMenuDualColumn)) << "other items change no mark";
    EXPECT_EQ(DeckMenuItems(kBibleDeckMenu).size(), 10u);
}

TEST(DeckMenus, SongDeckMenuLimitsItsItemsOnPlansAndPlaylistsAndGivesThemBack)
{
    // The first argument tells whether there is a finder. Without one the items are limited even
    // for 0, a value that does not limit them when a finder is there.
    EXPECT_TRUE(CSongDeckMenu::LimitsItems(false, 0)) << "no finder";
    EXPECT_TRUE(CSongDeckMenu::LimitsItems(true, 2));
    EXPECT_TRUE(CSongDeckMenu::LimitsItems(true, 3));
    EXPECT_FALSE(CSongDeckMenu::LimitsItems(true, 0));
    EXPECT_FALSE(CSongDeckMenu::LimitsItems(true, 1));

    CDeckMenuState menu;
    // Starts from dual column so that the switch to single made by SetStatesBefore can be seen.
    menu.Choose(kDeckMenuDualColumn);
    CSongDeckMenu::SetStatesBefore(menu);
    EXPECT_FALSE(menu.IsEnabled(CSongDeckMenu::kSearch));
    EXPECT_FALSE(menu.IsEnabled(kDeckMenuAdvancedBar));
    EXPECT_FALSE(menu.IsChecked(kDeckMenuAdvancedBar));
    EXPECT_TRUE(menu.IsChecked(kDeckMenuSingleColumn));
    EXPECT_FALSE(menu.IsEnabled(kDeckMenuDualColumn));
    // The state itself must ignore the disabled item; otherwise dual would become checked while
    // the menu is limited.
    menu.Choose(kDeckMenuDualColumn);
    EXPECT_FALSE(menu.IsChecked(kDeckMenuDualColumn)) << "a disabled item cannot be chosen";
    EXPECT_TRUE(menu.IsEnabled(kDeckMenuHelp));
    // This does not simply undo the earlier call. Search ends up checked but still disabled, and
    // the column pair is enabled again with single checked: the dual choice made before is not
    // brought back.
    CSongDeckMenu::SetStatesAfter(menu);
    EXPECT_TRUE(menu.IsChecked(CSongDeckMenu::kSearch));
    EXPECT_FALSE(menu.IsEnabled(CSongDeckMenu::kSearch));
    EXPECT_TRUE(menu.IsChecked(kDeckMenuAdvancedBar));
    EXPECT_TRUE(menu.IsEnabled(kDeckMenuAdvancedBar));
    EXPECT_TRUE(menu.IsChecked(kDeckMenuSingleColumn));
    EXPECT_FALSE(menu.IsChecked(kDeckMenuDualColumn));
    EXPECT_TRUE(menu.IsEnabled(kDeckMenuDualColumn));
}

TEST(DeckMenus, SharedCommandIdsTakeTheirOwnMenusTexts)
{
    // One command id can mean different things in two menus, so the text is looked up by menu and
    // command together. A command without a text of its own, such as Help, uses its command id as
    // the text id.
    EXPECT_EQ(DeckMenuLabelId(kSongDeckMenu, 40028), 66601u) << "Search";
    EXPECT_EQ(DeckMenuLabelId(kBibleDeckMenu, 40028), 66603u) << "Add Version...";
    EXPECT_EQ(DeckMenuLabelId(kSongDeckMenu, kDeckMenuDualColumn), 66600u);
    EXPECT_EQ(DeckMenuLabelId(kBibleDeckMenu, kDeckMenuHelp), static_cast<unsigned>(kDeckMenuHelp));
}

TEST(DeckMenus, HelpContextByPane)
{
    struct Case {
        int pane, context;
    };
    // Audio decks share context 7 across their id range, here 501702 and 501799; the other panes
    // are looked up by their own id.
    for (const Case c : {Case{501702, 7}, Case{273, 6}, Case{5014, 8}, Case{5013, 12}, Case{501799, 7}, Case{5005, 13}})
        EXPECT_EQ(DeckHelpContext(c.pane), c.context) << c.pane;
}

TEST(DeckMenus, FileWebAndQuickTextMenusHoldTheirItemsWithTheirOwnTexts)
{
    EXPECT_EQ(DeckMenuItems(kFileDeckMenu), (std::vector<int>{40026, 40042, 0, 40017, 0, 40071, 40073}));
    EXPECT_EQ(DeckMenuItems(kWebDeckMenu), (std::vector<int>{6550, 6555, 0, 40071, 40073}));
    EXPECT_EQ(DeckMenuItems(kQuicktextDeckMenu), (std::vector<int>{0, 40071, 40073}));
    // An unknown menu id gives an empty list, not an error.
    EXPECT_TRUE(DeckMenuItems(314).empty());
    struct Case {
        int menu, command;
        unsigned text;
    };
    // 40026 and 40042 name script-view commands in the string table; 40017's table text
    // is not the deck menus' "Advanced Tools Bar".
    for (const Case c : {Case{kFileDeckMenu, 40026, 66602}, Case{kFileDeckMenu, 40042, 70300},
                         Case{kWebDeckMenu, 6550, 70301}, Case{kWebDeckMenu, 6555, 66602},
                         Case{kFileDeckMenu, kDeckMenuAdvancedBar, 60207}, Case{kAudioDeckMenu, kDeckMenuAdvancedBar, 60207},
                         Case{kQuicktextDeckMenu, kDeckMenuCloseDeck, 40073}, Case{kAudioDeckMenu, 6590, 66602},
                         Case{kCueDeckMenu, 6870, 66602}, Case{kAudioDeckMenu, kDeckMenuCrossfadeBar, 70302}})
        EXPECT_EQ(DeckMenuLabelId(c.menu, c.command), c.text) << c.menu << " " << c.command;
}

TEST(DeckMenus, ChosenCommandsReachThePaneAndTheDecksOwnItemsDoNothing)
{
    // Every callback writes a line here, so a case can check both that the right one ran and that
    // no other did.
    std::vector<std::string> calls;
    DeckMenuTarget target;
    target.paneId = 5015;
    target.showAdvancedToolBar = [&](bool show) { calls.push_back(show ? "bar on" : "bar off"); };
    target.showCrossfadeBar = [&](bool show) { calls.push_back(show ? "fade on" : "fade off"); };
    target.showSingleColumn = [&] { calls.push_back("single"); };
    target.showDualColumn = [&] { calls.push_back("dual"); };
    target.help = [&](int context) { calls.push_back("help " + std::to_string(context)); };
    target.closePane = [&](int pane) { calls.push_back("close " + std::to_string(pane)); };

    // The state is shared by all the cases, so their order counts: the first choice of the
    // advanced bar turns it off and the second turns it on again. The help case gives 11, the
    // context of pane 5015.
    CDeckMenuState state;
    struct Case {
        int command;
        const char* call;  // empty: nothing is called
    };
    for (const Case c : {Case{kDeckMenuAdvancedBar, "bar off"}, Case{kDeckMenuAdvancedBar, "bar on"},
                         Case{kDeckMenuCrossfadeBar, "fade off"}, Case{kDeckMenuDualColumn, "dual"},
                         Case{kDeckMenuSingleColumn, "single"}, Case{kDeckMenuHelp, "help 11"},
                         Case{kDeckMenuCloseDeck, "close 5015"}, Case{40026, ""}, Case{40042, ""}, Case{6550, ""},
                         Case{kBibleDeckMenuSearch, ""}, Case{kBibleDeckMenuSource, ""}}) {
        calls.clear();
        // Choose has to run first, because the bar callbacks are given the mark as it stands after
        // the toggle. Executed the other way round, the first case would report bar on.
        state.Choose(c.command);
        ExecuteDeckMenuCommand(c.command, state, target);
        // An empty expected text means that the command must reach no callback at all.
        if (*c.call)
            EXPECT_EQ(calls, std::vector<std::string>{c.call}) << c.command;
        else
            EXPECT_TRUE(calls.empty()) << c.command;
    }

    // A pane without the bar or columns (the web deck, the quick-text pane): nothing.
    DeckMenuTarget bare;
    // No callback is set on this target, so the loop gets through only if each one is checked
    // before it is called.
    bare.paneId = 5018;
    for (int command : {kDeckMenuAdvancedBar, kDeckMenuSingleColumn, kDeckMenuDualColumn, kDeckMenuHelp})
        ExecuteDeckMenuCommand(command, state, bare);
}

} // namespace

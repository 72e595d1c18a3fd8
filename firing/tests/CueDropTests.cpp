// Drag and drop of a deck's cue list without a display: what a drag over the list is
// offered and where the mark stands, what a drop inserts, and what the end of a drag of
// the selection does to the rows.
#include "firing/CueEngine.h"
#include "FiringFakes.h"
#include "model/ItemFactory.h"
#include "model/LoopItem.h"
#include "model/MediaItem.h"
#include "model/SectionItem.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace {

// Key state passed as the second argument of OnDragEnter. In the cases below it swaps the default
// effect: a move inside the list becomes a copy, a copy from outside becomes a move.
constexpr int kShift = 4;

// A deck window whose rows are 10 pixels high; the drag runs the test's drop in its middle.
class DropDeck : public ICueDeckWindow {
public:
    // The engine is the first member, so it is built before the recording fields below have their
    // values. It receives the deck's pointer at that point, so a constructor that called back into
    // the deck would read fields not yet set.
    explicit DropDeck(int kind) : engine(kind, 0, this) {}
    bool IsDeckLocked() override { return locked; }
    // Ten pixels a row, so a test's y of 15 is row 1 and 45 is row 4. A y of 990 gives row 99,
    // past the end of every list here, which is how the tests drop below the rows.
    int RowAtPoint(int, int y) override { return y / 10; }
    void SetDocumentModified() override { ++modified; }
    // Keeps the name and not the pointer, because the cue may be gone by the time the test looks
    // at the record.
    void CloseCueProperties(const CMainItem* cue) override { closed.push_back(cue->GetName().ToStdString()); }
    // The engine's OnBeginDrag ends up here. The duringDrag hook plays the part of the drop
    // target, and the effect it returns is what the engine acts on once the drag is over. Size and
    // move permission are noted first, before a drop can change the rows. Without a hook the drag
    // ends as if nobody took it.
    int RunCueDrag(const CMainItemArray& cues, bool allowMove) override
    {
        dragMoveAllowed = allowMove;
        dragged = cues.GetSize();
        return duringDrag ? duringDrag() : CueDropNone;
    }
    void ShowInsertMark(int previous, int row) override { marks.emplace_back(previous, row); }
    void StartDragScrollTimer() override { ++scrollTimers; }
    int AskOpenOrCopyScript() override
    {
        ++asked;
        return answer;
    }
    int GetCueKindDropState() override { return cueKind; }
    // Stands in for the command that makes a new cue. The cue is released into the list, so the
    // receiver has to take ownership; the fixed title "made" lets a test tell it from the cues the
    // drop carried.
    int CreateItemsForCommand(int commandId, CMainItemArray& list) override
    {
        commands.push_back(commandId);
        auto made = std::make_unique<CMediaItem>(CueTypeVideo);
        made->SetTitle("made");
        list.Add(made.release());
        return 1;
    }
    // The path is recorded before the result is decided, so a failed open still shows up in the
    // list and differs from an open that was never tried.
    bool OpenDeckFile(const wxString& path, bool addToRecent) override
    {
        opened.push_back(path.ToStdString() + (addToRecent ? " +recent" : ""));
        return !openFails;
    }

    CCueEngine engine;
    bool locked = false;
    int modified = 0;
    std::vector<std::string> closed;
    std::function<int()> duringDrag;
    bool dragMoveAllowed = false;
    int dragged = 0;
    std::vector<std::pair<int, int>> marks;
    int scrollTimers = 0;
    int answer = kDropCancelScript;
    int asked = 0;
    std::vector<std::string> opened;
    bool openFails = false;
    // With this default a drop inserts the cues it carries. A cue type here makes the engine ask
    // for a new cue through CreateItemsForCommand instead.
    int cueKind = kNoCueKindDrop;
    std::vector<int> commands;
};

// One letter per cue: T text, I picture, V video, S sound, C sound control, L jump; the name is
// the letter and the position ("T0", "S3"), the unique number 100 + position.
std::unique_ptr<CMainItem> MakeCue(char kind, const std::string& name, int32_t uid)
{
    std::unique_ptr<CMainItem> cue;
    switch (kind) {
    // Both control letters make a CLoopItem and differ only in the control kind, which is what
    // lets a sound playlist accept C. Tests that cast an L row to CLoopItem rely on this.
    case 'C': cue = std::make_unique<CLoopItem>(ControlSound); break;
    case 'L': cue = std::make_unique<CLoopItem>(ControlScript); break;
    case 'S': cue = std::make_unique<CMediaItem>(CueTypeSound); break;
    case 'V': cue = std::make_unique<CMediaItem>(CueTypeVideo); break;
    case 'I': cue = std::make_unique<CMediaItem>(CueTypeImage); break;
    // T has no case of its own, so any letter not listed above also becomes a text cue.
    default: cue = std::make_unique<CMediaItem>(CueTypeText); break;
    }
    cue->SetTitle(name);
    cue->UniqueNumber = uid;
    return cue;
}

// Cues that come from elsewhere. The x in the name ("Tx0") and numbers from 200 keep them apart
// from the deck's own rows, which are named "T0" and numbered from 100.
std::vector<std::unique_ptr<CMainItem>> MakeCues(const std::string& kinds, int firstUid = 200)
{
    std::vector<std::unique_ptr<CMainItem>> cues;
    for (size_t i = 0; i < kinds.size(); ++i)
        cues.push_back(MakeCue(kinds[i], std::string(1, kinds[i]) + "x" + std::to_string(i),
                               firstUid + static_cast<int32_t>(i)));
    return cues;
}

void Fill(DropDeck& deck, const std::string& kinds)
{
    for (size_t i = 0; i < kinds.size(); ++i) {
        const int row = static_cast<int>(i);
        deck.engine.Rows().Insert(row, MakeCue(kinds[i], std::string(1, kinds[i]) + std::to_string(i), 100 + row),
                                  -1, false);
        // The rows are filled directly and not through the engine's insert, so the position is
        // written here by hand; later checks expect Index to equal the row.
        deck.engine.Rows().GetItem(row)->Index = row;
    }
    // Well above the numbers 100 and up given here, so a cue with 500 or more must have been
    // numbered by the engine during the test.
    deck.engine.SetUniqueCounter(500);
}

void Select(DropDeck& deck, std::initializer_list<int> rows)
{
    deck.engine.Rows().ClearSelection();
    for (int row : rows)
        deck.engine.Rows().Select(row, true);
}

std::string Names(const CCueEngine& engine)
{
    std::string out;
    for (int row = 0; row < engine.Rows().GetCount(); ++row)
        out += (out.empty() ? "" : " ") + engine.Rows().GetItem(row)->GetName().ToStdString();
    return out;
}

// The copies a drop of the selection carries (what the cue format gives back).
std::vector<std::unique_ptr<CMainItem>> CopiesOfSelection(const CCueEngine& engine)
{
    // Clones in row order, so the first copy is that of the topmost selected row. The originals
    // stay in the deck, and it is the end of the drag that removes them after a move.
    std::vector<std::unique_ptr<CMainItem>> copies;
    for (int row = 0; row < engine.Rows().GetCount(); ++row)
        if (engine.Rows().IsSelected(row))
            copies.push_back(CloneItem(*engine.Rows().GetItem(row)));
    return copies;
}

CueDragState Over(int row, bool cues = true)
{
    // A pointer properly inside the list. The kinds of the dragged cues are not filled in, so a
    // playlist has nothing to filter by until the drop itself; a test that wants the filter sets
    // drag.cues.
    CueDragState drag;
    drag.hasCues = cues;
    drag.inListWindow = drag.inListClient = true;
    drag.hitRow = row;
    return drag;
}

} // namespace

// ---- the answer over the list ----

TEST(CueDrop, DragOverAnswersWithTheEffectAndPlacesTheMark)
{
    struct Case {
        const char* name;
        int kind;
        bool internal;
        int sortKey;
        bool locked;
        int keys;
        int hitRow;
        const char* draggedKinds;   // known cues of a drag of this program; "" unknown
        std::vector<wxString> files;
        int effect;
        int mark;
    };
    // Rows 1 and 2 are selected in each case, which is why hit row 2 is refused for an inside drag
    // while row 4 is taken. A playlist needs just one fitting cue: "TS" passes in a sound
    // playlist, "TI" does not. In name order cues from outside are still accepted, but no mark is
    // shown because the order decides where they go.
    const std::vector<Case> cases = {
        {"InsideMovesByDefault", 0, true, CueSortNumber, false, 0, 4, "", {}, CueDropMove, 4},
        {"InsideShiftCopies", 0, true, CueSortNumber, false, kShift, 4, "", {}, CueDropCopy, 4},
        {"FromOutsideCopiesByDefault", 0, false, CueSortNumber, false, 0, 4, "", {}, CueDropCopy, 4},
        {"FromOutsideShiftMoves", 0, false, CueSortNumber, false, kShift, 4, "", {}, CueDropMove, 4},
        {"BelowTheRowsMarksTheEnd", 0, false, CueSortNumber, false, 0, -1, "", {}, CueDropCopy, kInsertMarkAtEnd},
        {"InsideInNameOrderIsRefused", 0, true, CueSortName, false, 0, 4, "", {}, CueDropNone, kNoInsertMark},
        {"OverTheDraggedRowsIsRefused", 0, true, CueSortNumber, false, 0, 2, "", {}, CueDropNone, kNoInsertMark},
        {"LockedDeckRefuses", 0, false, CueSortNumber, true, 0, 4, "", {}, CueDropNone, kNoInsertMark},
        {"OutsideSortOrderStillTakesOutsideCues", 0, false, CueSortName, false, 0, 4, "", {}, CueDropCopy,
         kNoInsertMark},
        {"SoundPlaylistRefusesTextOnly", 3, false, CueSortNumber, false, 0, 4, "TI", {}, CueDropNone, kNoInsertMark},
        {"SoundPlaylistTakesASound", 3, false, CueSortNumber, false, 0, 4, "TS", {}, CueDropCopy, 4},
        {"VideoPlaylistTakesASoundControl", 2, false, CueSortNumber, false, 0, 4, "TC", {}, CueDropCopy, 4},
        {"PlaylistFilterLeavesItsOwnDragsAlone", 3, true, CueSortNumber, false, 0, 4, "TI", {}, CueDropMove, 4},
        {"MediaFileTaken", 0, false, CueSortNumber, false, 0, 4, "", {"/m/song.mp3"}, CueDropCopy, 4},
        {"UnknownFileRefused", 0, false, CueSortNumber, false, 0, 4, "", {"/m/notes.xyz"}, CueDropNone,
         kNoInsertMark},
        {"TwoScriptsRefused", 0, false, CueSortNumber, false, 0, 4, "", {"/m/a.cvk", "/m/b.cvk"}, CueDropNone,
         kNoInsertMark},
        {"NoFileRefused", 0, false, CueSortNumber, false, 0, 4, "", {wxString()}, CueDropNone, kNoInsertMark},
        {"OneScriptTaken", 0, false, CueSortNumber, false, 0, 4, "", {"/m/a.cvk"}, CueDropCopy, 4},
        {"PictureFileRefusedBySoundPlaylist", 3, false, CueSortNumber, false, 0, 4, "", {"/m/a.png"}, CueDropNone,
         kNoInsertMark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropDeck deck(c.kind);
        Fill(deck, "TTTTTT");
        deck.locked = c.locked;
        deck.engine.SetSortKey(c.sortKey);
        // Selected after the sort key is set. The names T0 to T5 run the same way by name and by
        // number, so rows 1 and 2 are the same cues in either order.
        Select(deck, {1, 2});
        deck.engine.SetInternalDrag(c.internal);
        std::vector<std::unique_ptr<CMainItem>> known = MakeCues(c.draggedKinds);
        CMainItemArray knownCues;
        for (auto& cue : known)
            knownCues.Add(cue.get());
        CueDragState drag = Over(c.hitRow, c.files.empty());
        // No letters means the kinds are unknown, which is passed as null and not as an empty
        // list.
        drag.cues = known.empty() ? nullptr : &knownCues;
        drag.hasFiles = drag.filesKnown = !c.files.empty();
        drag.files = c.files;
        EXPECT_EQ(deck.engine.OnDragEnter(drag, c.keys), c.effect);
        EXPECT_EQ(deck.engine.GetInsertMark(), c.mark);
        // The array only borrowed these cues. It must let go of them here, because the vector
        // known still owns them and frees them at the end of the pass.
        knownCues.RemoveAll();
        // Entering from outside (not refused by the lock) takes the selection away until the leave.
        const bool saved = !c.internal && !c.locked;
        EXPECT_EQ(deck.engine.Rows().GetSelectedCount(), saved ? 0 : 2);
        // The leave has to work for both situations: it brings back a selection that was put aside
        // on entering, and it leaves alone one that was never taken away, as in an inside drag or
        // a locked deck.
        deck.engine.OnDragLeave();
        EXPECT_EQ(deck.engine.GetInsertMark(), kNoInsertMark);
        EXPECT_EQ(deck.engine.Rows().GetSelectedCount(), 2);
    }
}

TEST(CueDrop, OutsideTheListOrWithoutUsableDataNothingIsOffered)
{
    DropDeck deck(0);
    Fill(deck, "TTT");
    CueDragState outside = Over(1);
    outside.inListWindow = outside.inListClient = false;
    EXPECT_EQ(deck.engine.OnDragOver(outside, 0), CueDropNone);
    CueDragState border = Over(1);
    // Within the list's window but outside its client area, for example on the border: there is no
    // row to drop on, so nothing is offered although the drag carries cues.
    border.inListClient = false;
    EXPECT_EQ(deck.engine.OnDragOver(border, 0), CueDropNone);
    EXPECT_EQ(deck.engine.OnDragOver(Over(1, false), 0), CueDropNone);
    // The file combo takes a script file only.
    CueDragState combo;
    combo.overFileCombo = combo.hasFiles = combo.filesKnown = true;
    combo.files = {"/m/a.cvk"};
    EXPECT_EQ(deck.engine.OnDragOver(combo, 0), CueDropCopy);
    combo.files = {"/m/a.mp3"};
    EXPECT_EQ(deck.engine.OnDragOver(combo, 0), CueDropNone);
    // None of the five answers above may touch the mark, not even the accepted script over the
    // combo, since that drop does not go into the rows.
    EXPECT_TRUE(deck.marks.empty());
}

TEST(CueDrop, TheMarkIsDrawnOnceEachMoveAndOnlyInNumberOrder)
{
    DropDeck deck(3);
    Fill(deck, "SSS");
    deck.engine.SetInsertMark(1);
    deck.engine.SetInsertMark(1);
    deck.engine.SetInsertMark(kInsertMarkAtEnd);
    deck.engine.SetInsertMark(kNoInsertMark);
    // Each pair is the old and the new mark. Four calls give three pairs because the second
    // SetInsertMark(1) changes nothing and must not draw. The -1 is the mark at the end.
    EXPECT_EQ(deck.marks, (std::vector<std::pair<int, int>>{{kNoInsertMark, 1}, {1, -1}, {-1, kNoInsertMark}}));
    EXPECT_EQ(deck.scrollTimers, 3);   // a sound playlist scrolls while dragging
    deck.engine.SetSortKey(CueSortType);
    deck.engine.SetInsertMark(2);
    // In type order a position has no meaning for the user's drop, so the call draws nothing and
    // the count stays at three.
    EXPECT_EQ(deck.marks.size(), 3u);
}

// The list scrolled under the drag: the mark is drawn again at the row now under the
// pointer, even when that row keeps its number.
TEST(CueDrop, AScrolledListRedrawsTheMarkAtTheRowUnderThePointer)
{
    struct Case {
        const char* name;
        bool ownDrag;
        int hitRow;
        int mark;
    };
    const Case cases[] = {
        {"same row", false, 1, 1},
        {"another row", false, 2, 2},
        {"below the last row", false, -1, kInsertMarkAtEnd},
        {"over a row of the list's own drag", true, 0, kNoInsertMark},
        {"over another row of the own drag", true, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropDeck deck(3);
        Fill(deck, "SSS");
        // Row 0 is the dragged row when the case is an own drag, so the mark may stand at row 2
        // but not at row 0.
        Select(deck, {0});
        deck.engine.SetInternalDrag(c.ownDrag);
        deck.engine.SetInsertMark(1);
        // Forgets the pair from placing the mark at row 1, so that what follows is the redraw
        // alone.
        deck.marks.clear();
        deck.engine.FollowScrolledDrag(c.hitRow);
        EXPECT_EQ(deck.engine.GetInsertMark(), c.mark);
        ASSERT_FALSE(deck.marks.empty());
        // The old mark must go first, even if the new row has the same number: the scroll moved
        // the picture under it. For "same row" the record starts with 1 to none and ends with a
        // mark at 1 again.
        EXPECT_EQ(deck.marks.front(), (std::pair<int, int>{1, kNoInsertMark}));
        EXPECT_EQ(deck.marks.back().second, c.mark);
    }
}

// ---- the end of a drag of the selection ----

TEST(CueDrop, AMoveWithinTheListShiftsTheSavedRowsAndDeletesTheOriginals)
{
    struct Case {
        const char* name;
        std::initializer_list<int> selected;
        int dropRow;   // the row under the pointer (-1: below the rows)
        int keys;
        const char* order;
    };
    // Copies go in first and the originals leave afterwards. In "Up", rows 3 and 4 are dropped at
    // row 1, giving T0 T3 T4 T1 T2 T3 T4 T5. The originals now stand at rows 5 and 6, so the saved
    // rows must shift by two, or the wrong cues would be deleted. In "Down" the insert at row 4
    // lies below rows 1 and 2, so they need no shift.
    const Case cases[] = {
        {"Down", {1, 2}, 4, 0, "T0 T3 T1 T2 T4 T5"},
        {"Up", {3, 4}, 1, 0, "T0 T3 T4 T1 T2 T5"},
        {"ToTheEnd", {0, 2}, -1, 0, "T1 T3 T4 T5 T0 T2"},
        {"CopyWithShift", {1}, 4, kShift, "T0 T1 T2 T3 T1 T4 T5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropDeck deck(0);
        Fill(deck, "TTTTTT");
        Select(deck, c.selected);
        std::vector<CMainItem*> selectedCues;
        for (int row : c.selected)
            selectedCues.push_back(deck.engine.Rows().GetItem(row));
        deck.engine.SetMultiSelection(std::make_unique<CMediaItem>(CueTypeText), selectedCues);
        // The drop happens inside the drag, as it does with a real one: OnBeginDrag is still
        // running while OnDragEnter and OnDrop are called on the same engine. The returned effect
        // then tells it whether to delete the originals.
        deck.duringDrag = [&] {
            CueDragState drag = Over(c.dropRow < 0 ? 99 : c.dropRow);
            const int effect = deck.engine.OnDragEnter(drag, c.keys);
            EXPECT_TRUE(deck.engine.OnDrop(CopiesOfSelection(deck.engine), wxString(), effect, 5,
                                           c.dropRow < 0 ? 990 : c.dropRow * 10 + 5, false));
            return effect;
        };
        CMainItemArray cues;
        // Fills the array with the deck's own cues and has to come before OnBeginDrag. The array
        // only borrows them, so it is emptied with RemoveAll before it goes out of scope.
        ASSERT_TRUE(deck.engine.BeginDragSelection(cues));
        const int effect = deck.engine.OnBeginDrag(cues);
        cues.RemoveAll();
        EXPECT_EQ(deck.dragged, static_cast<int>(c.selected.size()));
        EXPECT_TRUE(deck.dragMoveAllowed);
        EXPECT_EQ(Names(deck.engine), c.order);
        EXPECT_FALSE(deck.engine.IsInternalDrag());
        EXPECT_TRUE(deck.engine.GetSavedRows().empty());
        EXPECT_EQ(deck.engine.GetInsertMark(), kNoInsertMark);
        // Unique numbers stay unique; a moved cue keeps its own.
        std::set<int32_t> uids;
        for (int row = 0; row < deck.engine.Rows().GetCount(); ++row) {
            uids.insert(deck.engine.Rows().GetItem(row)->UniqueNumber);
            EXPECT_EQ(deck.engine.Rows().GetItem(row)->Index, row);
        }
        EXPECT_EQ(static_cast<int>(uids.size()), deck.engine.Rows().GetCount());
        if (effect == CueDropMove) {
            EXPECT_EQ(deck.closed.size(), c.selected.size());
            // The six rows began with 100 to 105. A highest number of 105 after the move shows
            // that no copy was left with a fresh number from 500, although copy and original
            // shared the list for a while.
            EXPECT_EQ(*uids.rbegin(), 105);
        } else {
            EXPECT_TRUE(deck.closed.empty());
            // With Shift the original stays and keeps 101, so the copy at row 4 must take the
            // first number of the counter.
            EXPECT_EQ(deck.engine.Rows().GetItem(4)->UniqueNumber, 500);
        }
    }
}

TEST(CueDrop, AJumpDraggedWithinTheListStillNamesItsTargetRows)
{
    struct Case {
        const char* name;
        std::initializer_list<int> selected;
        int dropRow;
        int keys;
        const char* order;
        int go, goLast;   // of the jump that went in
    };
    // The jump starts at row 2 and names T4 (row 4) and T0 (row 0). Moved to the top, the order is
    // L2 T0 T1 T3 T4, so T4 is still row 4 but T0 is now row 1. When T4 is dragged along, the
    // original target is deleted and the jump must follow its copy to row 2.
    const Case cases[] = {
        {"JumpMovedToTheTop", {2}, 0, 0, "L2 T0 T1 T3 T4", 4, 1},
        {"JumpMovedWithItsTarget", {2, 4}, 1, 0, "T0 L2 T4 T1 T3", 2, 0},
        {"JumpCopiedToTheEnd", {2}, -1, kShift, "T0 T1 L2 T3 T4 L2", 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropDeck deck(0);
        Fill(deck, "TTLTT");
        auto* jump = static_cast<CLoopItem*>(deck.engine.Rows().GetItem(2));
        jump->Go = 4;
        jump->GoLast = 0;
        Select(deck, c.selected);
        CLoopItem* dropped = nullptr;
        deck.duringDrag = [&] {
            // What the window's drag carries: copies naming their targets by unique number.
            std::vector<std::unique_ptr<CMainItem>> copies = CopiesOfSelection(deck.engine);
            CMainItemArray carried;
            for (auto& copy : copies)
                carried.Add(copy.get());
            // Rows would lose their meaning as soon as the list changes, so the copies carry
            // numbers: Go 4 becomes 104 and GoLast 0 becomes 100. The drop turns them back into
            // rows.
            DeckLoopTargetsToScript(deck.engine.Rows(), carried);
            carried.RemoveAll();
            // The jump is the first copy because row 2 is the topmost selected row in each case.
            // The pointer is taken before the vector is moved away and stays usable because the
            // drop inserts these very objects.
            dropped = static_cast<CLoopItem*>(copies.front().get());
            const int effect = deck.engine.OnDragEnter(Over(c.dropRow < 0 ? 99 : c.dropRow), c.keys);
            deck.engine.OnDrop(std::move(copies), wxString(), effect, 5, c.dropRow < 0 ? 990 : c.dropRow * 10 + 5,
                               false);
            return effect;
        };
        CMainItemArray cues;
        ASSERT_TRUE(deck.engine.BeginDragSelection(cues));
        deck.engine.OnBeginDrag(cues);
        cues.RemoveAll();
        EXPECT_EQ(Names(deck.engine), c.order);
        // Confirms that the dropped jump really is in the list before the next lines read through
        // the pointer.
        ASSERT_GE(deck.engine.FindRowOfItem(dropped), 0);
        EXPECT_EQ(dropped->Go, c.go);
        EXPECT_EQ(dropped->GoLast, c.goLast);
    }
}

TEST(CueDrop, ALockedDeckDragsCopiesOnlyAndAnEmptyListNothing)
{
    DropDeck deck(0);
    CMainItemArray cues;
    EXPECT_FALSE(deck.engine.BeginDragSelection(cues));
    Fill(deck, "TT");
    EXPECT_FALSE(deck.engine.BeginDragSelection(cues));   // nothing selected
    Select(deck, {0});
    // Locking does not stop the drag from starting, since a copy leaves the deck as it is. It only
    // withdraws the permission to move that RunCueDrag receives.
    deck.locked = true;
    ASSERT_TRUE(deck.engine.BeginDragSelection(cues));
    deck.duringDrag = [] { return CueDropCopy; };
    EXPECT_EQ(deck.engine.OnBeginDrag(cues), CueDropCopy);
    cues.RemoveAll();
    EXPECT_FALSE(deck.dragMoveAllowed);
    EXPECT_EQ(Names(deck.engine), "T0 T1");
}

TEST(CueDrop, AMoveToAnotherWindowTakesTheCuesOutOfTheMultiSelection)
{
    DropDeck deck(0);
    Fill(deck, "TTTT");
    Select(deck, {1, 2});
    // In the multi-selection but not among the selected rows, so it is not dragged and must remain
    // reachable by later edits.
    CMainItem* kept = deck.engine.Rows().GetItem(3);
    deck.engine.SetMultiSelection(std::make_unique<CMediaItem>(CueTypeText),
                                  {deck.engine.Rows().GetItem(1), deck.engine.Rows().GetItem(2), kept});
    // Reports a move without any drop on this deck, which is what the engine sees when another
    // window took the cues. It must still remove the originals itself.
    deck.duringDrag = [] { return CueDropMove; };
    CMainItemArray cues;
    ASSERT_TRUE(deck.engine.BeginDragSelection(cues));
    deck.engine.OnBeginDrag(cues);
    cues.RemoveAll();
    EXPECT_EQ(Names(deck.engine), "T0 T3");
    EXPECT_EQ(deck.closed, (std::vector<std::string>{"T1", "T2"}));
    // An edit of the multi-selection now reaches only the cue that stayed.
    auto edited = std::make_unique<CMediaItem>(CueTypeText);
    edited->SetTitle("renamed");
    deck.engine.OnCueUpdated(deck.engine.GetMultiSelectionItem(), std::move(edited));
    EXPECT_EQ(deck.modified, 2);   // the move, then the one update
}

// ---- drops ----

TEST(CueDrop, DropsInsertAtTheMarkAfterExpandingSectionsAndFilteringPlaylists)
{
    struct Case {
        const char* name;
        int kind;
        int markRow;
        const char* dropped;   // letters; '[' opens a section of the next two cues
        const char* order;
    };
    // Positions in the names show what was left out: "TSIC" into a sound playlist gives Sx1 and
    // Cx3, so the text at 0 and the picture at 2 were dropped. In "[TIS" the section disappears
    // and its two children take its place ahead of the sound.
    const Case cases[] = {
        {"CueDeckTakesEverything", 0, 1, "TI", "S0 Tx0 Ix1 S1"},
        {"SectionGivesItsChildren", 0, 1, "[TIS", "S0 Tx0 Ix1 Sx2 S1"},
        {"BelowTheRows", 0, -1, "I", "S0 S1 Ix0"},
        {"SoundPlaylistKeepsSoundsAndSoundControls", 3, 1, "TSIC", "S0 Sx1 Cx3 S1"},
        {"SoundPlaylistTextOnlyInsertsNothing", 3, 1, "T", "S0 S1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropDeck deck(c.kind);
        Fill(deck, "SS");
        Select(deck, {0});
        std::string letters = c.dropped;
        std::vector<std::unique_ptr<CMainItem>> dropped;
        if (letters.front() == '[') {
            auto section = std::make_unique<CSectionItem>();
            section->SetTitle("section");
            std::vector<std::unique_ptr<CMainItem>> children = MakeCues(letters.substr(1, 2));
            for (auto& child : children) {
                // Set before InsertChild, counting on from the section: the first child gets the
                // section's index plus 1, the second plus 2.
                child->Index = section->Index + 1 + section->Children.GetSize();   // the child's place
                section->InsertChild(child.release());
            }
            dropped.push_back(std::move(section));
            std::vector<std::unique_ptr<CMainItem>> rest = MakeCues(letters.substr(3), 202);
            // MakeCues counts from zero again for the rest of the letters and names this cue Sx0.
            // The new title restores its place in the whole drop.
            rest.front()->SetTitle("Sx2");
            dropped.push_back(std::move(rest.front()));
        } else {
            dropped = MakeCues(letters);
        }
        const int hit = c.markRow < 0 ? 99 : c.markRow;
        // Holds for the text-only case too. The drag does not say which kinds it carries, so the
        // sound playlist offers a copy and filters only when the cues arrive.
        ASSERT_NE(deck.engine.OnDragEnter(Over(hit), 0), CueDropNone);
        // True is expected even where the filter leaves nothing to insert; the result says that
        // the drop was handled, not that rows were added.
        EXPECT_TRUE(deck.engine.OnDrop(std::move(dropped), wxString(), CueDropCopy, 5, hit * 10 + 5, false));
        EXPECT_EQ(Names(deck.engine), c.order);
        EXPECT_EQ(deck.engine.GetInsertMark(), kNoInsertMark);
        // Dropped cues get the deck's own unique numbers.
        for (int row = 0; row < deck.engine.Rows().GetCount(); ++row)
            if (deck.engine.Rows().GetItem(row)->GetName().Contains("x")) {
                // An x appears only in names of dropped cues. They arrived with numbers from 200,
                // which could clash with numbers in the deck, so each must have been given a new
                // one.
                EXPECT_GE(deck.engine.Rows().GetItem(row)->UniqueNumber, 500);
            }
    }
}

TEST(CueDrop, ALoopCueFromTheScriptKeepsNamingTheCueItJumpsTo)
{
    DropDeck deck(0);
    Fill(deck, "TTT");
    std::vector<std::unique_ptr<CMainItem>> dropped = MakeCues("TT", 700);
    auto loop = std::make_unique<CLoopItem>(ControlScript);
    loop->SetTitle("loop");
    loop->UniqueNumber = 702;
    loop->Go = 701;   // the script names the second dropped cue
    dropped.push_back(std::move(loop));
    deck.engine.OnDragEnter(Over(1), 0);
    ASSERT_TRUE(deck.engine.OnDrop(std::move(dropped), wxString(), CueDropCopy, 5, 15, false));
    EXPECT_EQ(Names(deck.engine), "T0 Tx0 Tx1 loop T1 T2");
    // Dropped at row 1, the cue numbered 701 lands at row 2, and Go changes from that number to
    // the row. The match has to use the number the cue arrived with, because the dropped cues are
    // renumbered on their way in.
    EXPECT_EQ(static_cast<CLoopItem*>(deck.engine.Rows().GetItem(3))->Go, 2);
}

TEST(CueDrop, AScriptFileOpensCopiesOrIsLeftAsTheQuestionIsAnswered)
{
    struct Case {
        const char* name;
        int answer;
        bool onCombo;
        bool taken;
        int asked;
        const char* opened;
        // The default lets the other cases leave this value out.
        bool openFails = false;
    };
    // The combo case is set to answer Cancel on purpose: the file opens all the same, which shows
    // that the question was not consulted. In the damaged file case the open is tried and fails,
    // so the drop counts as not taken.
    const Case cases[] = {
        {"Open", kDropOpenScript, false, true, 1, "/s/deck.cvk +recent"},
        {"OpenOfADamagedFileLeavesTheList", kDropOpenScript, false, false, 1, "/s/deck.cvk +recent", true},
        {"Cancel", kDropCancelScript, false, false, 1, ""},
        {"CopyOfAnUnreadableFileDropsNothing", kDropCopyScript, false, false, 1, ""},
        {"OnTheFileComboOpensWithoutAsking", kDropCancelScript, true, true, 0, "/s/deck.cvk +recent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropDeck deck(0);
        Fill(deck, "TT");
        Select(deck, {1});
        deck.answer = c.answer;
        deck.openFails = c.openFails;
        CueDragState drag = Over(1, false);
        drag.hasFiles = true;
        deck.engine.OnDragEnter(drag, 0);
        // The cue list is empty and only the path is given, so the engine must go by the path. The
        // last argument says whether the drop was on the file combo.
        EXPECT_EQ(deck.engine.OnDrop({}, "/s/deck.cvk", CueDropCopy, 5, 15, c.onCombo), c.taken);
        EXPECT_EQ(deck.asked, c.asked);
        EXPECT_EQ(deck.opened.empty() ? std::string() : deck.opened.front(), c.opened);
        EXPECT_EQ(Names(deck.engine), "T0 T1");
        EXPECT_EQ(deck.engine.GetInsertMark(), kNoInsertMark);
        if (!c.taken) {
            EXPECT_TRUE(deck.engine.Rows().IsSelected(1));   // the selection comes back
        }
    }
}

TEST(CueDrop, ACopiedScriptFileInsertsItsCuesWithSectionsExpanded)
{
    DropDeck deck(0);
    Fill(deck, "TT");
    deck.answer = kDropCopyScript;
    CueDragState drag = Over(1, false);
    drag.hasFiles = true;
    deck.engine.OnDragEnter(drag, 0);
    ASSERT_TRUE(deck.engine.OnDrop({}, CANTIVO_SOURCE_DIR "/model/tests/data/scripts/sections_v40.cvk", CueDropCopy,
                                   5, 15, false));
    // More than the two rows from before, so the file was really read; without this the checks
    // below would also pass on an unchanged list.
    EXPECT_GT(deck.engine.Rows().GetCount(), 2);
    for (int row = 0; row < deck.engine.Rows().GetCount(); ++row)
        EXPECT_NE(deck.engine.Rows().GetItem(row)->GetCueType(), CueTypeSection);
    EXPECT_EQ(deck.engine.Rows().GetItem(0)->GetName(), "T0");
    // T0 first and T1 last together show that all the new cues went in between, at the mark on row
    // 1.
    EXPECT_EQ(deck.engine.Rows().GetItem(deck.engine.Rows().GetCount() - 1)->GetName(), "T1");
}

TEST(CueDrop, ADropWhileAnElementsDeckKindIsDraggedMakesANewCueOfThatKind)
{
    DropDeck deck(0);
    Fill(deck, "TTT");
    deck.cueKind = CueTypeVideo;
    std::vector<std::unique_ptr<CMainItem>> dropped = MakeCues("VT");
    // The command is chosen from the first dropped cue. As a video with a capture source it leads
    // to 33357 and not to the plain video type.
    static_cast<CMediaItem*>(dropped.front().get())->Foreground.SourceType = kSourceCapture;
    deck.engine.OnDragEnter(Over(1), 0);
    ASSERT_TRUE(deck.engine.OnDrop(std::move(dropped), wxString(), CueDropCopy, 5, 15, false));
    EXPECT_EQ(deck.commands, std::vector<int>{33357});
    // Two cues were dropped but one row is added: the carried cues only tell the kind, and the
    // newly made cue goes in at the mark.
    EXPECT_EQ(Names(deck.engine), "T0 made T1 T2");
    EXPECT_EQ(deck.engine.Rows().GetSelectedCount(), 0);
}

TEST(CueDrop, AnElementsDeckKindBecomesItsInsertCommand)
{
    auto feed = std::make_unique<CMediaItem>(CueTypeVideo);
    feed->Foreground.SourceType = kSourceCapture;
    auto dvd = std::make_unique<CMediaItem>(CueTypeVideo);
    dvd->Foreground.SourceType = kSourceDvd;
    auto file = std::make_unique<CMediaItem>(CueTypeVideo);
    file->Foreground.SourceType = kSourceFile;
    const CLoopItem soundControl(ControlSound);
    const CLoopItem jump(ControlScript);
    const CMediaItem picture(CueTypeImage);
    // Video cues are told apart by their foreground source: capture and DVD have commands of their
    // own, while a file falls back to the cue type as the command. Control cues split in the same
    // way, with a special command for sound control and the type itself for a jump.
    EXPECT_EQ(CCueEngine::CueKindDropCommand(*feed), 33357);
    EXPECT_EQ(CCueEngine::CueKindDropCommand(*dvd), 33358);
    EXPECT_EQ(CCueEngine::CueKindDropCommand(*file), CueTypeVideo);
    EXPECT_EQ(CCueEngine::CueKindDropCommand(soundControl), 33383);
    EXPECT_EQ(CCueEngine::CueKindDropCommand(jump), CueTypeScriptControl);
    EXPECT_EQ(CCueEngine::CueKindDropCommand(picture), CueTypeImage);
}

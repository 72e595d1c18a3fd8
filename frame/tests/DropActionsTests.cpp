// Drops on the script view over a small hand-built script: where dropped cues land
// around rows, sections and end rows, moves and copies with their one undo step, the
// acceptance of drops that change nothing, and the actions on a cue (foreground,
// soundtrack, background, text on a picture) with their menus answered by a hook.
#include "frame/DropActions.h"
#include "frame/EditingCommands.h"
#include "frame/ReportViewCore.h"
#include "frame/tests/ScriptBuilder.h"
#include "editor/TextControl.h"
#include "library/SongLoadSave.h"
#include "library/tests/LibraryTestSupport.h"

#include "model/CommentItem.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"
#include "model/TextItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes cues as their numbers in script order, with a section's children in brackets by
// recursion: section 2 holding 3 and 4 gives "2[3 4]", an empty section 9 gives "9[]". One string
// comparison thus checks order, nesting and numbering together. The casts rely on the array
// holding CMainItem objects and on section cues being CSectionItem.
std::string Shape(const CMainItemArray& cues)
{
    std::string out;
    for (CItem* item : cues) {
        auto* cue = static_cast<CMainItem*>(item);
        if (!out.empty())
            out += ' ';
        out += std::to_string(cue->UniqueNumber);
        if (cue->GetCueType() == CueTypeSection)
            out += '[' + Shape(static_cast<CSectionItem*>(cue)->Children) + ']';
    }
    return out;
}

// Gives null for a cue that is no media item and for a null cue. The tests often use the result
// unchecked, so pass a cue known to be of a media type there.
CMediaItem* Media(CMainItem* cue)
{
    return dynamic_cast<CMediaItem*>(cue);
}

// Holds one script, its view core, the editing commands and the drop actions under test. Menus are
// answered from menuAnswer, where 0 stands for a cancelled menu, and each menu asked for is noted
// in menus. Tests compare the script as a string and find cues by number, since a drop can put
// another object under a number.
class DropTest : public ::testing::Test {
protected:
    DropTest() : editing(core), drops(core, editing)
    {
        core.SetDocument(&doc);
        drops.Hooks().trackMenu = [this](unsigned menu, int, int) {
            menus.push_back(menu);
            return menuAnswer;
        };
        // Notes the title instead of writing to a song library, so these tests need no library
        // file.
        drops.Hooks().updateSongRecord = [this](CLyricItem& song) { songUpdates.push_back(song.Title); };
        // comment 1, section 2 [comment 3, comment 4], comment 5, comment 6, comment 7
        for (int32_t uid : {1, 2, 5, 6, 7}) {
            CMainItem* cue = uid == 2 ? static_cast<CMainItem*>(new CSectionItem) : new CCommentItem;
            Add(cue, uid);
        }
        section = static_cast<CSectionItem*>(doc.FindItem(2, true));
        for (int32_t uid : {3, 4})
            Add(new CCommentItem, uid, section);
        // Expanded, the section shows its children and an end row. The rows are then 0: cue 1, 1:
        // section 2, 2: cue 3, 3: cue 4, 4: end row, 5 to 7: cues 5 to 7.
        section->Expanded = 1;
        // Well above the numbers in use, so a cue made by a drop is told at once from the script's
        // own.
        doc.NextUniqueNumber = 100;
        core.RebuildRows();
    }
    // Runs before the members are destroyed, while the core and the commands that refer to the
    // document still exist.
    ~DropTest() override { doc.DeleteContents(); }

    // Takes over the raw pointer and hands it on to the builder as a unique_ptr, so the caller
    // must not delete the cue. Without a section the cue goes to the top level.
    CMainItem* Add(CMainItem* cue, int32_t uid, CSectionItem* into = nullptr)
    {
        return ScriptBuilder(doc).Add(std::unique_ptr<CMainItem>(cue), uid, into);
    }
    // Adds a cue of a media type; other types would give a null media pointer here. An empty path
    // leaves the foreground as the factory made it. The rows are rebuilt at the end, so fetch row
    // pointers after the last call.
    CMainItem* AddMedia(int type, int32_t uid, const wxString& path = {})
    {
        std::unique_ptr<CMainItem> cue = CreateItemByCueType(type, false);
        auto* media = Media(cue.get());
        if (!path.empty()) {
            media->Foreground.Path = path;
            media->Foreground.SourceType = kSourceFile;
        }
        Add(cue.release(), uid);
        core.RebuildRows();
        return doc.FindItem(uid, true);
    }
    CReportRow* RowOf(int32_t uid) { return core.GetRowAt(core.GetRowIndexOfItem(doc.FindItem(uid, true))); }
    // Starts a drag of these script cues from the view.
    void DragFromHere(std::initializer_list<int32_t> uids)
    {
        // The list gets clones, not the script's cues, so emptying it for the next drag leaves the
        // script whole. TakeScriptPlaces comes last because the list must be filled by then.
        drops.DraggedCues().DeleteAll();
        drops.SetDragFromHere(true);
        for (int32_t uid : uids)
            drops.DraggedCues().Add(CloneItem(*doc.FindItem(uid, true)).release());
        drops.TakeScriptPlaces();
    }
    // A drag of copies of these cues from another window.
    void DragFromOutside(std::initializer_list<CMainItem*> cues)
    {
        drops.DraggedCues().DeleteAll();
        drops.SetDragFromHere(false);
        for (CMainItem* cue : cues)
            drops.DraggedCues().Add(CloneItem(*cue).release());
    }
    // Gives the cue numbers in the order of the selected row indexes. Rows whose item is no
    // CMainItem are left out.
    std::vector<int32_t> Selected() const
    {
        std::vector<int32_t> uids;
        for (int index : core.Rows().GetSelectedRowIndexes())
            if (auto* cue = dynamic_cast<CMainItem*>(core.GetRowAt(index)->GetItem()))
                uids.push_back(cue->UniqueNumber);
        return uids;
    }
    std::string ShapeNow() const { return Shape(doc.Cues); }

    CMainScriptDoc doc;
    CReportViewCore core;
    CEditingCommands editing;
    CDropActions drops;
    CSectionItem* section = nullptr;
    int menuAnswer = 0;
    std::vector<unsigned> menus;
    std::vector<wxString> songUpdates;
};

// Each case drops one foreign cue, checks where it landed and takes it back, so the next case
// starts from the same script.
TEST_F(DropTest, DroppedCuesLandAroundRowsSectionsAndEndRowsAndUndoRemovesExactlyThem)
{
    struct Case {
        const char* name;
        int32_t row;         // uid of the row's cue; -2 the section's end row
        int position;
        bool collapsed;
        const char* after;
    };
    // The foreign cue 55 gets the next free number, hence 100 in the expected strings. The same
    // place, after the section's row, has two meanings: expanded, the next line down is the first
    // child's, so the cue goes inside; collapsed, the next line is cue 5, so it lands behind the
    // section at top level.
    const Case cases[] = {
        {"before the first row: start of the script", 1, DropBefore, false, "100 1 2[3 4] 5 6 7"},
        {"after an expanded section's row: inside, first", 2, DropAfter, false, "1 2[100 3 4] 5 6 7"},
        {"before a section's first child: inside, first", 3, DropBefore, false, "1 2[100 3 4] 5 6 7"},
        {"after a cue inside a section: inside", 3, DropAfter, false, "1 2[3 100 4] 5 6 7"},
        {"after the end row: behind the section", -2, DropAfter, false, "1 2[3 4] 100 5 6 7"},
        {"after a collapsed section: behind it at top level", 2, DropAfter, true, "1 2[3 4] 100 5 6 7"},
        {"before a top-level cue: after the one above", 6, DropBefore, false, "1 2[3 4] 5 100 6 7"},
    };
    const std::string original = ShapeNow();
    CCommentItem outside;
    outside.UniqueNumber = 55;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        section->Expanded = c.collapsed ? 0 : 1;
        core.RebuildRows();
        CReportRow* row = nullptr;
        if (c.row == -2) {
            // The end row is no cue of the script and cannot be found by number. It is searched by
            // type, which is unambiguous as the script has one section.
            for (int i = 0; i < core.Rows().GetRowCount(); ++i)
                if (core.GetRowAt(i)->GetItem()->GetCueType() == CueTypeEndSection)
                    row = core.GetRowAt(i);
        } else {
            row = RowOf(c.row);
        }
        ASSERT_NE(row, nullptr);
        // Set again for each case, so that the dropped cue is 100 in all of them.
        doc.NextUniqueNumber = 100;
        DragFromOutside({&outside});
        ASSERT_TRUE(drops.AcceptDropAt(row, c.position, DropEffectCopy));
        EXPECT_EQ(drops.DropAtPosition(row, 0, 0, c.position, DropEffectCopy), 1);
        EXPECT_EQ(ShapeNow(), c.after);
        EXPECT_EQ(Selected(), std::vector<int32_t>{100});
        editing.Undo();
        EXPECT_EQ(ShapeNow(), original);
        // A single Undo emptied the list, so the drop was one step. Clear then drops the redo
        // entry before the next case.
        EXPECT_EQ(editing.GetCommandManager().UndoCount(), 0u);
        editing.GetCommandManager().Clear();
    }
}

// Cues 1, 5 and 6 come from separate places and must arrive behind 7 as one block in their old
// order, under their old numbers.
TEST_F(DropTest, MovingThreeCuesKeepsOrderNumbersAndSelectionAndOneUndoRestores)
{
    DragFromHere({1, 5, 6});
    CReportRow* row = RowOf(7);
    ASSERT_TRUE(drops.AcceptDropAt(row, DropAfter, DropEffectMove));
    // The row indexes of cues 1, 5 and 6 as the view would hold them when the drag began: the
    // section, its two children and the end row take rows 1 to 4.
    drops.SelectedRowIndexes() = {0, 5, 6};
    EXPECT_EQ(drops.DropAtPosition(row, 0, 0, DropAfter, DropEffectMove), 1);
    EXPECT_EQ(ShapeNow(), "2[3 4] 7 1 5 6");
    EXPECT_EQ(Selected(), (std::vector<int32_t>{1, 5, 6}));
    // The drag's own end must find nothing left to remove.
    EXPECT_TRUE(drops.SelectedRowIndexes().empty());
    EXPECT_EQ(editing.GetCommandManager().UndoCount(), 1u);
    editing.Undo();
    EXPECT_EQ(ShapeNow(), "1 2[3 4] 5 6 7");
    editing.Redo();
    EXPECT_EQ(ShapeNow(), "2[3 4] 7 1 5 6");
}

// In contrast to a move, the originals stay and the copies get 100, 101 and 102 in the order of
// the drag.
TEST_F(DropTest, CopyingGivesNewNumbersAndUndoRemovesExactlyThose)
{
    DragFromHere({1, 5, 6});
    EXPECT_EQ(drops.DropAtPosition(RowOf(7), 0, 0, DropAfter, DropEffectCopy), 1);
    EXPECT_EQ(ShapeNow(), "1 2[3 4] 5 6 7 100 101 102");
    EXPECT_EQ(Selected(), (std::vector<int32_t>{100, 101, 102}));
    editing.Undo();
    EXPECT_EQ(ShapeNow(), "1 2[3 4] 5 6 7");
}

// Only the acceptance is asked and nothing is dropped, so the cases share one unchanged script.
TEST_F(DropTest, DropsThatChangeNothingOrBreakTheRulesAreRefused)
{
    struct Case {
        const char* name;
        std::vector<int32_t> dragged;
        int32_t row;
        int position;
        int effect;
        bool accepted;
    };
    // Moving 5 to the edge before 6 leaves it where it is and is refused; before 7 it would pass
    // 6, so that is accepted. A copy at the first edge adds a cue and is accepted too. Sections
    // cannot go inside sections, even as copies. With DropEffectNone the answer is true even for a
    // target that refuses a copy.
    const Case cases[] = {
        {"on itself", {5}, 5, DropAfter, DropEffectMove, false},
        {"before the next cue", {5}, 6, DropBefore, DropEffectMove, false},
        {"after the cue before", {6}, 5, DropAfter, DropEffectMove, false},
        {"before the cue after next", {5}, 7, DropBefore, DropEffectMove, true},
        {"copy onto the next cue's edge", {5}, 6, DropBefore, DropEffectCopy, true},
        {"a section into a section", {2}, 3, DropAfter, DropEffectCopy, false},
        {"a section after the end row", {2}, 7, DropAfter, DropEffectCopy, true},
        {"several cues on a cue", {5, 6}, 7, DropOnRowCue, DropEffectCopy, false},
        {"no effect", {5}, 5, DropOnCommand, DropEffectNone, true},
        {"command target", {5}, 7, DropOnCommand, DropEffectCopy, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drops.DraggedCues().DeleteAll();
        drops.SetDragFromHere(true);
        // The same steps as DragFromHere, written out because a vector cannot be passed as an
        // initializer_list.
        for (int32_t uid : c.dragged)
            drops.DraggedCues().Add(CloneItem(*doc.FindItem(uid, true)).release());
        drops.TakeScriptPlaces();
        EXPECT_EQ(drops.AcceptDropAt(RowOf(c.row), c.position, c.effect), c.accepted);
    }
    // A cue kind dragged from the elements drops only between rows.
    drops.Hooks().pendingElementCommand = [] { return 32778; };
    DragFromHere({5});
    EXPECT_FALSE(drops.AcceptDropAt(RowOf(7), DropOnRowCue, DropEffectCopy));
    EXPECT_TRUE(drops.AcceptDropAt(RowOf(7), DropAfter, DropEffectCopy));
}

// Checks the pairs of dragged and target type first, without the script, then the split of a row
// into drop zones.
TEST_F(DropTest, CueDropRulesByType)
{
    struct Case {
        int first;
        int target;
        bool accepted;
    };
    // Equal types are not enough: text, image and web cues go onto their own kind, a lyric cue
    // does not. The direction counts as well: a picture may go onto a lyric cue but not onto a
    // sound cue, and a sound onto a text but not onto a comment.
    const Case cases[] = {
        {CueTypeText, CueTypeText, true},    {CueTypeImage, CueTypeImage, true},  {CueTypeLyric, CueTypeLyric, false},
        {CueTypeSound, CueTypeText, true},   {CueTypeSound, CueTypeComment, false},
        {CueTypeText, CueTypeVideo, true},   {CueTypeImage, CueTypeLyric, true},  {CueTypeImage, CueTypeSound, false},
        {CueTypeComment, CueTypeText, false}, {CueTypeWeb, CueTypeWeb, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " on " << c.target);
        std::unique_ptr<CMainItem> first = CreateItemByCueType(c.first, false);
        std::unique_ptr<CMainItem> target = CreateItemByCueType(c.target, false);
        ASSERT_TRUE(first && target);
        EXPECT_EQ(CanDropOnCue(first.get(), target.get()), c.accepted);
    }
    // Zones: quarters with "on", halves without (the middle line counts as upper).
    EXPECT_EQ(DropZoneInRow(0, 40, 9, true), DropBefore);
    // On a row from 0 to 40 a quarter is 10 high, so 9 is still "before", 10 already "on" and 30
    // already "after". Without "on", 20 is "before" and 21 "after".
    EXPECT_EQ(DropZoneInRow(0, 40, 10, true), DropOnRowCue);
    EXPECT_EQ(DropZoneInRow(0, 40, 30, true), DropAfter);
    EXPECT_EQ(DropZoneInRow(0, 40, 20, false), DropBefore);
    EXPECT_EQ(DropZoneInRow(0, 40, 21, false), DropAfter);
}

// A sound cue dropped on another cue gives it its soundtrack. When moved, it also leaves the
// script, and both changes must form one undo step.
TEST_F(DropTest, SoundMovedOntoACueLeavesTheScriptAndOneUndoBringsItBack)
{
    CMainItem* text = AddMedia(CueTypeText, 20);
    CMainItem* sound = AddMedia(CueTypeSound, 21);
    Media(sound)->Soundtrack.Path = "/music/hymn.ogg";
    Media(sound)->Soundtrack.SourceType = kSourceFile;
    Media(text)->Soundtrack.Path = "/music/old.ogg";
    DragFromHere({21});
    // The soundtrack menu uses this command too; here it replaces the target's soundtrack, as the
    // path checked below shows.
    menuAnswer = kCmdReplaceForeground;
    ASSERT_TRUE(drops.AcceptDropAt(RowOf(20), DropOnRowCue, DropEffectMove));
    EXPECT_EQ(drops.DropAtPosition(RowOf(20), 3, 4, DropOnRowCue, DropEffectMove), 1);
    EXPECT_EQ(menus, std::vector<unsigned>{kDropMenuSoundtrack});
    EXPECT_EQ(doc.FindItem(21, true), nullptr);
    EXPECT_EQ(Media(doc.FindItem(20, true))->Soundtrack.Path, "/music/hymn.ogg");
    EXPECT_EQ(editing.GetCommandManager().UndoCount(), 1u);
    editing.Undo();
    ASSERT_NE(doc.FindItem(21, true), nullptr);
    // The cue is looked up by number again instead of through the old pointer, since an undo can
    // put another object in its place.
    EXPECT_EQ(Media(doc.FindItem(20, true))->Soundtrack.Path, "/music/old.ogg");
    EXPECT_EQ(ShapeNow(), "1 2[3 4] 5 6 7 20 21");
}

// Also pins down which menu each pairing opens: text on text, picture on text, picture on picture
// and text on picture. A cancelled drop returns 0, leaves no undo step and does not mark the
// document as modified.
TEST_F(DropTest, CancelledMenusChangeNothing)
{
    AddMedia(CueTypeText, 20);
    AddMedia(CueTypeImage, 22, "/pics/a.png");
    AddMedia(CueTypeImage, 23, "/pics/b.png");
    struct Case {
        int32_t dragged;
        int32_t target;
        unsigned menu;
    };
    const Case cases[] = {{20, 20, kDropMenuSameType}, {22, 20, kDropMenuBackground}, {22, 23, kDropMenuPicture},
                          {20, 22, kDropMenuTextOnPicture}};
    menuAnswer = 0;
    for (const Case& c : cases) {
        menus.clear();
        // Dragged as if from another window, so cue 20 can be dropped on its own row without
        // counting as a drop on itself.
        DragFromOutside({doc.FindItem(c.dragged, true)});
        EXPECT_EQ(drops.DropAtPosition(RowOf(c.target), 0, 0, DropOnRowCue, DropEffectCopy), 0);
        EXPECT_EQ(menus, std::vector<unsigned>{c.menu});
    }
    EXPECT_EQ(editing.GetCommandManager().UndoCount(), 0u);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DropTest, ForegroundReplacementKeepsTheTargetsNumberBackgroundAndSoundtrack)
{
    CMainItem* target = AddMedia(CueTypeImage, 22, "/pics/old.png");
    Media(target)->Background.Path = "/pics/back.png";
    Media(target)->Soundtrack.Path = "/music/keep.ogg";
    CMainItem* source = AddMedia(CueTypeImage, 23, "/pics/new.png");
    DragFromHere({23});
    // menuAnswer is still 0, which would cancel a menu. The result 1 shows that a drop straight on
    // the foreground does not wait for one.
    EXPECT_EQ(drops.DropAtPosition(RowOf(22), 0, 0, DropOnForeground, DropEffectMove), 1);
    CMediaItem* now = Media(doc.FindItem(22, true));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->Foreground.Path, "/pics/new.png");
    EXPECT_EQ(now->Background.Path, "/pics/back.png");
    EXPECT_EQ(now->Soundtrack.Path, "/music/keep.ogg");
    // The dragged cue stays, whatever the effect.
    EXPECT_NE(doc.FindItem(23, true), nullptr);
    editing.Undo();
    EXPECT_EQ(Media(doc.FindItem(22, true))->Foreground.Path, "/pics/old.png");
    (void)source;
}

// Dropped on a page's row, the picture belongs to that page alone; dropped on the cue's row, it
// replaces the backgrounds of all pages.
TEST_F(DropTest, PictureOnAPageRowChangesThatPageOnlyAndOnTheCueRowEveryPage)
{
    CMainItem* text = AddMedia(CueTypeText, 30);
    CMediaItem* cue = Media(text);
    cue->Foreground.SourceType = kSourceEmbeddedText;
    // Removes whatever pages the factory made, so that the indexes 0 to 2 are the pages added
    // here.
    cue->Slides.RemoveAll();
    for (int i = 0; i < 3; ++i) {
        CVerse page(SlideText);
        page.Background.SetSource(wxString::Format("/pics/page%d.png", i), kSourceFile, cue, kLayerBackground);
        cue->Slides.Add(page);
        // Each page gets a thumbnail, so that a missing one later shows which page's picture was
        // thrown away.
        cue->Thumbnails.SetAt(i, CDibPicture(4, 3));
    }
    cue->TextData.SizeScreenX = PageWidthTwips;
    cue->TextData.SizeScreenY = GetOutputPageHeight();
    // Page rows appear only below an expanded cue, so this must come before the rows are rebuilt.
    text->Expanded = 1;
    core.RebuildRows();
    CMainItem* picture = AddMedia(CueTypeImage, 31, "/pics/cross.png");
    // Looked up after the picture was added, because AddMedia rebuilds the rows. The cue's row is
    // followed by page 0 at +1 and page 1 at +2, which the index check below confirms.
    const int cueRow = core.GetRowIndexOfItem(text);
    CReportRow* pageRow = core.GetRowAt(cueRow + 2);
    ASSERT_NE(pageRow, nullptr);
    ASSERT_EQ(pageRow->GetItem()->GetCueType(), CueTypePageRow);
    ASSERT_EQ(pageRow->GetItem()->Index, 1);

    DragFromOutside({picture});
    EXPECT_EQ(drops.DropAtPosition(pageRow, 0, 0, DropOnBackground, DropEffectCopy), 1);
    cue = Media(doc.FindItem(30, true));
    EXPECT_EQ(cue->Slides[0].Background.Path, "/pics/page0.png");
    EXPECT_EQ(cue->Slides[1].Background.Path, "/pics/cross.png");
    EXPECT_EQ(cue->Slides[2].Background.Path, "/pics/page2.png");
    EXPECT_NE(cue->Thumbnails.GetAt(0), nullptr);
    EXPECT_EQ(cue->Thumbnails.GetAt(1), nullptr) << "only the dropped page's picture is made again";
    EXPECT_NE(cue->Thumbnails.GetAt(2), nullptr);

    // On the cue's row ("Replace Background" of the menu) every page takes the cue's.
    menuAnswer = kCmdReplaceBackground;
    DragFromOutside({picture});
    EXPECT_EQ(drops.DropAtPosition(RowOf(30), 0, 0, DropOnRowCue, DropEffectCopy), 1);
    cue = Media(doc.FindItem(30, true));
    EXPECT_EQ(cue->Background.Path, "/pics/cross.png");
    // The pages give up their own sources and take the cue's, including page 1, which got its own
    // picture from the first drop. As each page now looks different, no thumbnail may remain.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cue->Slides[i].Background.SourceType, kSourceInheritCue) << i;
    EXPECT_TRUE(cue->Thumbnails.IsEmpty());
}

// The dragged cue has one page more than the target, which shows both rules: pages that exist in
// both keep the target's background and soundtrack, the extra page brings its own.
TEST_F(DropTest, ForegroundOfAMultiPageBibleCueKeepsTheTargetsPagesBackgroundsAndSoundtracks)
{
    // Makes a Bible cue whose texts and paths carry its name and page index, so each value tells
    // where it came from: page 1 of "target" has /pics/target1.png and /music/target1.ogg.
    auto pages = [this](int32_t uid, int count, const char* name) {
        CMediaItem* cue = Media(AddMedia(CueTypeBible, uid));
        cue->Slides.RemoveAll();
        for (int i = 0; i < count; ++i) {
            CVerse page(SlideBibleVerse);
            page.Text = wxString::Format("%s verse %d", name, i);
            page.Background.SetSource(wxString::Format("/pics/%s%d.png", name, i), kSourceFile, cue,
                                      kLayerBackground);
            page.Soundtrack.SetSource(wxString::Format("/music/%s%d.ogg", name, i), kSourceFile, cue,
                                      kLayerSoundtrack);
            cue->Slides.Add(page);
        }
        cue->TextData.SizeScreenX = PageWidthTwips;
        cue->TextData.SizeScreenY = GetOutputPageHeight();
        core.RebuildRows();
        return cue;
    };
    pages(40, 2, "target");
    pages(41, 3, "dragged");
    menuAnswer = kCmdReplaceForeground;
    DragFromHere({41});
    EXPECT_EQ(drops.DropAtPosition(RowOf(40), 0, 0, DropOnRowCue, DropEffectMove), 1);
    EXPECT_EQ(menus, (std::vector<unsigned>{kDropMenuSameType}));
    CMediaItem* now = Media(doc.FindItem(40, true));
    // The texts and the page count come from the dragged cue: 3 pages, where the target had 2.
    // Pages 0 and 1 are then checked for the target's paths, page 2 for the dragged cue's.
    ASSERT_EQ(now->Slides.GetSize(), 3);
    EXPECT_EQ(now->Slides[0].Text, "dragged verse 0");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(now->Slides[i].Background.Path, wxString::Format("/pics/target%d.png", i));
        EXPECT_EQ(now->Slides[i].Soundtrack.Path, wxString::Format("/music/target%d.ogg", i));
    }
    EXPECT_EQ(now->Slides[2].Background.Path, "/pics/dragged2.png") << "a page only the dragged cue has";
    EXPECT_NE(doc.FindItem(41, true), nullptr) << "the dragged cue stays";
}

// The text cue takes over the picture cue's number 22 and its place. The menu's answer decides
// which of the picture cue's two pictures becomes its background.
TEST_F(DropTest, TextOnPictureTakesThePictureCuesPlaceWithTheChosenBackground)
{
    for (int command : {kCmdPictureToBackground, kCmdPictureToText}) {
        SCOPED_TRACE(command);
        // The second round uses the numbers 22 and 20 again and needs an empty script. The undo
        // list goes first, as its commands belong to the old script. After DeleteContents the
        // fixture's section pointer must not be used.
        editing.GetCommandManager().Clear();
        doc.DeleteContents();
        CMainItem* picture = AddMedia(CueTypeImage, 22, "/pics/cross.png");
        // With different pictures in front and behind, the result is clear:
        // kCmdPictureToBackground gives the former foreground cross.png, kCmdPictureToText keeps
        // sky.png.
        Media(picture)->Background.Path = "/pics/sky.png";
        Media(picture)->Background.SourceType = kSourceFile;
        CMainItem* text = AddMedia(CueTypeText, 20);
        menuAnswer = command;
        DragFromOutside({text});
        EXPECT_EQ(drops.DropAtPosition(RowOf(22), 0, 0, DropOnRowCue, DropEffectCopy), 1);
        CMediaItem* now = Media(doc.FindItem(22, true));
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->GetCueType(), CueTypeText);
        EXPECT_EQ(now->Background.Path, command == kCmdPictureToBackground ? "/pics/cross.png" : "/pics/sky.png");
        editing.Undo();
        EXPECT_EQ(doc.FindItem(22, true)->GetCueType(), CueTypeImage);
    }
}

// Changing a lyric cue's background must also report the song for its library record, once per
// drop. The hook's note of the title proves the call.
TEST_F(DropTest, PictureOnALyricCueWritesTheSongBack)
{
    CMainItem* lyric = AddMedia(CueTypeLyric, 30);
    lyric->Title = "Amazing Grace";
    CMainItem* picture = AddMedia(CueTypeImage, 22, "/pics/sky.png");
    menuAnswer = kCmdReplaceBackground;
    DragFromOutside({picture});
    EXPECT_EQ(drops.DropAtPosition(RowOf(30), 0, 0, DropOnRowCue, DropEffectCopy), 1);
    EXPECT_EQ(menus, std::vector<unsigned>{kDropMenuBackground});
    EXPECT_EQ(Media(doc.FindItem(30, true))->Background.Path, "/pics/sky.png");
    EXPECT_EQ(songUpdates, std::vector<wxString>{"Amazing Grace"});
}

} // namespace

// The lyric case on a real song library file: a picture dropped on a lyric cue with
// "Replace Background" writes the song back to its library record.
namespace {

// Runs the drop against an open library. Unlike in DropTest, the updateSongRecord hook is left as
// it comes, so the write goes through to the record. The members are declared in the order in
// which they need each other: document, core, commands, drops.
class DropOnSongTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        OpenNewLibrary();
        core.SetDocument(&doc);
        drops.Hooks().trackMenu = [](unsigned, int, int) { return kCmdReplaceBackground; };
    }
    void TearDown() override
    {
        // The services set by the test hold references to its locals, which are gone by now. They
        // are taken out first, so that nothing done during the teardown can call them.
        SetSongLibraryServices({});
        doc.DeleteContents();
        LibraryTest::TearDown();
    }
    CMainScriptDoc doc;
    CReportViewCore core;
    CEditingCommands editing{core};
    CDropActions drops{core, editing};
};

TEST_F(DropOnSongTest, APictureOnALyricCueUpdatesItsLibraryRecord)
{
    // The document takes the song over with Cues.Add and frees it in TearDown; the pointer stays
    // usable until then.
    auto* song = new CLyricItem;
    song->SongTitle = "Amazing Love";
    song->SetTitle("Amazing Love");
    song->SongID = "U-0001";
    song->UniqueNumber = 1;
    doc.Cues.Add(song);
    doc.RenumberCues();
    // The song must be in the library before the drop, since the test is about updating an
    // existing record. Its index is kept to check that the drop writes to this one.
    ASSERT_TRUE(SaveSongToLibrary(*song, true));
    const int record = FindSongRecordInLibrary("Amazing Love", "U-0001");
    ASSERT_GE(record, 0);
    std::vector<int> changed;
    // Set only after the first save, so that changed holds nothing but the records written by the
    // drop.
    SetSongLibraryServices({[&](int r) { changed.push_back(r); }, {}, {}, {}});
    core.RebuildRows();

    CMediaItem picture(CueTypeImage);
    picture.Foreground.SourceType = kSourceFile;
    picture.Foreground.Path = "/pics/sky.png";
    drops.DraggedCues().Add(CloneItem(picture).release());
    CReportRow* row = core.GetRowAt(core.GetRowIndexOfItem(song));
    ASSERT_EQ(drops.DropAtPosition(row, 0, 0, DropOnRowCue, DropEffectCopy), 1);

    // Exactly one entry with the old index: the song was written once, into its own record and not
    // into a new one.
    EXPECT_EQ(changed, std::vector<int>{record});
    CLyricItem stored;
    // Loaded into a fresh cue from the library, because the song in the script would show the new
    // background even if nothing had been stored.
    ASSERT_TRUE(LoadFromSongLibrary(stored, Lib(), record, false, false));
    EXPECT_EQ(stored.Background.Path, "/pics/sky.png");
}

} // namespace

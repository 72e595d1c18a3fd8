// The script view without its window over small hand-built scripts: numbering and page
// rows, the rebuild (unique numbers, current page, select-after list), the selection-
// state word, the column table, sound-control targets, fire requests of the remote
// control and the scheduled cues.
#include "frame/ReportViewCore.h"

#include "frame/tests/ScriptBuilder.h"

#include "firing/CueFireManager.h"
#include "firing/FiringHost.h"
#include "model/CommentItem.h"
#include "model/KeyItem.h"
#include "model/LoopItem.h"
#include "model/LyricItem.h"
#include "model/PageItem.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"
#include "model/TextItem.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

// One recorded fire. The defaulted comparison lets a test compare whole lists at once. A uid of -1
// stands for a node without a cue, -100 for Play Next and -200 for Play Previous.
struct Fired {
    int32_t uid;
    int32_t page;
    uint32_t flags;
    bool operator==(const Fired&) const = default;
};

// Lets a failed comparison print the fields readably. It has to sit in the same namespace as Fired
// to be found, and it switches the stream back to decimal after the flags.
std::ostream& operator<<(std::ostream& os, const Fired& f)
{
    return os << "{uid " << f.uid << ", page " << f.page << ", flags 0x" << std::hex << f.flags << std::dec << "}";
}

// Records what the view asks the fire manager to fire instead of firing it.
class RecordingFireManager : public CCueFireManager {
public:
    using CCueFireManager::CCueFireManager;
    // Nothing reaches the base class, so the tests see exactly which cue, page and flags were
    // asked for, without output or a change of live cue made by the base.
    void FireCue(Node node, int32_t page, uint32_t flags) override
    {
        CMainItem* item = ItemAt(node);
        fired.push_back({item ? item->UniqueNumber : -1, page, flags});
    }
    // Next and previous are recorded as mere requests; which cue they would lead to is not worked
    // out here.
    void PlayNext() override { fired.push_back({-100, 0, 0}); }
    void PlayPrevious() override { fired.push_back({-200, 0, 0}); }
    std::vector<Fired> fired;
};

// Defaults to an ordinary verse page. A blank type with a nonzero sub gives a hidden page, which
// gets no row.
CVerse Page(uint8_t type = SlideVerse, int32_t sub = 0)
{
    CVerse slide(type);
    slide.Sub = sub;
    return slide;
}


std::vector<CVerse> Pages(int count)
{
    return std::vector<CVerse>(count, Page());
}

class ReportViewCoreTest : public ::testing::Test {
protected:
    // The builder and the manager are given the document, and the core gets both document and
    // manager, so the members are declared in that order: the document is built first and
    // destroyed last. The hooks replace real output with a counter and a list of ids.
    ReportViewCoreTest() : build(doc), manager(&doc)
    {
        core.SetDocument(&doc);
        core.SetFireManager(&manager);
        core.Hooks().stopAndClearOutput = [this] { ++stopAll; };
        core.Hooks().logoBlackBars = [this](int id) { panic.push_back(id); };
    }
    // Runs while all members are still alive, so the cues go before the core, manager and builder
    // that work with the document.
    ~ReportViewCoreTest() override { doc.DeleteContents(); }

    // Number text of every shown row; end rows show their name after "|".
    std::vector<std::string> RowNumbers() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < core.Rows().GetRowCount(); ++i) {
            const CBaseRecord* r = core.Rows().GetRowAt(i)->GetRecord();
            out.push_back(r->GetForm() == RecordForm::End ? "end|" + r->m_strName.ToStdString()
                                                           : r->GetNumberText().ToStdString());
        }
        return out;
    }
    // Replaces the selection rather than adding to it; the rows are selected in the order given,
    // which matters to tests that ask for the last selected cue.
    void SelectRows(std::initializer_list<int> rows)
    {
        core.Rows().ClearSelection();
        for (int r : rows)
            core.Rows().SelectRow(r);
    }

    CMainScriptDoc doc;
    ScriptBuilder build;
    RecordingFireManager manager;
    CReportViewCore core;
    int stopAll = 0;
    std::vector<int> panic;
};

// ---------------------------------------------------------------- numbering

TEST_F(ReportViewCoreTest, SectionWithThreeChildrenThenACueNumbersOneToFiveWithAnEndRow)
{
    CSectionItem* section = build.Section(1);
    section->Expanded = 1;
    section->Title = "Opening";
    for (int i = 0; i < 3; ++i)
        build.Comment(10 + i, section);
    build.Comment(20);
    core.RebuildRows();

    // The section takes 1, its children 2 to 4 and the cue after it 5; the end row takes no
    // number.
    EXPECT_EQ(RowNumbers(), (std::vector<std::string>{"1", "2", "3", "4", "end|End of Section: Opening", "5"}));
    // Collapsed, the section's children and end row are not rows, but keep their numbers.
    section->Expanded = 0;
    core.RebuildRows();
    EXPECT_EQ(RowNumbers(), (std::vector<std::string>{"1", "5"}));
    // The four children are the three comments and the end row, still present though collapsed.
    // Index 2 is the third comment, hence number 4.
    ASSERT_EQ(core.Rows().GetRecord(0)->GetChildCount(), 4);
    EXPECT_EQ(core.Rows().GetRecord(0)->GetChild(2)->GetNumberText(), "4");
}

TEST_F(ReportViewCoreTest, EmptySectionHasOnlyItsEndRowAndTheNextCueTakesTheNextNumber)
{
    CSectionItem* section = build.Section(1);
    section->Expanded = 1;
    build.Comment(2);
    core.RebuildRows();
    // The end row uses up no number even when it is the section's sole child, so the comment gets
    // 2.
    EXPECT_EQ(RowNumbers(), (std::vector<std::string>{"1", "end|End of Section: cue 1", "2"}));
}

TEST_F(ReportViewCoreTest, LyricCueFourWithTwelvePagesTwoHiddenHasTenPageRows)
{
    for (int i = 0; i < 3; ++i)
        build.Comment(i + 1);
    std::vector<CVerse> pages = Pages(12);
    pages[0] = Page(SlideBlank, 1);   // hidden blank sub-pages get no row
    pages[7] = Page(SlideBlank, 1);
    pages[9] = Page(SlideBlank, 0);   // a plain blank page is shown
    CLyricItem* lyric = build.Lyric(4, pages);
    lyric->Expanded = 1;
    core.RebuildRows();

    std::vector<std::string> expected{"1", "2", "3", "4"};
    // Twelve slides less two hidden ones leave ten rows. The number after the dot counts the rows
    // shown, not the slides: slide 1 is 4.1 and slide 8, after the gap at 7, is 4.7.
    for (int i = 1; i <= 10; ++i)
        expected.push_back("4." + std::to_string(i));
    EXPECT_EQ(RowNumbers(), expected);
    // The page rows stand for the shown slides, in order.
    std::vector<int> slides;
    // Rows 0 to 3 are the cues themselves, so the page rows start at 4.
    for (int i = 4; i < core.Rows().GetRowCount(); ++i)
        slides.push_back(core.Rows().GetRowAt(i)->GetRecord()->GetPage());
    EXPECT_EQ(slides, (std::vector<int>{1, 2, 3, 4, 5, 6, 8, 9, 10, 11}));
    EXPECT_EQ(core.Rows().GetRowAt(3)->GetRecord()->GetForm(), RecordForm::PagedCue);
}

TEST_F(ReportViewCoreTest, KeyCueTakesANumberWithoutARow)
{
    CSectionItem* section = build.Section(1);
    section->Expanded = 1;
    build.Comment(2, section);
    build.Add(std::make_unique<CKeyItem>(), 3, section);
    build.Comment(4, section);
    build.Comment(5);
    build.Add(std::make_unique<CKeyItem>(), 6);
    build.Comment(7);
    core.RebuildRows();
    // The key cues use up 3 and 6, inside a section and at the top level alike, so those numbers
    // are missing from the rows while later cues count on past them.
    EXPECT_EQ(RowNumbers(), (std::vector<std::string>{"1", "2", "4", "end|End of Section: cue 1", "5", "7"}));
}

// ---------------------------------------------------------------- rebuild

TEST_F(ReportViewCoreTest, DuplicateUniqueNumbersAreRenumberedAndTheScriptModified)
{
    // The counter lags behind the numbers in use: the new number must still be free.
    build.Comment(0);
    build.Comment(5);
    CCommentItem* twin = build.Comment(5);
    doc.NextUniqueNumber = 0;
    doc.SetModifiedFlag(false);
    core.RebuildRows();

    EXPECT_TRUE(doc.IsModified());
    // The earlier cue keeps 5 and the later twin is the one renumbered. It gets 6, the first
    // number above those in use, although the counter stood at 0.
    EXPECT_EQ(twin->UniqueNumber, 6);
    EXPECT_EQ(static_cast<CMainItem*>(doc.Cues[1])->UniqueNumber, 5);

    // The second rebuild finds no duplicates left, so it must not mark the script as modified
    // again.
    doc.SetModifiedFlag(false);
    core.RebuildRows();
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(ReportViewCoreTest, CurrentPageThreeSurvivesARebuild)
{
    std::vector<CVerse> pages = Pages(5);
    pages[1].Sub = 2;   // page 1 continues page 0: the advance icon looks at it
    CLyricItem* lyric = build.Lyric(1, pages);
    lyric->CurrentPage = 3;
    core.RebuildRows();
    // Making the rows looks at pages other than the current one for the advance icon; the cue's
    // own current page must come out unchanged.
    EXPECT_EQ(lyric->CurrentPage, 3);
}

TEST_F(ReportViewCoreTest, SelectAfterListSelectsExactlyItsCuesAndFocusesTheLast)
{
    for (int uid : {5, 17, 9, 22, 30})
        build.Comment(uid);
    core.RebuildRows();
    core.Rows().SelectRow(0);
    // The list holds unique numbers, not row indexes: 17 is in row 1 and 22 in row 3. Row 0,
    // selected before, must lose its selection, and the list itself stays filled after the
    // rebuild.
    core.SelectAfter() = {17, 22};
    core.RebuildRows();

    EXPECT_EQ(core.Rows().GetSelectedRowIndexes(), (std::vector<int>{1, 3}));
    EXPECT_EQ(core.Rows().GetFocusedRowIndex(), 3);
    EXPECT_EQ(core.SelectAfter(), (std::vector<int32_t>{17, 22}));
}

TEST_F(ReportViewCoreTest, RebuildKeepsTheTopRowAndTheExpansionOfCues)
{
    for (int uid = 1; uid <= 30; ++uid)
        build.Comment(uid);
    CLyricItem* lyric = build.Lyric(40, Pages(3));
    core.RebuildRows();
    core.Rows().SetTopRow(12);
    // The expansion is kept in the cue, not in its row, which is how it outlives rows that are
    // thrown away and made again.
    core.ToggleExpand(lyric);
    EXPECT_EQ(lyric->Expanded, 1);
    core.RebuildRows();
    EXPECT_EQ(core.Rows().GetTopRowIndex(), 12);
    // 30 comments, the lyric cue and its 3 page rows.
    EXPECT_EQ(core.Rows().GetRowCount(), 34);
}

TEST_F(ReportViewCoreTest, ThumbnailsAreAskedWhenARowIsFirstPaintedNotAtTheRebuild)
{
    // Static, so that the source below can count without capturing anything; it is reset by hand
    // because a static keeps its value if the test is repeated in one run.
    static int asked;
    asked = 0;
    // Answering null means there is no picture, yet the row still has to remember that it asked.
    CBaseRecord::SetThumbnailSource([](CMainItem&, int, int, int, bool, wxWindow*) -> const wxBitmap* {
        ++asked;
        return nullptr;
    });
    CLyricItem* lyric = build.Lyric(1, Pages(3));
    lyric->Expanded = 1;
    core.RebuildRows();
    EXPECT_EQ(asked, 0);
    CBaseRecord* page = core.Rows().GetRowAt(2)->GetRecord();
    ASSERT_TRUE(page->HasThumbnailCell());
    EXPECT_FALSE(page->WasThumbnailAsked());
    page->GetThumbnail(nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(page->WasThumbnailAsked());
    // The source is shared by all records, so it is taken out again before another test paints or
    // builds rows.
    CBaseRecord::SetThumbnailSource(nullptr);
}

// ---------------------------------------------------------------- selection word

TEST_F(ReportViewCoreTest, SelectionStateWords)
{
    CLyricItem* lyric = build.Lyric(1, Pages(3));
    lyric->Expanded = 1;   // rows 0 cue, 1-3 pages
    CSectionItem* a = build.Section(2);   // row 4
    a->Expanded = 1;
    build.Comment(3, a);                  // row 5, end row 6
    build.Section(4);                     // row 7
    build.Comment(5);                     // row 8
    core.RebuildRows();
    ASSERT_EQ(core.Rows().GetRowCount(), 9);

    struct Case {
        std::vector<int> rows;
        uint32_t expected;
    };
    // The words are sums of parts: a single row adds 0x1 and several rows 0x2 instead. So a media
    // cue (0x4), a page row (0x10) and a comment (0x2000) selected together give 0x2016.
    const Case cases[] = {
        {{}, 0},
        {{2}, 0x11},         // a page row
        {{4, 7}, 0x22},      // two sections
        {{8}, 0x2001},       // a comment
        {{6}, 0x41},         // an end row
        {{0}, 0x5},          // a media cue
        {{0, 2, 8}, 0x2016},
    };
    for (const Case& c : cases) {
        core.Rows().ClearSelection();
        for (int r : c.rows)
            core.Rows().SelectRow(r);
        EXPECT_EQ(core.GetSelectionState(false), c.expected) << "rows " << c.rows.size();
    }
}

TEST_F(ReportViewCoreTest, SinglePageCueRowsShowThePageNoteExceptInASection)
{
    // Gives the cue and its one page different notes, with NoteType 2 making the page use its own,
    // so that the text in a row tells which of the two it came from.
    const auto noted = [](CLyricItem* cue) {
        cue->NotesLines = {"cue notes"};
        cue->Slides[0].NoteType = 2;
        cue->Slides[0].Note = "page note";
    };
    noted(build.Lyric(1, Pages(1)));
    CSectionItem* section = build.Section(2);
    section->Expanded = 1;
    noted(build.Lyric(3, Pages(1), section));
    core.RebuildRows();   // rows: cue, section, its cue, its end row
    ASSERT_EQ(core.Rows().GetRowCount(), 4);
    EXPECT_EQ(core.Rows().GetRowAt(0)->GetRecord()->GetNote(), "page note");
    // Row 2 is the same kind of cue inside a section, where the row falls back to the cue's notes.
    EXPECT_EQ(core.Rows().GetRowAt(2)->GetRecord()->GetNote(), "cue notes");
    EXPECT_EQ(core.Rows().GetRowAt(2)->GetRecord()->m_strName, "cue 3");
}

// Page rows take their notes when first asked; a rebuild after a page's text changed
// must show the new text, whether or not the old one was ever asked for.
TEST_F(ReportViewCoreTest, PageRowsShowTheirPagesTextsAfterEachRebuild)
{
    CLyricItem* cue = build.Lyric(1, Pages(3));
    cue->Expanded = 1;
    cue->Slides[0].Text = "{\\rtf1 First \\par page}";
    cue->Slides[1].Text = "{\\rtf1 Second}";
    cue->Slides[2].SetNote("own note");
    // Starts at row 1, since row 0 is the cue and not a page.
    const auto notes = [this] {
        std::vector<wxString> texts;
        for (int row = 1; row < core.Rows().GetRowCount(); ++row)
            texts.push_back(core.Rows().GetRowAt(row)->GetRecord()->GetNote());
        return texts;
    };
    // Type 1 makes a row show its page's text. The third page has its own note, type 2, and must
    // keep it.
    for (CVerse& page : cue->Slides)
        if (page.NoteType != 2)
            page.NoteType = 1;
    core.RebuildRows();
    ASSERT_EQ(core.Rows().GetRowCount(), 4);
    // The formatting is stripped from the text and \par becomes a line break; the space in front
    // of it stays.
    EXPECT_EQ(notes(), (std::vector<wxString>{"First \npage", "Second", "own note"}));

    cue->Slides[0].Text = "{\\rtf1 Changed}";
    // The rows this rebuild replaces had their notes read, while the rows it makes are replaced by
    // the next rebuild unread. Both situations must end with the new texts.
    core.RebuildRows();
    cue->Slides[1].Text = "{\\rtf1 Changed too}";
    core.RebuildRows();
    EXPECT_EQ(notes(), (std::vector<wxString>{"Changed", "Changed too", "own note"}));
}

TEST_F(ReportViewCoreTest, ContextMenuOfSectionsOnlyOrNothingElseOfCues)
{
    CLyricItem* lyric = build.Lyric(1, Pages(2));
    lyric->Expanded = 1;                  // rows 0 cue, 1-2 pages
    CSectionItem* a = build.Section(2);   // row 3
    a->Expanded = 1;
    build.Comment(3, a);                  // row 4, end row 5
    build.Section(4);                     // row 6
    core.RebuildRows();
    ASSERT_EQ(core.Rows().GetRowCount(), 7);

    struct Case {
        std::vector<int> rows;
        int menu;
    };
    // A single row that is not a section is enough to change the menu: rows 4 and 6, a comment and
    // a section, give 228 although a section is among them.
    const Case cases[] = {
        {{}, 31837},      {{3}, 31837},    {{3, 6}, 31837},   // only sections, or nothing
        {{3, 0}, 228},    {{1}, 228},      {{5}, 228},        // a cue, a page row, an end row
        {{4, 6}, 228},
    };
    for (const Case& c : cases) {
        core.Rows().ClearSelection();
        for (int r : c.rows)
            core.Rows().SelectRow(r);
        EXPECT_EQ(core.GetContextMenuId(), c.menu) << "rows " << c.rows.size();
    }
}

TEST_F(ReportViewCoreTest, PlaySelectedIsEnabledForOneFireableRowOnly)
{
    CLyricItem* lyric = build.Lyric(1, Pages(3));
    lyric->Expanded = 1;
    CSectionItem* s = build.Section(2);
    s->Expanded = 1;
    build.Comment(3, s);
    core.RebuildRows();   // 0 cue, 1-3 pages, 4 section, 5 comment, 6 end row

    struct Case {
        std::vector<int> rows;
        bool enabled;
    };
    // A comment, an end row and two rows at once are all refused. For the page row the expected
    // value is taken from the cue, as a page can be played just when its cue can fire.
    const Case cases[] = {{{5}, false}, {{6}, false}, {{0, 1}, false}, {{2}, lyric->CanFire()}};
    for (const Case& c : cases) {
        core.Rows().ClearSelection();
        for (int r : c.rows)
            core.Rows().SelectRow(r);
        EXPECT_EQ(core.CanPlaySelected(), c.enabled) << "first row " << c.rows.front();
    }
}

TEST_F(ReportViewCoreTest, SelectCuesOfTypeSelectsTheCuesAndTheirPageRowsOnly)
{
    CLyricItem* lyric = build.Lyric(1, Pages(2));
    lyric->Expanded = 1;     // rows 0-2
    build.Comment(2);        // row 3
    build.Lyric(3, Pages(1));   // row 4, a single page: no page rows
    core.RebuildRows();
    core.Rows().SelectRow(3);

    // A type that no cue has reports false and leaves the old selection alone instead of clearing
    // it.
    EXPECT_FALSE(core.SelectCuesOfType(12345));
    EXPECT_EQ(core.Rows().GetSelectedRowIndexes(), (std::vector<int>{3}));
    EXPECT_TRUE(core.SelectCuesOfType(40160));
    // The comment in row 3 is deselected, and the expanded cue brings its two page rows along.
    EXPECT_EQ(core.Rows().GetSelectedRowIndexes(), (std::vector<int>{0, 1, 2, 4}));
}

TEST_F(ReportViewCoreTest, LastSelectedCueOfAnEndRowIsTheCueBeforeIt)
{
    CSectionItem* section = build.Section(1);
    section->Expanded = 1;
    CCommentItem* child = build.Comment(2, section);
    core.RebuildRows();   // 0 section, 1 child, 2 end row
    SelectRows({0, 2});
    // The two lookups treat the end row differently: as the last selected row it stands for the
    // child just above it, while asked by row index it belongs to its section. An index of -1
    // gives null.
    EXPECT_EQ(core.GetLastSelectedCue(), child);
    EXPECT_EQ(core.GetCueOfRow(2), section);
    EXPECT_EQ(core.GetCueOfRow(-1), nullptr);
}

TEST_F(ReportViewCoreTest, AdvanceIconsOfPagedAndControlRows)
{
    struct Case {
        const char* name;
        int32_t secondPageSub;
        int32_t expectedIcon;
    };
    // Page 0 advances manually and page 1 by time. The cue's row takes page 1's advance if that
    // page has a nonzero Sub and so continues page 0, otherwise page 0's.
    const Case cases[] = {
        {"page 1 continues page 0: its advance", 2, IconTimedAdvance},
        {"page 1 starts a stanza: page 0's advance", 0, IconManualAdvance},
    };
    for (const Case& c : cases) {
        std::vector<CVerse> pages = Pages(3);
        pages[0].Advance = 0;
        pages[1].Advance = 1;
        pages[1].Sub = c.secondPageSub;
        CLyricItem* lyric = build.Lyric(static_cast<int32_t>(100 + c.secondPageSub), pages);
        // The current page is set to something other than the pages looked at, so that a change to
        // it while the icon is worked out would be noticed below.
        lyric->CurrentPage = 2;
        auto record = CreateRecordForCue(1, lyric);
        ASSERT_EQ(record->GetForm(), RecordForm::PagedCue);
        EXPECT_EQ(record->GetRecordItem(RecordItemAdvance).Icon, c.expectedIcon) << c.name;
        EXPECT_EQ(lyric->CurrentPage, 2) << c.name;
        // A page's own row shows that page's advance in both cases, whatever its cue's row shows.
        EXPECT_EQ(record->GetChild(1)->GetRecordItem(RecordItemAdvance).Icon, IconTimedAdvance) << c.name;
    }
    CLoopItem* control = build.SoundControl(200, -1);
    control->Advance = 5;
    EXPECT_EQ(CreateRecordForCue(1, control)->GetRecordItem(RecordItemAdvance).Icon, IconImmediateAdvance);
    const int kinds[] = {0, 1, 2, 3, 4, 5, 6, -1};
    // Matched by position with the kinds above; 6 and -1 have no icon and give -1.
    const int icons[] = {25, 24, 31, 32, 33, 26, -1, -1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(AdvanceKindToIcon(kinds[i]), icons[i]) << kinds[i];
}

// ---------------------------------------------------------------- columns

TEST(ReportColumns, WidthsAtTheScreenDpiInFullAndCompactView)
{
    struct Case {
        int dpi;
        bool full;
        std::vector<int> widths;
        bool thumbnailShown;
    };
    // Compact view hides the thumbnail column but keeps its width, and makes the components column
    // four times as wide: 4 * 22 = 88, or 4 * 30 = 120. From 96 to 144 dpi the widths do not
    // simply grow by half: 20 becomes 28, 120 becomes 162 and 52 stays as it is.
    const Case cases[] = {
        {96, true, {20, 52, 22, 22, 22, 120, 22, 1600}, true},
        {96, false, {20, 52, 22, 22, 22, 120, 88, 1600}, false},
        {144, true, {28, 52, 30, 30, 30, 162, 30, 2400}, true},
        {144, false, {28, 52, 30, 30, 30, 162, 120, 2400}, false},
    };
    for (const Case& c : cases) {
        CReportColumns columns;
        ReportColumnOptions options;
        options.FullViewMode = c.full;
        columns.Setup(ReportMetrics::ForDpi(c.dpi), options);
        std::vector<int> widths;
        for (const CReportColumn& column : columns.GetColumns())
            widths.push_back(column.Width);
        EXPECT_EQ(widths, c.widths) << c.dpi << (c.full ? " full" : " compact");
        EXPECT_EQ(columns.GetColumn(ColumnThumbnail).Visible, c.thumbnailShown);
        // A column's position and the record item it shows are separate numbers, so the mapping is
        // checked on its own.
        EXPECT_EQ(columns.GetColumn(ColumnExpander).ItemIndex, RecordItemExpander);
        EXPECT_EQ(columns.GetColumn(ColumnNumber).ItemIndex, RecordItemNumber);
    }
}

TEST(ReportColumns, OptionsShowThePlayAndComponentColumnsAndTheViewModeSwitchesBack)
{
    CReportColumns columns;
    ReportColumnOptions options;
    // Turning these options off hides the play and components columns but leaves the advance
    // column shown.
    options.EnableCueFire = false;
    options.EnableCueProperties = false;
    columns.Setup(ReportMetrics::ForDpi(96), options);
    EXPECT_FALSE(columns.GetColumn(ColumnPlay).Visible);
    EXPECT_FALSE(columns.GetColumn(ColumnComponents).Visible);
    EXPECT_TRUE(columns.GetColumn(ColumnAdvance).Visible);

    // The switch changes width and row height together, from 22 and 89 to 88 and 22, and back. The
    // components column follows even while the options keep it hidden.
    columns.HideThumbnailColumn();
    EXPECT_EQ(columns.GetColumn(ColumnComponents).Width, 88);
    EXPECT_EQ(columns.GetRowHeight(), 22);
    columns.ShowThumbnailColumn();
    EXPECT_EQ(columns.GetColumn(ColumnComponents).Width, 22);
    EXPECT_EQ(columns.GetRowHeight(), 89);
}

TEST_F(ReportViewCoreTest, CompactViewCommitsAnOpenEditFirst)
{
    std::vector<std::string> calls;
    core.Hooks().commitInPlaceEdit = [&] { calls.push_back("commit"); };
    core.SetupColumns(ReportMetrics::ForDpi(96));
    core.HideThumbnailColumn();
    EXPECT_EQ(calls, (std::vector<std::string>{"commit"}));
    // The mode has to be changed in the options as well as in the columns, so that the two agree.
    EXPECT_FALSE(core.Options().Columns.FullViewMode);
    EXPECT_EQ(core.Columns().GetColumn(ColumnComponents).Width, 88);
}

// ---------------------------------------------------------------- sound-control targets

TEST_F(ReportViewCoreTest, SoundControlTargetsGoneFourthCueAndInsideACollapsedSection)
{
    build.Comment(1);
    build.Comment(2);
    build.Comment(3);
    build.Comment(4);                                        // the fourth cue: index 3
    // No cue has the number 77. The second argument is the target's unique number, with -1 for no
    // target.
    CLoopItem* toGone = build.SoundControl(5, 77);
    CLoopItem* toFourth = build.SoundControl(6, 4);
    CLoopItem* toNone = build.SoundControl(7, -1);
    CSectionItem* section = build.Section(8);
    section->Expanded = 0;
    // Its section is collapsed, so this control has no row; its target must be resolved all the
    // same.
    CLoopItem* hidden = build.SoundControl(9, 4, section);
    core.RebuildRows();
    core.ResolveSoundControlTargets();

    // A missing target becomes -2, which keeps it apart from -1, a control that never had one. A
    // target found becomes its index, so cue 4 gives 3.
    EXPECT_EQ(toGone->SoundOrdinal, -2);
    EXPECT_EQ(toFourth->SoundOrdinal, 3);
    EXPECT_EQ(toNone->SoundOrdinal, -1);
    EXPECT_EQ(hidden->SoundOrdinal, 3);
}

// ---------------------------------------------------------------- remote fire requests

TEST(CueFireRequest, RemoteWordKeepsTheWireFormat)
{
    // The low 16 bits hold the unique number and the bits above them the page: 7 + 3 * 65536 =
    // 196615. Negative words are commands instead, and a word without upper bits means page 0.
    const CueFireRequest cue = CueFireRequest::FromRemoteWord(7 | (3 << 16));
    EXPECT_EQ(cue.command, CueFireRequest::ByCue);
    EXPECT_EQ(cue.uniqueNumber, 7);
    EXPECT_EQ(cue.page, 3);
    EXPECT_EQ(CueFireRequest::FromRemoteWord(-6).command, CueFireRequest::StopAll);
    EXPECT_EQ(CueFireRequest::FromRemoteWord(-1).command, CueFireRequest::PlayNext);
    EXPECT_EQ(CueFireRequest::FromRemoteWord(7).page, 0);
}

TEST_F(ReportViewCoreTest, RemoteFireRequests)
{
    std::vector<CVerse> pages = Pages(6);
    pages[0] = Page(SlideBlank, 1);   // hidden: the start page is 1, page rows are slides 1-5
    CLyricItem* seven = build.Lyric(7, pages);
    seven->Expanded = 0;
    build.Lyric(4464, Pages(2));      // 70000 in 16 bits
    // 70000 - 65536 = 4464, so a unique number cut to 16 bits would fire the cue above instead of
    // this one.
    build.Lyric(70000, Pages(2));
    CSectionItem* section = build.Section(8);
    section->Expanded = 0;
    build.Lyric(9, Pages(3), section);
    build.Comment(10);
    core.RebuildRows();
    ASSERT_TRUE(seven->CanFire());

    struct Case {
        const char* name;
        CueFireRequest request;
        std::vector<Fired> fired;
    };
    // A nonzero page is a zero-based index into the shown page rows. Cue 7 shows slides 1 to 5, so
    // page 3 is slide 4, and page 5 lies past the last index, 4. Page 0 instead fires the cue from
    // its start page, slide 1, with the new-cue flag.
    const Case cases[] = {
        {"cue 7 page 3 fires its page row 3", CueFireRequest::ForCue(7, 3), {{7, 4, kFireFlagPageRow}}},
        {"cue 7 page 0 fires its start page", CueFireRequest::ForCue(7, 0), {{7, 1, kFireFlagNewCue}}},
        {"a page past the shown pages fires nothing", CueFireRequest::ForCue(7, 5), {}},
        {"cue 70000 is reached", CueFireRequest::ForCue(70000, 0), {{70000, 0, kFireFlagNewCue}}},
        {"a page of a cue in a collapsed section", CueFireRequest::ForCue(9, 2), {{9, 2, kFireFlagPageRow}}},
        {"a comment cannot fire", CueFireRequest::ForCue(10, 0), {}},
        {"an unknown cue", CueFireRequest::ForCue(12345, 0), {}},
        {"next", CueFireRequest::ForCommand(-1), {{-100, 0, 0}}},
        {"previous", CueFireRequest::ForCommand(-2), {{-200, 0, 0}}},
    };
    for (const Case& c : cases) {
        manager.fired.clear();
        // The message counts as handled even when nothing could be fired.
        EXPECT_TRUE(core.OnFireCueMessage(c.request));
        EXPECT_EQ(manager.fired, c.fired) << c.name;
    }
    // Both were collapsed before; firing a page opens the cue, and the section around it, so that
    // the page has a row.
    EXPECT_EQ(seven->Expanded, 1);
    EXPECT_EQ(section->Expanded, 1);

    manager.fired.clear();
    core.OnFireCueMessage(CueFireRequest::ForCommand(-6));
    core.OnFireCueMessage(CueFireRequest::ForCommand(-3));
    core.OnFireCueMessage(CueFireRequest::ForCommand(-4));
    core.OnFireCueMessage(CueFireRequest::ForCommand(-5));
    EXPECT_EQ(stopAll, 1);
    // Commands -3, -4 and -5 reach the panic hook as 226, 225 and 224 in that order, and -6 the
    // stop hook. None of them goes to the fire manager.
    EXPECT_EQ(panic, (std::vector<int>{226, 225, 224}));
    EXPECT_TRUE(manager.fired.empty());
}

TEST_F(ReportViewCoreTest, FiringRowsSectionsAndPages)
{
    CSectionItem* section = build.Section(1);
    section->Expanded = 1;
    build.Lyric(2, Pages(3), section);
    core.RebuildRows();   // 0 section, 1 lyric, 2 end row

    manager.fired.clear();
    core.FireItem(section, true);
    core.FireItem(core.Rows().GetRowAt(2)->GetItem(), true);   // an end row cannot fire
    // One entry from two calls: firing the section fires its first cue, and the end row adds
    // nothing.
    EXPECT_EQ(manager.fired, (std::vector<Fired>{{2, 0, kFireFlagNewCue}}));

    // The argument is the cue's unique number, not a row. Opened, the cue in row 1 has its pages
    // in rows 2 to 4, so row 3 is slide 1.
    core.SetCueRowExpanded(2, true);
    manager.fired.clear();
    core.FireItem(core.Rows().GetRowAt(3)->GetItem(), true);   // page row of slide 1
    EXPECT_EQ(manager.fired, (std::vector<Fired>{{2, 1, kFireFlagPageRow}}));

    EXPECT_EQ(core.GetDoubleClickEntry(0, ColumnName), nullptr);   // a section
    // The play and expander columns give no entry to a double click, so it does not fire the cue
    // there; the number and name columns do.
    EXPECT_EQ(core.GetDoubleClickEntry(1, ColumnPlay), nullptr);
    EXPECT_EQ(core.GetDoubleClickEntry(1, ColumnExpander), nullptr);
    EXPECT_NE(core.GetDoubleClickEntry(1, ColumnNumber), nullptr);
    EXPECT_NE(core.GetDoubleClickEntry(1, ColumnName), nullptr);
    // With the mouse acting as a remote in this playback mode, a double click on a name that gave
    // an entry before must give none.
    core.Options().UseMouseAsRemote = true;
    core.Options().PlaybackMode = 5;
    EXPECT_EQ(core.GetDoubleClickEntry(1, ColumnName), nullptr);
}

TEST_F(ReportViewCoreTest, PreviewShowsTheSelectedRowOrWithNoneWhatComesNext)
{
    build.Comment(1);
    CLyricItem* lyric = build.Lyric(2, Pages(3));
    lyric->Expanded = 1;
    core.RebuildRows();   // 0 comment, 1 lyric, 2-4 its pages
    ASSERT_EQ(core.Rows().GetRowCount(), 5);
    struct Case {
        const char* name;
        int selected;   // -1 none
        int playbackMode;
        int32_t uid;    // -1 nothing
        int page;
    };
    // With nothing selected the comment in row 0 is passed over, since it cannot fire, and the
    // lyric cue is shown. Selected by hand, the comment is shown. Row 3 is the lyric's second
    // page, hence page 1.
    const Case cases[] = {
        {"nothing selected: what Play Next fires", -1, 0, 2, 0},
        {"a page row: its cue at that page", 3, 0, 2, 1},
        {"the cue's row: its first page", 1, 0, 2, 0},
        {"a comment", 0, 0, 1, 0},
        {"nothing selected in shuffle: nothing comes surely next", -1, 4, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core.Rows().ClearSelection();
        if (c.selected >= 0)
            core.Rows().SelectRow(c.selected);
        core.Options().PlaybackMode = c.playbackMode;
        // Starts at a value that is no page, so that a call which finds a cue but leaves the page
        // unset would fail.
        int page = -5;
        const CMainItem* item = core.GetCurrentItem(&page);
        EXPECT_EQ(item ? item->UniqueNumber : -1, c.uid);
        if (item) {
            EXPECT_EQ(page, c.page);
        }
    }
}

// ---------------------------------------------------------------- scheduled cues

std::chrono::system_clock::time_point LocalToday(int hour, int minute, int second, int ms = 0)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // -1 lets mktime work out whether daylight saving time applies at the new hour, rather than
    // carrying over the state of the current one.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(ms);
}

TEST_F(ReportViewCoreTest, CueScheduledAtTenFiresOnceInTheNextSixSecondsNotAgainThatDay)
{
    CLyricItem* scheduled = build.Lyric(1, Pages(3));
    scheduled->LoopCommand.ControlType = ControlScript;
    scheduled->LoopCommand.StartActionAt = 1;
    // Milliseconds since midnight: 10 * 3600 * 1000.
    scheduled->LoopCommand.StartThrough = 36000000;   // 10:00:00
    scheduled->CurrentPage = 2;
    CLyricItem* otherKind = build.Lyric(2, Pages(3));
    // Same time, but a sound control and not a script control, so it must not fire with the first
    // cue.
    otherKind->LoopCommand.ControlType = ControlSound;
    otherKind->LoopCommand.StartActionAt = 1;
    otherKind->LoopCommand.StartThrough = 36000000;
    CSectionItem* section = build.Section(3);
    // Here the control is a cue of its own inside a section, while the first one is a command
    // attached to a lyric cue. Both have to be found.
    CLoopItem* control = build.Add(std::make_unique<CLoopItem>(ControlScript), 4, section);
    control->StartActionAt = 1;
    control->StartThrough = 36002000;                  // 10:00:02
    core.RebuildRows();

    std::vector<CueFireRequest> posted;
    core.Hooks().postFireRequest = [&](const CueFireRequest& r) { posted.push_back(r); };
    std::chrono::system_clock::time_point now;
    // Reads the local variable by reference, so each tick sets the time merely by assigning to it.
    core.SetClock([&] { return now; });

    struct Tick {
        std::chrono::system_clock::time_point at;
        std::vector<CItem*> fired;
    };
    // The first cue fires at the first check after its time, not at the one 200 ms later although
    // that is still close to ten. The control follows at its own two seconds past, and the
    // remaining checks, up to the afternoon, find nothing new.
    const Tick ticks[] = {
        {LocalToday(9, 59, 59, 800), {}},
        {LocalToday(10, 0, 0, 100), {scheduled}},
        {LocalToday(10, 0, 0, 300), {}},
        {LocalToday(10, 0, 2, 0), {control}},
        {LocalToday(10, 0, 5, 900), {}},
        {LocalToday(10, 0, 6, 100), {}},
        {LocalToday(10, 0, 9, 0), {}},
        {LocalToday(15, 0, 0, 0), {}},
    };
    for (const Tick& t : ticks) {
        now = t.at;
        posted.clear();
        core.CheckScheduledCues();
        std::vector<CItem*> fired;
        for (const CueFireRequest& r : posted) {
            EXPECT_EQ(r.origin, CueFireRequest::Scheduled);
            fired.push_back(r.entry);
        }
        EXPECT_EQ(fired, t.fired) << std::chrono::system_clock::to_time_t(t.at);
    }
    // The page was 2 before. Posting the request resets it, so the cue starts from its first page
    // rather than going on where it stood.
    EXPECT_EQ(scheduled->CurrentPage, -1);

    // The posted request fires the cue from its start page.
    manager.fired.clear();
    core.OnFireCueMessage(CueFireRequest::ForEntry(scheduled));
    EXPECT_EQ(manager.fired, (std::vector<Fired>{{1, 0, kFireFlagNewCue}}));
}

// ---------------------------------------------------------------- live cue

TEST_F(ReportViewCoreTest, LiveCueExpandsItsSectionCollapsesThePreviousAndScrollsAThirdDown)
{
    CSectionItem* first = build.Section(1);
    build.Comment(2, first);
    for (int uid = 10; uid < 40; ++uid)
        build.Comment(uid);
    CSectionItem* second = build.Section(3);
    CLyricItem* lyric = build.Lyric(4, Pages(2), second);
    // Both sections open when a cue in them goes live and close when the live cue moves elsewhere.
    first->AutoExpand = first->AutoCollapse = 1;
    second->AutoExpand = second->AutoCollapse = 1;
    first->Expanded = 1;
    core.Options().EnableAutoScroll = true;
    core.Options().ScrollFired = 2;
    core.SetupColumns(ReportMetrics::ForDpi(96));
    core.Rows().SetVisibleRowCount(9);
    // Nine rows of 89 pixels, the row height of the full view at 96 dpi, to agree with the nine
    // visible rows set above.
    core.Hooks().clientHeight = [] { return 89 * 9; };
    core.RebuildRows();

    // Makes the first section the one holding the live cue, so that the next fire has a previous
    // section to collapse.
    core.OnCueFired(static_cast<CMainItem*>(first->Children[0]), 0);
    EXPECT_EQ(core.GetLiveUid(), 2);
    core.OnCueFired(lyric, 1);
    EXPECT_EQ(second->Expanded, 1);
    EXPECT_EQ(first->Expanded, 0);
    EXPECT_EQ(lyric->Expanded, 1);
    // Rows: the collapsed first section, 30 comments, the second section, the lyric cue
    // and its page rows: page 1 is row 34, put a third of nine rows down.
    ASSERT_EQ(core.FindRowOfCuePage(lyric, 1), core.Rows().GetRowAt(34));
    // A third of nine rows is 3, so row 34 is shown with row 34 - 3 = 31 at the top.
    EXPECT_EQ(core.Rows().GetTopRowIndex(), 31);
}

} // namespace

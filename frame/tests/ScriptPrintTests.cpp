// Printing of the script without a printer: margins, the "Thumbnails only" page count
// (an exact multiple gives no page holding only the heading), the entries that layout
// prints, the heading, the name cell's span and the page starts of the report.
#include "frame/ReportViewCore.h"
#include "frame/ScriptPrint.h"
#include "frame/tests/ScriptBuilder.h"

#include "model/CommentItem.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ScriptPrint, MarginsBecomeHundredthsOfAMillimetreAndDeviceUnits)
{
    struct Case {
        int thousandths, hundredthsMm, at600;
    };
    for (const Case& c : {Case{1000, 2540, 600}, Case{500, 1270, 300}, Case{0, 0, 0}, Case{1234, 3134, 740}}) {
        EXPECT_EQ(MarginToHundredthsMm(c.thousandths), c.hundredthsMm) << c.thousandths;
        EXPECT_EQ(HundredthsMmToUnits(MarginToHundredthsMm(c.thousandths), 600), c.at600) << c.thousandths;
    }
    // The paper reaches past the printable area; the margins are measured from the paper.
    const PrintRect paper{-50, -60, 1100, 1400};
    const PrintRect printable{0, 0, 1000, 1300};
    EXPECT_EQ(GetMarginRect(paper, printable, 100, 100, {1000, 1000, 1000, 1000}), (PrintRect{50, 40, 900, 1200}));
    EXPECT_EQ(GetMarginRect(paper, printable, 100, 100, {0, 0, 0, 0}), printable);
    // Margins wider than the paper leave nothing, not a negative size.
    EXPECT_EQ(GetMarginRect(paper, printable, 100, 100, {9000, 0, 9000, 0}).width, 0);
}

TEST(ScriptPrint, ThumbnailsOnlyPageCounts)
{
    struct Case {
        int entries, perPage, pages;
    };
    for (const Case& c : {Case{10, 5, 2}, Case{11, 5, 3}, Case{0, 5, 1}, Case{4, 5, 1}, Case{5, 5, 1}, Case{3, 0, 3}})
        EXPECT_EQ(ThumbnailPageCount(c.entries, c.perPage), c.pages) << c.entries << " at " << c.perPage;
    // Rows of 220 screen pixels; a page lower than one row still takes one.
    EXPECT_EQ(ThumbnailEntriesPerPage(1100), 5);
    EXPECT_EQ(ThumbnailEntriesPerPage(1099), 4);
    EXPECT_EQ(ThumbnailEntriesPerPage(100), 1);
    EXPECT_EQ(ThumbnailNoteLineOffsets(), (std::vector<int>{18, 54, 90, 126, 162}));
}

TEST(ScriptPrint, HeadingWithPathOrTitleShortenedInTheMiddle)
{
    EXPECT_EQ(ScriptPrintHeading("/home/a/Easter.cvk", 2, 3), "Cantivo: /home/a/Easter.cvk, page 2 of 3");
    EXPECT_EQ(ScriptPrintHeading("Untitled", 1, 1), "Cantivo: Untitled, page 1 of 1");
    const wxString path = "/home/worship/scripts/2026/easter/sunday-morning.cvk";
    const wxString fitted =
        FitScriptPrintHeading(path, 2, 3, [](const wxString& line) { return line.length() <= 40; });
    EXPECT_LE(fitted.length(), 40u);
    EXPECT_TRUE(fitted.StartsWith("Cantivo: /home")) << fitted;
    EXPECT_TRUE(fitted.EndsWith(".cvk, page 2 of 3")) << fitted;
    EXPECT_NE(fitted.Find("..."), wxNOT_FOUND);
}

TEST(ScriptPrint, ReportPageStarts)
{
    const std::vector<int> twenty(20, 10);
    // Header 20 and rows 10 in a body of 100: eight rows a page.
    EXPECT_EQ(PaginateReportRows(twenty, {}, 100, 20), (std::vector<int>{0, 8, 16}));
    // Only the selected (even) rows: eight of them on the first page.
    std::vector<bool> even(20);
    for (size_t i = 0; i < even.size(); i += 2)
        even[i] = true;
    EXPECT_EQ(PaginateReportRows(twenty, even, 100, 20), (std::vector<int>{0, 16}));
    // An empty report prints one page; a row taller than the page gets a page of its own.
    EXPECT_EQ(PaginateReportRows({}, {}, 100, 20), (std::vector<int>{0}));
    EXPECT_EQ(PaginateReportRows({10, 500, 10}, {}, 100, 20), (std::vector<int>{0, 1, 2}));
    // Cancelled while the second page is found: nothing.
    EXPECT_TRUE(PaginateReportRows(twenty, {}, 100, 20, [](int pages) { return pages < 2; }).empty());
    const std::vector<int> starts{0, 8, 16};
    EXPECT_EQ(PageRowRange(starts, 1, 20), (std::pair<int, int>{8, 16}));
    EXPECT_EQ(PageRowRange(starts, 2, 20), (std::pair<int, int>{16, 20}));
}

CVerse Page(uint8_t type = SlideVerse, int32_t sub = 0)
{
    CVerse slide(type);
    slide.Sub = sub;
    return slide;
}

class ScriptPrintRowsTest : public ::testing::Test {
protected:
    ScriptPrintRowsTest() { core.SetDocument(&doc); }
    ~ScriptPrintRowsTest() override { doc.DeleteContents(); }

    template <class T>
    T* Add(std::unique_ptr<T> cue, int32_t uid, CSectionItem* section = nullptr)
    {
        return ScriptBuilder(doc).Add(std::move(cue), uid, section);
    }
    CMainItem* Typed(int cueType, int32_t uid, CSectionItem* section = nullptr)
    {
        return Add(CreateItemByCueType(cueType, false), uid, section);
    }
    CLyricItem* Lyric(int32_t uid, const std::vector<CVerse>& pages)
    {
        auto cue = std::make_unique<CLyricItem>();
        cue->Slides.RemoveAll();
        for (const CVerse& p : pages)
            cue->Slides.Add(p);
        return Add(std::move(cue), uid);
    }
    std::vector<std::pair<int32_t, int>> Entries() const
    {
        std::vector<std::pair<int32_t, int>> out;
        for (const ThumbnailEntry& e : CollectThumbnailEntries(core.Rows()))
            out.emplace_back(e.cue->UniqueNumber, e.page);
        return out;
    }

    CMainScriptDoc doc;
    CReportViewCore core;
};

TEST_F(ScriptPrintRowsTest, ThumbnailEntriesAreMediaCuesOncePerShownPage)
{
    Lyric(1, {Page(), Page(), Page(), Page()});
    Add(std::make_unique<CCommentItem>(), 2);
    CSectionItem* section = Add(std::make_unique<CSectionItem>(), 3);
    section->Expanded = 1;
    Typed(CueTypeImage, 4, section);
    Typed(CueTypeScriptControl, 5);
    Typed(CueTypeImage, 6);
    for (int expanded : {0, 1}) {
        static_cast<CMainItem*>(doc.Cues[0])->Expanded = expanded;
        core.RebuildRows();
        // Four rows under the same cue, nothing for the comment, section or control cue.
        EXPECT_EQ(Entries(), (std::vector<std::pair<int32_t, int>>{{1, 0}, {1, 1}, {1, 2}, {1, 3}, {4, 0}, {6, 0}}))
            << "expanded " << expanded;
        EXPECT_EQ(CountThumbnailEntries(core.Rows()), 6);
    }
    // Ten media cues at five a page make two pages.
    EXPECT_EQ(ThumbnailPageCount(10, 5), 2);
}

TEST_F(ScriptPrintRowsTest, HiddenBlankSubPagesPrintNoThumbnail)
{
    Lyric(1, {Page(), Page(SlideBlank, 1), Page(), Page(SlideBlank, 0)});
    core.RebuildRows();
    EXPECT_EQ(Entries(), (std::vector<std::pair<int32_t, int>>{{1, 0}, {1, 2}, {1, 3}}));
    EXPECT_EQ(CountThumbnailEntries(core.Rows()), 3);
}

TEST_F(ScriptPrintRowsTest, NameCellSpansOverTheColumnsOfItsRowKind)
{
    CSectionItem* section = Add(std::make_unique<CSectionItem>(), 1);
    section->Expanded = 1;
    Add(std::make_unique<CCommentItem>(), 2, section);
    Typed(CueTypeSound, 3);
    Typed(CueTypeImage, 4);
    Lyric(5, {Page(), Page()});
    core.RebuildRows();
    // section, comment, end row, sound, image, paged lyric
    std::vector<int> spans;
    for (int r = 0; r < core.Rows().GetRowCount(); ++r)
        spans.push_back(PrintNameSpanStart(*core.Rows().GetRowAt(r)));
    EXPECT_EQ(spans, (std::vector<int>{ColumnType, ColumnType, ColumnPlay, ColumnType, -1, ColumnType}));

    CReportColumns columns;
    columns.Setup(ReportMetrics{}, ReportColumnOptions{});
    const std::vector<PrintCell> layout = LayoutPrintColumns(columns, 100, 2000);
    ASSERT_EQ(layout.back().position, ColumnName);
    EXPECT_EQ(layout.back().left + layout.back().width, 2100);   // the name takes the rest
    const std::vector<PrintCell> cells = RowPrintCells(layout, ColumnType);
    ASSERT_EQ(cells.back().position, ColumnName);
    const PrintCell& type = *std::find_if(layout.begin(), layout.end(), [](const PrintCell& c) { return c.position == ColumnType; });
    EXPECT_EQ(cells.back().left, type.left + type.width);
    EXPECT_EQ(cells.back().left + cells.back().width, 2100);
    for (const PrintCell& cell : cells)
        EXPECT_TRUE(cell.position <= ColumnType || cell.position == ColumnName) << cell.position;
    EXPECT_EQ(RowPrintCells(layout, -1), layout);
}

} // namespace

// What the font, paragraph and table dialogs take and give: typed sizes in half points,
// lengths and line spacings, style and underline lists, and the control's side of their
// results (only what the dialog set changes; column widths of a whole table).
#include "editor/FormatUnits.h"
#include "editor/Rtf.h"
#include "editor/TextControl.h"
#include "editor/TextDocument.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// Checks the rules behind the format dialogs without opening any dialog. The first three tests
// feed the parsing, formatting and record functions with tables of cases, where an empty optional
// means the input must be refused. The fixture tests further down hand a control the records and
// widths a dialog would produce, then read its document. Two conventions run through all of it:
// lengths are kept in twips, 20 to a point, and a bit missing from a record's mask means "mixed"
// when read and "leave alone" when merged.
TEST(FontDialogRules, TypedSizesRoundToHalfPointsWithinRange)
{
    // Rounding goes to the nearest half point, which is 10 twips: 10.3 is 20.6 half points, rounds
    // to 21 and gives 210, while 10.8 rounds to 22 and gives 220. By the same rule 0.2 would round
    // to nothing, and it is refused. At the upper end 1638 * 20 = 32760 is still taken and 1639 is
    // not.
    const struct {
        const char* text;
        std::optional<int> twips;
    } cases[] = {
        {"10.5", 210}, {"10.3", 210}, {"10.8", 220}, {" 12 ", 240}, {"1", 20}, {"1638", 32760},
        {"0.2", std::nullopt}, {"1639", std::nullopt}, {"-4", std::nullopt}, {"abc", std::nullopt},
        {"", std::nullopt}, {"nan", std::nullopt}, {"1e30", std::nullopt},
    };
    for (const auto& c : cases) {
        int twips = -1;
        EXPECT_EQ(ParseFontDialogSize(c.text, twips), c.twips.has_value()) << c.text;
        // The value is compared only for accepted text; for refused text the result alone counts.
        if (c.twips) {
            EXPECT_EQ(twips, *c.twips) << c.text;
        }
    }
    // The list puts an odd current size in its place.
    const SizeList list = BuildSizeList(FontDialogSizeTable(), 230);
    // 230 twips is 11.5 points, which must appear between 11 and 12. The assertion also keeps the
    // index selected - 1 below from going under zero.
    ASSERT_GE(list.selected, 1);
    EXPECT_EQ(list.items[size_t(list.selected)].text, "11.5");
    EXPECT_EQ(list.items[size_t(list.selected) - 1].text, "11");
    EXPECT_EQ(list.items[size_t(list.selected) + 1].text, "12");
}

TEST(FontDialogRules, StyleAndUnderlineListsFollowTheRecord)
{
    CHARFORMAT2W cf;
    InitDefaultCharFormat(cf);
    for (int style = 0; style < 4; ++style) {
        SetFontStyleIndex(cf, style);
        EXPECT_EQ(FontStyleIndex(cf), style);
    }
    // Clearing the mask bit says that italic is not the same throughout the selection. The index
    // is then -1, which selects nothing in a list.
    cf.dwMask &= ~CFM_ITALIC;
    EXPECT_EQ(FontStyleIndex(cf), -1) << "mixed italic shows no style";

    for (int kind = 0; kind < 4; ++kind) {
        SetUnderlineIndex(cf, kind);
        EXPECT_EQ(UnderlineIndex(cf), kind);
        // The record means the same underline to the text model.
        const uint8_t expected[] = {CFU_UNDERLINENONE, CFU_UNDERLINE, CFU_UNDERLINEWORD, CFU_UNDERLINEDOUBLE};
        EXPECT_EQ(RunFormatFromCharFormat(cf).underline, expected[kind]) << kind;
        // Goes from the record to the run format and back, so an underline shown in the dialog
        // again after being applied has the same index.
        EXPECT_EQ(UnderlineIndex(CharFormatFromRunFormat(RunFormatFromCharFormat(cf))), kind) << kind;
    }
    // The underline is described by two mask bits, and here both are cleared to make it mixed.
    cf.dwMask &= ~(CFM_UNDERLINE | CFM_UNDERLINETYPE);
    EXPECT_EQ(UnderlineIndex(cf), -1);
}

TEST(ParagraphDialogRules, LengthsIndentsAndLineSpacing)
{
    // -70 / 20 = -3.5; whole points such as 720 / 20 = 36 are written without a decimal part.
    EXPECT_EQ(FormatTwipsAsLength(-70), "-3.5");
    EXPECT_EQ(FormatTwipsAsLength(0), "0");
    EXPECT_EQ(FormatTwipsAsLength(720), "36");
    int32_t twips = 0;
    EXPECT_TRUE(ParseLength("-3.5", twips));
    EXPECT_EQ(twips, -70);
    // A number that is too large is accepted and cut to the limit, whereas text that is no number
    // is refused.
    EXPECT_TRUE(ParseLength("99999999", twips));
    EXPECT_EQ(twips, kMaxLayoutTwips) << "lengths stay within the layout's range";
    EXPECT_FALSE(ParseLength("left", twips));

    // Left 36 points with a first line hanging 18 points: the later lines at 36, the
    // first at 18, as the written RTF says it.
    ParaFormatRecord pf;
    InitParaFormat(pf);
    // The arguments are the dialog's view: where later lines start, and the first line relative to
    // them. The getters must give the same pair back.
    SetParagraphIndents(pf, 720, -360);
    EXPECT_EQ(ParagraphLeftIndent(pf), 720);
    EXPECT_EQ(ParagraphFirstLineIndent(pf), -360);
    CTextDocument doc;
    doc.Insert(0, U"x", doc.InternRun(RunFormat{}));
    doc.SetParaIndexOfParagraph(0, doc.InternPara(ParaStyleFromRecord(pf)));
    const wxString rtf = WriteRtf(doc);
    // In RTF \li is the left indent and \fi the first line relative to it, so the same 720 and
    // -360 must appear in the output.
    EXPECT_TRUE(rtf.Contains("\\li720")) << rtf;
    EXPECT_TRUE(rtf.Contains("\\fi-360")) << rtf;

    // The rule decides the unit. Multiples count in twentieths of a line, so 1.15 * 20 = 23; exact
    // heights are in points, so 12 * 20 = 240. Zero is refused for "at least", and single spacing
    // takes no value, not even a valid number.
    const struct {
        uint8_t rule;
        const char* text;
        std::optional<int32_t> value;
    } spacing[] = {
        {LineSpacingTwentieths, "1.2", 24}, {LineSpacingTwentieths, "1.15", 23}, {LineSpacingExactly, "12", 240},
        {LineSpacingAtLeast, "0", std::nullopt}, {LineSpacingSingle, "2", std::nullopt},
        {LineSpacingExactly, "x", std::nullopt},
    };
    for (const auto& c : spacing) {
        int32_t value = -1;
        EXPECT_EQ(ParseLineSpacingValue(c.rule, c.text, value), c.value.has_value()) << c.text;
        if (c.value) {
            EXPECT_EQ(value, *c.value) << c.text;
        }
    }
    // The reverse of the parsing: 24 / 20 = 1.2 and 250 / 20 = 12.5. A rule without a value, such
    // as double, gives empty text.
    EXPECT_EQ(FormatLineSpacingValue(LineSpacingTwentieths, 24), "1.2");
    EXPECT_EQ(FormatLineSpacingValue(LineSpacingTwentieths, 25), "1.25");
    EXPECT_EQ(FormatLineSpacingValue(LineSpacingExactly, 250), "12.5");
    EXPECT_EQ(FormatLineSpacingValue(LineSpacingDouble, 0), "");
}

namespace {
// Holds a control set to interactive use, on which the tests call the same functions a dialog's
// result goes through.
class FormatDialogControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CTextControl::SetMainOutputSizeProvider([] { return std::pair<int, int>(1920, 1080); });
        tc.Create(false, true);
        tc.SetPageToScreenAspect(PageMargins{});
        tc.SetInteractive(true);
    }
    CTextControl tc;
};
} // namespace

TEST_F(FormatDialogControlTest, MergeChangesOnlyWhatTheMaskNames)
{
    tc.ReplaceSel("Hello world");
    tc.SetSel(0, 5);
    tc.ChangeCharAttribute(0x8004);   // bold "Hello"
    tc.SetSel(6, 11);
    CHARFORMAT2W offset{};
    // Only the offset is named in the mask, so the zeros in the record's other fields must not
    // reach the text.
    offset.dwMask = CFM_OFFSET;
    offset.yOffset = 100;
    tc.MergeCharFormat(offset);       // "world" raised

    // The whole text: bold and offset are mixed; the dialog sets size and double underline.
    tc.SetSel(0, -1);
    CHARFORMAT2W shown;
    tc.GetCharFormat(shown);
    EXPECT_EQ(FontStyleIndex(shown), -1);
    // The selection holds offsets 0 and 100, so the bit has to be missing from what the control
    // reports.
    EXPECT_FALSE(shown.dwMask & CFM_OFFSET);
    // Starts from the shown record, as a dialog does. Bold and offset stay out of the mask because
    // they were mixed, and that is what protects them in the merge.
    CHARFORMAT2W set = shown;
    set.yHeight = 210;
    set.dwMask |= CFM_SIZE;
    SetUnderlineIndex(set, 3);
    tc.MergeCharFormat(set);

    const CTextDocument& d = tc.Document();
    const RunFormat& first = d.Run(d.RunIndexAt(0));
    const RunFormat& last = d.Run(d.RunIndexAt(10));
    EXPECT_TRUE(first.bold);
    EXPECT_FALSE(last.bold) << "mixed bold stays as each character had it";
    EXPECT_EQ(first.offset, 0);
    EXPECT_EQ(last.offset, 100) << "mixed offset stays";
    EXPECT_EQ(first.height, 210);
    EXPECT_EQ(last.height, 210);
    EXPECT_EQ(first.underline, CFU_UNDERLINEDOUBLE);
    EXPECT_EQ(last.underline, CFU_UNDERLINEDOUBLE);

    // Automatic colour keeps the colour each character had underneath.
    CHARFORMAT2W automatic{};
    automatic.dwMask = CFM_COLOR;
    automatic.dwEffects = CFE_AUTOCOLOR;
    // With the automatic flag set this value is not taken over; each run keeps the colour it
    // already had.
    automatic.crTextColor = 0x123456;
    tc.MergeCharFormat(automatic);
    EXPECT_TRUE(d.Run(d.RunIndexAt(0)).autoColor);
    EXPECT_EQ(d.Run(d.RunIndexAt(0)).color, first.color);
}

TEST_F(FormatDialogControlTest, ColumnWidthsOfTheWholeTableAsOneEdit)
{
    tc.ReplaceSel("x");
    ASSERT_TRUE(tc.InsertTable(3, 2));
    std::vector<int32_t> widths;
    ASSERT_TRUE(tc.GetTableColumnWidths(widths));
    EXPECT_EQ(widths, (std::vector<int32_t>{6000, 6000}));

    // One width for a table of two columns is refused.
    EXPECT_FALSE(tc.SetTableColumnWidths({2000})) << "the count must match the row";
    // A zero width is raised to 1 twip, so the right edges still increase: 2000, then 2001.
    ASSERT_TRUE(tc.SetTableColumnWidths({2000, 0}));
    const CTextDocument& d = tc.Document();
    // The first row starts at 2, after "x\n". Each row is two cell marks and a line end, so the
    // loop visits 2, 5 and 8 and stops at the length, 11.
    for (long row = 2; row < d.Length(); row = d.ParagraphEnd(row) + 1)
        EXPECT_EQ(d.Para(d.ParaIndexAt(row)).cellRights, (std::vector<int32_t>{2000, 2001})) << row;
    ASSERT_TRUE(tc.Undo());
    // cellRights holds right edges and not widths: two columns of 6000 end at 6000 and 12000.
    EXPECT_EQ(d.Para(d.ParaIndexAt(2)).cellRights, (std::vector<int32_t>{6000, 12000}));

    // Moves the caret before the table; both calls work on the table at the selection and must now
    // refuse.
    tc.SetSel(0, 0);
    EXPECT_FALSE(tc.GetTableColumnWidths(widths)) << "outside a table";
    EXPECT_FALSE(tc.SetTableColumnWidths({100, 100}));
}

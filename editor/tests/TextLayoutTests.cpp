#include "editor/FormatRecords.h"
#include "editor/TextDocument.h"
#include "editor/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

RunFormat Font(int height, bool bold = false)
{
    RunFormat rf;
    rf.face = wxS("Liberation Sans");
    rf.height = height;
    rf.bold = bold;
    return rf;
}

std::u32string Letters(size_t count, char32_t letter = U'a')
{
    return std::u32string(count, letter);
}

// Words of two to eleven letters, none alike in a row.
std::u32string SampleWords(size_t count)
{
    static const char32_t* const kWords[] = {U"grace", U"to", U"amazing", U"how", U"sweet", U"wonderfully", U"sound",
                                             U"that", U"saved", U"wretch", U"like", U"me"};
    std::u32string text;
    for (size_t i = 0; text.size() < count; ++i) {
        if (!text.empty())
            text += U' ';
        text += kWords[(i * 7) % 12];
    }
    text.resize(count);
    return text;
}

// Lays out what the test asks of a piece of a document on its own, to check the lines the
// whole document was broken into.
class Probe {
public:
    // How many lines [start, end) of doc takes as a paragraph of its own in `width`.
    int Lines(const CTextDocument& doc, long start, long end, int width)
    {
        const uint64_t seen = m_doc.Revision();
        m_doc = doc.Slice(start, end);
        m_doc.TouchAfter(seen);
        m_layout.Update(m_doc, width, 0);
        return m_layout.LineCount();
    }

private:
    CTextDocument m_doc;
    CTextLayout m_layout;
};

// Where the next break opportunity after pos lies: after the next word, or after the next
// character in a run with no blank.
long NextUnitEnd(const std::u32string& text, long pos, bool words)
{
    const long n = long(text.size());
    if (!words)
        return std::min(pos + 1, n);
    while (pos < n && text[size_t(pos)] != U' ')
        ++pos;
    return pos;
}

bool FormatChangesIn(const CTextDocument& doc, long start, long end)
{
    for (long i = start + 1; i < end; ++i)
        if (doc.RunIndexAt(i) != doc.RunIndexAt(start))
            return true;
    return false;
}

} // namespace

// A paragraph of thousands of characters goes to the shaping engine in pieces of a bounded
// size: one run laid out whole took time that grew with the square of its length (a 1 MB
// lyric line did not finish in minutes), and past about ten thousand characters its width
// wrapped around and left it all on one line. The lines are those of the paragraph laid
// out whole: every line fits, and the first character or word of the next does not.
TEST(TextLayout, LongParagraphsAreShapedInBoundedPiecesWithTheSameLines)
{
    struct Case {
        const char* name;
        std::u32string text;
        int height;
        int width;
        bool words;
        int offset;          // the later lines' indent
        bool mixedFormats;   // every 700 characters, 300 bold and larger
    };
    const Case cases[] = {
        {"a run of 20,000 letters with no blank", Letters(20000), 440, 9000, false, 0, false},
        {"20,000 characters of words", SampleWords(20000), 440, 9000, true, 0, false},
        {"words under a hanging indent", SampleWords(6000), 440, 9000, true, 720, false},
        {"a run in the largest font", Letters(400, U'M'), kMaxFontTwips, kMaxLayoutTwips, false, 0, false},
        {"letters in two sizes and weights", Letters(9000, U'e'), 440, 9000, false, 0, true},
    };
    Probe probe;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTextDocument doc;
        doc.Insert(0, c.text, doc.InternRun(Font(c.height)));
        if (c.mixedFormats)
            for (long at = 300; at + 300 < doc.Length(); at += 700)
                doc.SetRunIndex(at, at + 300, doc.InternRun(Font(600, true)));
        ParaStyle ps;
        ps.offset = c.offset;
        doc.SetParaIndexOfParagraph(0, doc.InternPara(ps));

        CTextLayout layout;
        layout.Update(doc, c.width, 0);
        const long n = doc.Length();
        EXPECT_LE(layout.LongestShapedText(), 512);
        EXPECT_LE(layout.CharactersShaped(), 2 * n);

        const int count = layout.LineCount();
        ASSERT_GT(count, 2);
        EXPECT_EQ(layout.LineStart(1), 0);
        for (int line = 1; line <= count; ++line) {
            const long start = layout.LineStart(line);
            const long end = line < count ? layout.LineStart(line + 1) : n;
            ASSERT_LT(start, end) << "line " << line;
            int page, top, height, x, width;
            layout.LineBox(line, page, top, height, x, width);
            const int room = line == 1 ? c.width : c.width - c.offset;
            EXPECT_EQ(x, line == 1 ? 0 : c.offset) << "line " << line;
            // A line broken at a blank may end with it beyond the edge.
            EXPECT_LE(width, room + (c.words ? c.height / 2 : 1)) << "line " << line;
            if (line == count)
                continue;
            EXPECT_EQ(probe.Lines(doc, start, end, room), 1) << "line " << line;
            // Where the format changes the shaping engine breaks before a run that has no
            // room on the line, as it does in a paragraph laid out whole.
            const long more = NextUnitEnd(c.text, end, c.words);
            if (!FormatChangesIn(doc, start, more)) {
                EXPECT_EQ(probe.Lines(doc, start, more, room), 2) << "line " << line;
            }
        }
    }
}

// A layout asked for its first pages only lays out as much of the text as they need, and
// answers the same page starts as a layout of the whole text.
TEST(TextLayout, FirstPagesOfALongTextAreLaidOutWithoutTheRest)
{
    CTextDocument doc;
    doc.Insert(0, SampleWords(40000), doc.InternRun(Font(440)));
    const int width = 9000;
    const int pageHeight = 4000;

    CTextLayout whole;
    whole.Update(doc, width, pageHeight);
    ASSERT_GT(whole.PageCount(), 20);

    CTextLayout first;
    first.UpdatePages(doc, width, pageHeight, 2);
    EXPECT_EQ(first.PageStart(1), whole.PageStart(1));
    EXPECT_EQ(first.PageStart(2), whole.PageStart(2));
    EXPECT_LE(first.CharactersShaped(), 4 * whole.PageStart(3));

    // Asked for everything afterwards, it goes on from where it stopped.
    first.Update(doc, width, pageHeight);
    EXPECT_EQ(first.PageCount(), whole.PageCount());
    EXPECT_EQ(first.LineCount(), whole.LineCount());
    EXPECT_EQ(first.TextHeight(), whole.TextHeight());
    for (int page = 0; page < whole.PageCount(); ++page)
        EXPECT_EQ(first.PageStart(page), whole.PageStart(page)) << "page " << page;
    EXPECT_EQ(first.LineBreakRuns(), 1);
}

#include "editor/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

struct GObjectDeleter {
    void operator()(void* p) const { if (p) g_object_unref(p); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectDeleter>;

struct Segment {
    std::string key;              // text, formats and width the layout was made from
    GPtr<PangoLayout> layout;
    long start = 0;
    long end = 0;                 // end of the text, before the terminator
    char32_t terminator = 0;      // '\n', page break, or 0 at the end of the text
    ParaStyle ps;
    bool firstOfParagraph = true;
    bool lastOfParagraph = true;
    int left = 0;                 // twips from the margin to the layout's origin
    std::vector<int> byteOfChar;  // n + 1 entries
    int row = -1;                 // a table cell: its row, its edges and the row's end
    int cellLeft = 0;
    int cellRight = 0;
    long rowEnd = -1;             // the last cell: position of the row's paragraph mark
    // A long paragraph goes to Pango in pieces. A piece that is not the paragraph's first
    // lays out its lines as the paragraph's later lines; an open piece ends inside the
    // paragraph and keeps only its first lineCount lines, the rest being laid out again
    // with the next piece.
    bool continued = false;
    bool open = false;
    int lineCount = 0;            // lines of the layout that are the segment's
};

// Room between a cell's edge and its text, as word processors leave it.
constexpr int kCellPadding = 108;

// Pango's work on a run that it has to break inside words grows with the square of the
// run's length, and the width of a run past 2^31 units wraps around, which leaves all of
// it on one line. Paragraphs go to Pango in pieces of at most this many characters and
// at most this width, each character counted as two heights of its font: the lines are
// the same, the work grows with the length of the text.
constexpr long kMaxPieceChars = 512;
constexpr int64_t kMaxPieceTwips = int64_t(1) << 20;
// Where a line breaks may depend on the characters after it: lines that end this close
// to a piece's end are laid out again with the next piece.
constexpr long kPieceLookahead = 32;
// A layout that is asked for its first pages only lays out this many characters, then
// twice as many, and so on, until they are known.
constexpr long kFirstBuildChars = kMaxPieceChars;

struct Line {
    int segment = 0;
    int lineInSegment = 0;
    long start = 0;
    long end = 0;
    int64_t height = 0;           // Pango units
    int64_t ascent = 0;
    int64_t x = 0;                // drawing origin of the line, from the margin
    int64_t width = 0;
    int64_t spaceBefore = 0;
    int64_t spaceAfter = 0;
    bool pageBreakBefore = false;
    int page = 0;
    int64_t top = 0;              // within its page
    int row = -1;                 // lines of a table row stand side by side in their cells
    int64_t yInRow = 0;
    bool inFrame = false;         // a positioned frame's line: top is set, the flow goes on
    int64_t yInFrame = 0;
};

struct Row {
    int firstLine = 0;
    int lastLine = 0;
    int64_t height = 0;           // Pango units
    bool grid = false;
    std::vector<int> edges;       // left edge of the first cell, then every right edge
    bool pageBreakBefore = false;
    int page = 0;
    int64_t top = 0;
};

uint16_t Channel(uint32_t color, int shift)
{
    return uint16_t(((color >> shift) & 0xFF) * 257);
}

std::string ToUtf8(const std::u32string& text, long start, long end, std::vector<int>& byteOfChar)
{
    std::string out;
    byteOfChar.clear();
    byteOfChar.reserve(size_t(end - start + 1));
    for (long i = start; i < end; ++i) {
        byteOfChar.push_back(int(out.size()));
        char32_t c = text[size_t(i)];
        if (c == kLineBreak)
            c = 0x2028;   // Pango's line separator breaks the line inside the paragraph
        else if (c < 0x20 && c != U'\t')
            c = U' ';
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            if (c >= 0xD800 && c <= 0xDFFF)
                c = 0xFFFD;
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    byteOfChar.push_back(int(out.size()));
    return out;
}

PangoFontDescription* FontOf(const RunFormat& rf)
{
    PangoFontDescription* fd = pango_font_description_new();
    pango_font_description_set_family(fd, rf.face.utf8_str());
    pango_font_description_set_absolute_size(fd, double(rf.height) * PANGO_SCALE);
    pango_font_description_set_weight(fd, rf.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(fd, rf.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return fd;
}

void AddRunAttributes(PangoAttrList* attrs, const RunFormat& rf, guint startByte, guint endByte)
{
    auto add = [&](PangoAttribute* a) {
        a->start_index = startByte;
        a->end_index = endByte;
        pango_attr_list_insert(attrs, a);
    };
    PangoFontDescription* fd = FontOf(rf);
    add(pango_attr_font_desc_new(fd));
    pango_font_description_free(fd);
    if (rf.underline != CFU_UNDERLINENONE)
        add(pango_attr_underline_new(rf.underline == CFU_UNDERLINEDOUBLE ? PANGO_UNDERLINE_DOUBLE : PANGO_UNDERLINE_SINGLE));
    if (rf.strike)
        add(pango_attr_strikethrough_new(TRUE));
    // Automatic colour is the window text colour.
    const uint32_t color = rf.autoColor ? 0 : rf.color;
    add(pango_attr_foreground_new(Channel(color, 0), Channel(color, 8), Channel(color, 16)));
    if (rf.hasBackColor)
        add(pango_attr_background_new(Channel(rf.backColor, 0), Channel(rf.backColor, 8), Channel(rf.backColor, 16)));
    if (rf.offset != 0)
        add(pango_attr_rise_new(rf.offset * PANGO_SCALE));
}

int64_t LineHeightFor(const ParaStyle& ps, int64_t natural)
{
    const int64_t spacing = int64_t(ps.lineSpacing) * PANGO_SCALE;
    switch (ps.lineSpacingRule) {
    case LineSpacingOneAndHalf: return natural * 3 / 2;
    case LineSpacingDouble: return natural * 2;
    case LineSpacingAtLeast: return std::max(natural, spacing);
    case LineSpacingExactly: return spacing > 0 ? spacing : natural;
    case LineSpacingTwentieths: return ps.lineSpacing > 0 ? natural * ps.lineSpacing / 20 : natural;
    default: return natural;
    }
}

} // namespace

struct CTextLayout::Impl {
    GPtr<PangoFontMap> fontMap;
    GPtr<PangoContext> context;
    std::vector<Segment> segments;
    // Paragraph layouts not in use, most recently used first. Cutting pages off a text
    // and then setting the whole text again would otherwise shape again every paragraph
    // that is not on the last page. Bounded in count and in text size.
    std::list<Segment> spare;
    std::unordered_multimap<std::string_view, std::list<Segment>::iterator> spareByKey;  // views into spare's keys
    size_t spareBytes = 0;
    static constexpr size_t kMaxSpare = 256;
    static constexpr size_t kMaxSpareBytes = size_t(1) << 20;
    std::vector<Line> lines;
    std::vector<Row> rows;
    int rowCount = 0;
    std::vector<long> pageStarts;
    int64_t textHeight = 0;
    int64_t textWidth = 0;
    long textLength = 0;

    // What the current lines and pages were made for.
    const CTextDocument* doc = nullptr;
    uint64_t revision = ~uint64_t(0);
    int width = -1;
    int pageHeight = -2;
    size_t paginatedLines = ~size_t(0);   // how many lines the pages were made from
    int lineBreakRuns = 0;
    int64_t charactersShaped = 0;
    long longestShaped = 0;

    // How far the lines are made: a caller that needs only the first pages of a long
    // text (cutting pages off it one by one) has them without the rest being laid out.
    struct Build {
        long pos = 0;                  // first character not laid out
        bool done = true;
        bool firstOfParagraph = true;  // the text at pos starts a paragraph
        bool inSegment = false;        // pos lies inside a paragraph being laid out in pieces
        long segmentEnd = 0;           // that paragraph's (or page's part's) end and terminator
        char32_t terminator = 0;
        bool segmentFirst = true;
        uint32_t para = 0;
        long paraEnd = -1;             // where the paragraph of `para` ends (its mark, or the text's end)
        int64_t y = 0;                 // the flow's height so far
        int64_t yInFrame = 0;
    } build;

    Impl()
    {
        fontMap.reset(pango_cairo_font_map_new());
        context.reset(pango_font_map_create_context(fontMap.get()));
        // Unhinted metrics keep a layout the same at every output size.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context.get(), options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context.get(), FALSE);
    }

    // Lines and pages for the document, at least as far as the start of page `pages`
    // (all of them when pages < 0 or there are no pages).
    void Prepare(const CTextDocument& d, int w, int height, int pages)
    {
        w = ClampLayoutTwips(w);
        height = ClampLayoutTwips(height);
        if (doc != &d || revision != d.Revision() || width != w) {
            BeginLines(d);
            ++lineBreakRuns;
            doc = &d;
            revision = d.Revision();
            width = w;
        }
        const bool all = pages < 0 || height <= 0;
        long step = kFirstBuildChars;
        while (!build.done) {
            if (!all) {
                PaginateIfStale(height);
                if (long(pageStarts.size()) > pages)
                    return;
            }
            BuildMore(d, w, all ? d.Length() + 1 : build.pos + step);
            step *= 2;
        }
        PaginateIfStale(height);
    }

    void PaginateIfStale(int height)
    {
        if (pageHeight == height && paginatedLines == lines.size())
            return;
        Paginate(height);
        pageHeight = height;
        paginatedLines = lines.size();
    }

    void BeginLines(const CTextDocument& d)
    {
        // Paragraphs that did not change keep their layouts: cutting pages off a text
        // lays the same paragraphs out again and again.
        if (!build.done)
            TrimSpare();
        for (auto it = segments.rbegin(); it != segments.rend(); ++it)
            AddSpare(std::move(*it));
        segments.clear();
        lines.clear();
        rows.clear();
        rowCount = 0;
        textLength = d.Length();
        textWidth = 0;
        textHeight = 0;
        paginatedLines = ~size_t(0);
        build = Build{};
        build.done = false;
    }

    // Lays out paragraphs, or pieces of a long one, until the text at `until` is laid out.
    void BuildMore(const CTextDocument& d, int w, long until)
    {
        const size_t firstNew = segments.size();
        const std::u32string& text = d.Text();
        while (!build.done && (build.pos < until || segments.size() == firstNew)) {
            const long start = build.pos;
            if (!build.inSegment) {
                long end = start;
                while (end < d.Length() && text[size_t(end)] != kParagraphEnd && text[size_t(end)] != kPageBreak)
                    ++end;
                build.segmentEnd = end;
                build.terminator = end < d.Length() ? text[size_t(end)] : 0;
                build.segmentFirst = build.firstOfParagraph;
                // The pages of one paragraph (cut by page breaks) share its style: the end
                // of a paragraph of thousands of pages is looked for once, not once a page.
                if (end > build.paraEnd) {
                    build.paraEnd = d.ParagraphEnd(end);
                    build.para = d.ParaIndexAt(build.paraEnd);
                }
            }
            Segment seg;
            seg.start = start;
            seg.end = build.segmentEnd;
            seg.terminator = build.terminator;
            seg.ps = d.Para(build.para);
            seg.firstOfParagraph = build.segmentFirst && !build.inSegment;
            seg.lastOfParagraph = seg.terminator != kPageBreak;
            if (!seg.ps.cellRights.empty() && build.segmentFirst && seg.terminator == kParagraphEnd) {
                BuildRow(d, seg);
            } else {
                const int layoutWidth = seg.ps.InFrame() ? std::min(seg.ps.frameWidth, kMaxLayoutTwips) : w;
                const long pieceEnd = PieceEnd(d, start, seg.end);
                seg.continued = build.inSegment;
                if (pieceEnd < seg.end) {
                    seg.end = pieceEnd;
                    seg.terminator = 0;
                    seg.lastOfParagraph = false;
                    seg.open = true;
                }
                BuildSegment(d, seg, layoutWidth);
                if (seg.open) {
                    build.pos = seg.end;
                    build.inSegment = true;
                    segments.push_back(std::move(seg));
                    continue;
                }
                segments.push_back(std::move(seg));
            }
            build.inSegment = false;
            const long end = build.segmentEnd;
            if (end >= d.Length()) {
                build.done = true;
                build.pos = d.Length();
                break;
            }
            build.firstOfParagraph = text[size_t(end)] == kParagraphEnd;
            build.pos = end + 1;
        }
        PlaceLines(firstNew);
        textHeight = build.y;
        if (build.done)
            TrimSpare();
    }

    // Where a piece of a paragraph that starts at pos ends, at most at end.
    static long PieceEnd(const CTextDocument& d, long pos, long end)
    {
        const std::u32string& text = d.Text();
        int64_t twips = 0;
        long e = pos;
        while (e < end && e - pos < kMaxPieceChars) {
            int64_t charTwips = 2 * int64_t(d.Run(d.RunIndexAt(e)).height);
            if (text[size_t(e)] == kObjectChar)
                if (const TextObject* o = d.ObjectAt(e))
                    charTwips = std::max<int64_t>(charTwips, o->width);
            if (e > pos && twips + charTwips > kMaxPieceTwips)
                break;
            twips += charTwips;
            ++e;
        }
        return e;
    }

    // The lines of segments from firstNew on, placed one below the other.
    void PlaceLines(size_t firstNew)
    {
        int64_t& y = build.y;
        int64_t& yInFrame = build.yInFrame;
        for (size_t s = firstNew; s < segments.size(); ++s) {
            const Segment& seg = segments[s];
            if (seg.row >= 0) {
                s = AddRowLines(s, y) - 1;
                continue;
            }
            if (seg.ps.InFrame()) {
                // Following paragraphs of one frame stack inside it.
                const bool sameFrame = s > 0 && segments[s - 1].ps.InFrame() && segments[s - 1].row < 0 &&
                                       segments[s - 1].ps.frameLeft == seg.ps.frameLeft &&
                                       segments[s - 1].ps.frameTop == seg.ps.frameTop;
                if (!sameFrame)
                    yInFrame = 0;
                ForEachLine(s, [&](Line& line, int64_t, bool) {
                    line.inFrame = true;
                    line.x += int64_t(seg.ps.frameLeft) * PANGO_SCALE;
                    line.yInFrame = yInFrame;
                    yInFrame += line.height;
                });
                continue;
            }
            ForEachLine(s, [&](Line& line, int64_t logicalWidth, bool lastLine) {
                line.spaceBefore = (line.lineInSegment == 0 && seg.firstOfParagraph) ? int64_t(seg.ps.spaceBefore) * PANGO_SCALE : 0;
                line.spaceAfter = (lastLine && seg.lastOfParagraph) ? int64_t(seg.ps.spaceAfter) * PANGO_SCALE : 0;
                line.pageBreakBefore = line.lineInSegment == 0 && s > 0 && segments[s - 1].terminator == kPageBreak;
                textWidth = std::max(textWidth, logicalWidth);
                y += line.spaceBefore + line.height + line.spaceAfter;
            });
        }
    }

    // Makes the lines of segments[s] in order, each finished by f (line, logical width,
    // last line of the segment) before it is added.
    template <typename F>
    void ForEachLine(size_t s, F&& f)
    {
        const Segment& seg = segments[s];
        PangoLayoutIter* iter = pango_layout_get_iter(seg.layout.get());
        int index = 0;
        const int lineCount = seg.lineCount;
        do {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            PangoLayoutLine* pl = pango_layout_iter_get_line_readonly(iter);
            PangoRectangle lineLogical;
            pango_layout_line_get_extents(pl, nullptr, &lineLogical);
            Line line;
            line.segment = int(s);
            line.lineInSegment = index;
            line.start = seg.start + CharOfByte(seg, pl->start_index);
            const bool lastLine = index == lineCount - 1;
            line.end = lastLine ? (seg.terminator ? seg.end + 1 : seg.end)
                                : seg.start + CharOfByte(seg, pl->start_index + pl->length);
            line.ascent = int64_t(pango_layout_iter_get_baseline(iter)) - logical.y;
            line.height = LineHeightFor(seg.ps, logical.height);
            if (seg.ps.lineSpacingRule == LineSpacingExactly || line.height < logical.height)
                line.ascent = std::min<int64_t>(line.ascent, line.height);
            line.x = int64_t(seg.left) * PANGO_SCALE + logical.x - int64_t(lineLogical.x);
            line.width = logical.width;
            f(line, int64_t(logical.width), lastLine);
            lines.push_back(line);
            ++index;
        } while (index < lineCount && pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
    }

    // The cells of a table row, each laid out in its own width.
    void BuildRow(const CTextDocument& d, const Segment& para)
    {
        const std::u32string& text = d.Text();
        const std::vector<int32_t>& rights = para.ps.cellRights;
        const int row = rowCount++;
        long cs = para.start;
        int left = 0;
        for (size_t ci = 0;; ++ci) {
            long ce = cs;
            while (ce < para.end && text[size_t(ce)] != kCellEnd)
                ++ce;
            if (ce >= para.end && cs >= para.end && ci > 0)
                break;
            // Cells past the row's definition repeat its last width.
            const int lastWidth = rights.size() > 1 ? rights.back() - rights[rights.size() - 2] : rights.back();
            const int right = ci < rights.size() ? std::max(left + 1, int(rights[ci])) : left + std::max(1, lastWidth);
            Segment cell;
            cell.start = cs;
            cell.end = ce;
            cell.terminator = ce < para.end ? kCellEnd : kParagraphEnd;
            cell.ps = para.ps;
            cell.row = row;
            cell.cellLeft = left;
            cell.cellRight = right;
            BuildSegment(d, cell, std::max(1, right - left - 2 * kCellPadding));
            const bool last = ce >= para.end || (ce + 1 >= para.end);
            if (last)
                cell.rowEnd = para.end;
            segments.push_back(std::move(cell));
            left = right;
            if (last)
                break;
            cs = ce + 1;
        }
    }

    // Lines of the row whose first cell is segments[first]; the next segment's index.
    size_t AddRowLines(size_t first, int64_t& y)
    {
        Row row;
        row.firstLine = int(lines.size());
        row.grid = segments[first].ps.gridLines;
        row.edges.push_back(segments[first].cellLeft);
        row.pageBreakBefore = first > 0 && segments[first - 1].terminator == kPageBreak;
        const int rowId = segments[first].row;
        size_t s = first;
        int64_t height = 0;
        for (; s < segments.size() && segments[s].row == rowId; ++s) {
            const Segment& seg = segments[s];
            row.edges.push_back(seg.cellRight);
            int64_t yInCell = int64_t(kCellPadding) * PANGO_SCALE;
            ForEachLine(s, [&](Line& line, int64_t logicalWidth, bool lastLine) {
                if (lastLine && seg.rowEnd >= 0)
                    line.end = seg.rowEnd + 1;
                line.x += int64_t(seg.cellLeft + kCellPadding) * PANGO_SCALE;
                line.row = int(rows.size());
                line.yInRow = yInCell;
                yInCell += line.height;
                textWidth = std::max(textWidth, line.x + logicalWidth);
            });
            height = std::max(height, yInCell + int64_t(kCellPadding) * PANGO_SCALE);
        }
        row.lastLine = int(lines.size()) - 1;
        row.height = height;
        rows.push_back(std::move(row));
        y += height;
        return s;
    }

    void AddSpare(Segment&& seg)
    {
        if (!seg.layout)
            return;
        spareBytes += seg.key.size();
        spare.push_front(std::move(seg));
        spareByKey.emplace(std::string_view(spare.front().key), spare.begin());
    }

    GPtr<PangoLayout> TakeSpare(const std::string& key, int& left)
    {
        auto found = spareByKey.find(std::string_view(key));
        if (found == spareByKey.end())
            return nullptr;
        const auto node = found->second;
        spareByKey.erase(found);
        GPtr<PangoLayout> layout = std::move(node->layout);
        left = node->left;
        spareBytes -= node->key.size();
        spare.erase(node);
        return layout;
    }

    void TrimSpare()
    {
        while (!spare.empty() && (spare.size() > kMaxSpare || spareBytes > kMaxSpareBytes)) {
            const auto node = std::prev(spare.end());
            auto [first, last] = spareByKey.equal_range(std::string_view(node->key));
            for (auto it = first; it != last; ++it) {
                if (it->second == node) {
                    spareByKey.erase(it);
                    break;
                }
            }
            spareBytes -= node->key.size();
            spare.erase(node);
        }
    }

    static long CharOfByte(const Segment& seg, int byte)
    {
        auto it = std::upper_bound(seg.byteOfChar.begin(), seg.byteOfChar.end(), byte);
        return long(it - seg.byteOfChar.begin()) - 1;
    }

    static void AppendKey(std::string& key, const RunFormat& rf)
    {
        key += rf.face.utf8_str();
        const int32_t values[] = {rf.height, rf.bold, rf.italic, rf.strike, rf.underline, rf.autoColor,
                                  int32_t(rf.color), rf.hasBackColor, int32_t(rf.backColor), rf.offset};
        key.append(reinterpret_cast<const char*>(values), sizeof values);
    }

    void BuildSegment(const CTextDocument& d, Segment& seg, int w)
    {
        MakeLayout(d, seg, w);
        seg.lineCount = pango_layout_get_line_count(seg.layout.get());
        if (!seg.open)
            return;
        // An open piece keeps its lines up to the last that starts well before its end; a
        // piece that is one line (a width that holds the whole piece) is kept whole.
        const long length = seg.end - seg.start;
        const long limit = length - std::min(kPieceLookahead, length / 4);
        int kept = 0;
        long keptEnd = length;
        int index = 0;
        for (GSList* l = pango_layout_get_lines_readonly(seg.layout.get()); l; l = l->next, ++index) {
            if (index == 0)
                continue;
            const long at = CharOfByte(seg, static_cast<PangoLayoutLine*>(l->data)->start_index);
            if (kept > 0 && at > limit)
                break;
            kept = index;
            keptEnd = at;
        }
        if (kept > 0) {
            seg.lineCount = kept;
            seg.end = seg.start + keptEnd;
        }
    }

    void MakeLayout(const CTextDocument& d, Segment& seg, int w)
    {
        const std::string utf8 = ToUtf8(d.Text(), seg.start, seg.end, seg.byteOfChar);
        const long markPos0 = seg.terminator ? seg.end : seg.end - 1;
        std::string key = utf8;
        key.push_back('\0');
        const ParaStyle& p = seg.ps;
        const int32_t para[] = {w, p.startIndent, p.rightIndent, p.offset, p.alignment, p.lineSpacingRule, p.lineSpacing,
                                seg.continued, seg.open};
        key.append(reinterpret_cast<const char*>(para), sizeof para);
        AppendKey(key, markPos0 >= 0 && markPos0 < d.Length() ? d.Run(d.RunIndexAt(markPos0))
                                                               : d.Run(d.RunIndexForInsert(seg.end)));
        for (long i = seg.start; i < seg.end; ++i) {
            if (d.Text()[size_t(i)] != kObjectChar)
                continue;
            if (const TextObject* o = d.ObjectAt(i)) {
                const int32_t obj[] = {int32_t(i - seg.start), o->width, o->height};
                key.push_back('\1');
                key.append(reinterpret_cast<const char*>(obj), sizeof obj);
            }
        }
        uint32_t lastRun = ~0u;
        for (long i = seg.start; i < seg.end; ++i) {
            const uint32_t r = d.RunIndexAt(i);
            if (r == lastRun)
                continue;
            lastRun = r;
            const int32_t at = int32_t(i - seg.start);
            key.append(reinterpret_cast<const char*>(&at), sizeof at);
            AppendKey(key, d.Run(r));
        }
        seg.layout = TakeSpare(key, seg.left);
        if (seg.layout) {
            seg.key = std::move(key);
            return;
        }
        seg.key = std::move(key);
        seg.layout.reset(pango_layout_new(context.get()));
        charactersShaped += seg.end - seg.start;
        longestShaped = std::max(longestShaped, seg.end - seg.start);
        PangoLayout* layout = seg.layout.get();
        pango_layout_set_text(layout, utf8.data(), int(utf8.size()));

        // Empty lines take the height of the paragraph mark's font.
        const long markPos = seg.terminator ? seg.end : seg.end - 1;
        const RunFormat& markFormat =
            markPos >= 0 && markPos < d.Length() ? d.Run(d.RunIndexAt(markPos)) : d.Run(d.RunIndexForInsert(seg.end));
        PangoFontDescription* fd = FontOf(markFormat);
        pango_layout_set_font_description(layout, fd);
        pango_font_description_free(fd);

        PangoAttrList* attrs = pango_attr_list_new();
        long runStart = seg.start;
        for (long i = seg.start; i <= seg.end; ++i) {
            if (i == seg.end || d.RunIndexAt(i) != d.RunIndexAt(runStart)) {
                if (i > runStart)
                    AddRunAttributes(attrs, d.Run(d.RunIndexAt(runStart)), guint(seg.byteOfChar[size_t(runStart - seg.start)]),
                                     guint(seg.byteOfChar[size_t(i - seg.start)]));
                runStart = i;
            }
        }
        // A picture takes the room of its size, standing on the baseline.
        for (long i = seg.start; i < seg.end; ++i) {
            if (d.Text()[size_t(i)] != kObjectChar)
                continue;
            const TextObject* o = d.ObjectAt(i);
            if (!o)
                continue;
            PangoRectangle rect{0, -o->height * PANGO_SCALE, o->width * PANGO_SCALE, o->height * PANGO_SCALE};
            PangoAttribute* shape = pango_attr_shape_new(&rect, &rect);
            shape->start_index = guint(seg.byteOfChar[size_t(i - seg.start)]);
            shape->end_index = guint(seg.byteOfChar[size_t(i - seg.start + 1)]);
            pango_attr_list_insert(attrs, shape);
        }
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);

        const ParaStyle& ps = seg.ps;
        const int offset = ps.offset;
        seg.left = std::max(0, ps.startIndent + std::min(0, offset));
        // A later piece of a paragraph holds only later lines: they stand where Pango puts
        // the lines after the first.
        if (seg.continued)
            seg.left += std::max(0, offset);
        const int layoutWidth = std::max(1, w - seg.left - std::max(0, ps.rightIndent));   // all within kMaxLayoutTwips
        pango_layout_set_width(layout, layoutWidth * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_indent(layout, seg.continued ? 0 : -offset * PANGO_SCALE);
        switch (ps.alignment) {
        case PFA_RIGHT: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
        case PFA_CENTER: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
        case PFA_JUSTIFY:
            pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
            pango_layout_set_justify(layout, TRUE);
            break;
        default: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
        }
    }

    void Paginate(int height)
    {
        pageStarts.assign(1, 0);
        const int64_t limit = int64_t(height) * PANGO_SCALE;
        int page = 0;
        int64_t y = 0;
        bool pageEmpty = true;
        for (size_t i = 0; i < lines.size(); ++i) {
            Line& line = lines[i];
            if (line.inFrame) {
                // A frame stands on the page its place in the text falls on, and takes
                // no room from the flow.
                const ParaStyle& ps = segments[size_t(line.segment)].ps;
                line.page = height > 0 ? page : 0;
                line.top = int64_t(ps.frameTop) * PANGO_SCALE + line.yInFrame;
                continue;
            }
            if (line.row >= 0) {
                // A row goes to a page whole; its lines stand in their cells.
                Row& row = rows[size_t(line.row)];
                bool newPage = row.pageBreakBefore;
                if (!newPage && height > 0 && !pageEmpty && y + row.height > limit)
                    newPage = true;
                if (newPage && height > 0) {
                    ++page;
                    y = 0;
                    pageStarts.push_back(line.start);
                }
                row.page = height > 0 ? page : 0;
                row.top = y;
                for (int k = row.firstLine; k <= row.lastLine; ++k) {
                    lines[size_t(k)].page = row.page;
                    lines[size_t(k)].top = y + lines[size_t(k)].yInRow;
                }
                y += row.height;
                pageEmpty = false;
                i = size_t(row.lastLine);
                continue;
            }
            bool newPage = line.pageBreakBefore;
            if (!newPage && height > 0 && !pageEmpty && y + line.spaceBefore + line.height > limit)
                newPage = true;
            if (newPage && height > 0) {
                ++page;
                y = 0;
                pageEmpty = true;
                pageStarts.push_back(line.start);
            }
            const int64_t before = (pageEmpty && page > 0) ? 0 : line.spaceBefore;
            line.page = height > 0 ? page : 0;
            line.top = y + before;
            y = line.top + line.height + line.spaceAfter;
            pageEmpty = false;
        }
        if (height <= 0)
            pageStarts.assign(1, 0);
    }
};

CTextLayout::CTextLayout() : m(std::make_unique<Impl>()) {}
CTextLayout::~CTextLayout() = default;

void CTextLayout::Update(const CTextDocument& doc, int width, int pageHeight)
{
    m->Prepare(doc, width, pageHeight, -1);
}

void CTextLayout::UpdatePages(const CTextDocument& doc, int width, int pageHeight, int pages)
{
    m->Prepare(doc, width, pageHeight, std::max(0, pages));
}

int CTextLayout::LineBreakRuns() const
{
    return m->lineBreakRuns;
}

int64_t CTextLayout::CharactersShaped() const
{
    return m->charactersShaped;
}

long CTextLayout::LongestShapedText() const
{
    return m->longestShaped;
}

int CTextLayout::PageCount() const
{
    return std::max<int>(1, int(m->pageStarts.size()));
}

long CTextLayout::PageStart(int page) const
{
    if (page < 0)
        return 0;
    if (page >= int(m->pageStarts.size()))
        return m->textLength;
    return m->pageStarts[size_t(page)];
}

namespace {
// Thousands of lines of the largest spacing add up past an int: the sizes answered stay
// far enough below it for callers to add margins to them.
int TwipsOfUnits(int64_t units)
{
    return int(std::min<int64_t>((units + PANGO_SCALE / 2) / PANGO_SCALE, INT32_MAX / 4));
}
} // namespace

int CTextLayout::TextHeight() const
{
    return TwipsOfUnits(m->textHeight);
}

int CTextLayout::TextWidth() const
{
    return TwipsOfUnits(m->textWidth);
}

int CTextLayout::LineCount() const
{
    return std::max<int>(1, int(m->lines.size()));
}

int CTextLayout::LineFromChar(long pos) const
{
    for (size_t i = 0; i < m->lines.size(); ++i)
        if (pos < m->lines[i].end)
            return int(i) + 1;
    return LineCount();
}

long CTextLayout::LineStart(int line) const
{
    if (line < 1 || line > int(m->lines.size()))
        return -1;
    return m->lines[size_t(line - 1)].start;
}

void CTextLayout::DrawObjects(cairo_t* cr, const void* linePtr, const void* segPtr, PangoLayoutLine* pl) const
{
    const Line& line = *static_cast<const Line*>(linePtr);
    const Segment& seg = *static_cast<const Segment*>(segPtr);
    const CTextDocument& d = *m->doc;
    for (long i = line.start; i < std::min(line.end, seg.end); ++i) {
        if (d.Text()[size_t(i)] != kObjectChar)
            continue;
        const TextObject* o = d.ObjectAt(i);
        if (!o || !o->picture || !o->picture->surface)
            continue;
        int x = 0;
        pango_layout_line_index_to_x(pl, seg.byteOfChar[size_t(i - seg.start)], FALSE, &x);
        const double left = double(line.x + x) / PANGO_SCALE;
        const double baseline = double(line.top + line.ascent) / PANGO_SCALE;
        cairo_save(cr);
        cairo_translate(cr, left, baseline - o->height);
        cairo_scale(cr, double(o->width) / o->picture->pixelWidth, double(o->height) / o->picture->pixelHeight);
        cairo_set_source_surface(cr, o->picture->surface.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
    }
}

void CTextLayout::DrawPage(cairo_t* cr, int page) const
{
    // Grid lines of the table rows on the page, in the colour of the row's text.
    for (const Row& row : m->rows) {
        if (row.page != page || !row.grid || row.edges.size() < 2 || !m->doc)
            continue;
        const long first = m->lines[size_t(row.firstLine)].start;
        const RunFormat& rf = first < m->doc->Length() ? m->doc->Run(m->doc->RunIndexAt(first)) : m->doc->CaretFormat();
        const uint32_t color = rf.autoColor ? 0 : rf.color;
        cairo_save(cr);
        cairo_set_source_rgb(cr, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0);
        cairo_set_line_width(cr, 15);
        const double top = double(row.top) / PANGO_SCALE;
        const double height = double(row.height) / PANGO_SCALE;
        for (size_t c = 0; c + 1 < row.edges.size(); ++c)
            cairo_rectangle(cr, row.edges[c], top, row.edges[c + 1] - row.edges[c], height);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    for (const Line& line : m->lines) {
        if (line.page != page)
            continue;
        const Segment& seg = m->segments[size_t(line.segment)];
        PangoLayoutLine* pl = pango_layout_get_line_readonly(seg.layout.get(), line.lineInSegment);
        if (!pl)
            continue;
        cairo_move_to(cr, double(line.x) / PANGO_SCALE, double(line.top + line.ascent) / PANGO_SCALE);
        pango_cairo_show_layout_line(cr, pl);
        if (m->doc)
            DrawObjects(cr, &line, &seg, pl);
    }
}

namespace {
int Twips(int64_t units)
{
    return int(units >= 0 ? (units + PANGO_SCALE / 2) / PANGO_SCALE : -((-units + PANGO_SCALE / 2) / PANGO_SCALE));
}
} // namespace

CTextLayout::CaretBox CTextLayout::CaretAt(long pos) const
{
    CaretBox box;
    if (m->lines.empty())
        return box;
    size_t i = 0;
    while (i + 1 < m->lines.size() && pos >= m->lines[i].end)
        ++i;
    const Line& line = m->lines[i];
    const Segment& seg = m->segments[size_t(line.segment)];
    box.page = line.page;
    box.top = Twips(line.top);
    box.height = Twips(line.height);
    box.line = int(i) + 1;
    PangoLayoutLine* pl = pango_layout_get_line_readonly(seg.layout.get(), line.lineInSegment);
    const long inSeg = std::clamp(pos, seg.start, seg.end) - seg.start;
    int x = 0;
    if (pl)
        pango_layout_line_index_to_x(pl, seg.byteOfChar[size_t(inSeg)], FALSE, &x);
    box.x = Twips(line.x + x);
    return box;
}

long CTextLayout::LineEnd(int line) const
{
    if (line < 1 || line > int(m->lines.size()))
        return m->textLength;
    const Line& l = m->lines[size_t(line - 1)];
    // A cell's last line ends before the cell's mark.
    if (l.row >= 0 && (size_t(line) == m->lines.size() || m->lines[size_t(line)].segment != l.segment))
        return m->segments[size_t(l.segment)].end;
    if (size_t(line) == m->lines.size() || l.end <= l.start || !m->doc)
        return l.end;
    // A line ends before its paragraph mark or page break, and before the blank it was
    // broken at; a word broken inside ends after its last character.
    const char32_t c = m->doc->Text()[size_t(l.end - 1)];
    return (c == kParagraphEnd || c == kPageBreak || c == kLineBreak || c == U' ' || c == U'\t') ? l.end - 1 : l.end;
}

long CTextLayout::PositionInLine(int line, int x) const
{
    if (m->lines.empty())
        return 0;
    line = std::clamp(line, 1, int(m->lines.size()));
    const Line& l = m->lines[size_t(line - 1)];
    const Segment& seg = m->segments[size_t(l.segment)];
    PangoLayoutLine* pl = pango_layout_get_line_readonly(seg.layout.get(), l.lineInSegment);
    if (!pl)
        return l.start;
    int index = 0;
    int trailing = 0;
    pango_layout_line_x_to_index(pl, int(int64_t(x) * PANGO_SCALE - l.x), &index, &trailing);
    long pos = seg.start + Impl::CharOfByte(seg, index) + trailing;
    return std::clamp(pos, l.start, LineEnd(line));
}

long CTextLayout::PositionFromPoint(int page, int x, int y) const
{
    if (m->lines.empty())
        return 0;
    const int64_t yu = int64_t(y) * PANGO_SCALE;
    // A point on a frame's line is in the frame; frames stand apart from the flow.
    for (size_t i = 0; i < m->lines.size(); ++i) {
        const Line& l = m->lines[i];
        if (!l.inFrame || l.page != page || yu < l.top || yu >= l.top + l.height)
            continue;
        const ParaStyle& ps = m->segments[size_t(l.segment)].ps;
        if (x >= ps.frameLeft && x < ps.frameLeft + ps.frameWidth)
            return PositionInLine(int(i) + 1, x);
    }
    int best = -1;
    for (size_t i = 0; i < m->lines.size(); ++i) {
        const Line& l = m->lines[i];
        if (l.page < page || l.inFrame)
            continue;
        if (l.page > page)
            break;
        if (l.row >= 0) {
            // In a table row only the lines of the cell under x count.
            const Segment& seg = m->segments[size_t(l.segment)];
            const Row& row = m->rows[size_t(l.row)];
            const bool holds = (x < seg.cellRight || seg.cellRight == row.edges.back()) &&
                               (x >= seg.cellLeft || seg.cellLeft == row.edges.front());
            if (!holds)
                continue;
            best = int(i);
            const bool lastOfCell = i + 1 == m->lines.size() || m->lines[i + 1].segment != l.segment;
            if (yu < row.top + row.height && (yu < l.top + l.height || lastOfCell))
                break;
            continue;
        }
        best = int(i);
        if (yu < l.top + l.height)
            break;
    }
    if (best < 0) {
        // Past the last page's lines: the nearest line before or after.
        best = page < m->lines.front().page ? 0 : int(m->lines.size()) - 1;
        for (size_t i = 0; i < m->lines.size(); ++i)
            if (m->lines[i].page <= page)
                best = int(i);
    }
    return PositionInLine(best + 1, x);
}

void CTextLayout::LineBox(int line, int& page, int& top, int& height, int& x, int& width) const
{
    page = top = height = x = width = 0;
    if (line < 1 || line > int(m->lines.size()))
        return;
    const Line& l = m->lines[size_t(line - 1)];
    page = l.page;
    top = Twips(l.top);
    height = Twips(l.height);
    x = Twips(l.x);
    width = Twips(l.width);
}

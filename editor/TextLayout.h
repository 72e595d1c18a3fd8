// Lays a text document out in lines and pages with Pango, in twips. Each layout has
// its own font map and context, so a layout may live on any thread (one thread at a
// time) and needs no display: fonts come from fontconfig and drawing goes to Cairo
// image surfaces.
#pragma once

#include "editor/TextDocument.h"

#include <cstdint>
#include <memory>
#include <vector>

typedef struct _cairo cairo_t;

class CTextLayout {
public:
    CTextLayout();
    ~CTextLayout();
    CTextLayout(const CTextLayout&) = delete;
    CTextLayout& operator=(const CTextLayout&) = delete;

    // Breaks the text into lines of `width` twips and, when pageHeight is positive,
    // into pages of that height; pageHeight <= 0 gives one endless page. Sizes beyond
    // kMaxLayoutTwips count as that. Work is redone only for what changed since the
    // last call.
    void Update(const CTextDocument& doc, int width, int pageHeight);
    // The same, but only as far as the start of page `pages` (from 0) when the text runs
    // that far: cutting the first page off a long text need not lay out the rest. Every
    // other question wants Update first.
    void UpdatePages(const CTextDocument& doc, int width, int pageHeight, int pages);

    int PageCount() const;                 // at least 1
    // How many times Update broke a text into lines: the costly part, counted so that
    // tests and benchmarks can bound the work of an operation.
    int LineBreakRuns() const;
    // Characters handed to the shaping engine, in all and at the most at once: a long
    // paragraph goes in pieces, so that its work grows with its length and not with the
    // square of it.
    int64_t CharactersShaped() const;
    long LongestShapedText() const;
    long PageStart(int page) const;        // first character of a page; the text length past the last
    int TextHeight() const;                // twips, all lines as one endless page (at most INT32_MAX / 4)
    int TextWidth() const;                 // twips, the widest line (the same)
    int LineCount() const;                 // at least 1
    int LineFromChar(long pos) const;      // counted from 1
    long LineStart(int line) const;        // line counted from 1; -1 outside

    // Where the caret stands before character pos: its page, x from the left margin,
    // top within the page and height, all in twips.
    struct CaretBox {
        int page = 0;
        int x = 0;
        int top = 0;
        int height = 0;
        int line = 1;   // counted from 1
    };
    CaretBox CaretAt(long pos) const;
    // The caret position nearest to a point of a page (twips from the text's origin).
    long PositionFromPoint(int page, int x, int y) const;
    // The caret position on a line (from 1) nearest to x.
    long PositionInLine(int line, int x) const;
    // End of a line for the caret: before the paragraph mark or the blank it broke at,
    // or the text's end on its last line.
    long LineEnd(int line) const;
    // Top, height and width of a line (from 1) in twips; its page through CaretAt.
    void LineBox(int line, int& page, int& top, int& height, int& x, int& width) const;

    // Draws one page with its top left corner at the current origin; the cairo
    // context's transformation maps twips to the target.
    void DrawPage(cairo_t* cr, int page) const;

private:
    void DrawObjects(cairo_t* cr, const void* line, const void* segment, struct _PangoLayoutLine* pl) const;
    struct Impl;
    std::unique_ptr<Impl> m;
};

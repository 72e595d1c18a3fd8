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

    int PageCount() const;                 // at least 1
    long PageStart(int page) const;        // first character of a page; the text length past the last
    int TextHeight() const;                // twips, all lines as one endless page (at most INT32_MAX / 4)
    int TextWidth() const;                 // twips, the widest line (the same)
    int LineCount() const;                 // at least 1
    int LineFromChar(long pos) const;      // counted from 1
    long LineStart(int line) const;        // line counted from 1; -1 outside

    // Draws one page with its top left corner at the current origin; the cairo
    // context's transformation maps twips to the target.
    void DrawPage(cairo_t* cr, int page) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

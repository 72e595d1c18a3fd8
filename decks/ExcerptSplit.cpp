/*
 * Cuts a verse into the text before a match, the match and the text after it, sized for one row.
 * SplitAtMatch locates the match through FindExcerptMatch, measures the three pieces with the
 * caller's font callbacks, and lets FitPart drop words from the outer ends when they are too wide
 * together. The match itself is not shortened.
 */
#include "decks/ExcerptSplit.h"

#include "decks/BiblePassage.h"

namespace {
const wxString kEllipsis = wxT("...");
} // namespace

bool FindExcerptMatch(const wxString& searchText, const wxString& verse, size_t& start, size_t& length)
{
    // Doubled quote marks in the search text stand for single ones, so "God''s" is looked up as
    // "God's".
    wxString pattern = searchText;
    pattern.Replace(wxT("''"), wxT("'"));
    pattern.Replace(wxT("\"\""), wxT("\""));
    return FindBibleMatch(pattern, verse, start, length);
}

wxString FitPart(const wxString& piece, int width, bool before, const CExcerptMeasure& measure)
{
    wxString text = piece;
    while (!text.empty() && measure.normal(text) > width) {
        if (before) {
            // The dots of the previous round come off before the next word is cut, so they never
            // pile up: "in the beginning" becomes "...the beginning", then "...beginning".
            const wxString body = text.StartsWith(kEllipsis) ? text.Mid(kEllipsis.length()) : text;
            const size_t blank = body.find(' ');
            if (blank == wxString::npos) {
                text = kEllipsis + body;
                break;
            }
            text = kEllipsis + body.Mid(blank + 1);
        } else {
            const wxString body = text.EndsWith(kEllipsis) ? text.Left(text.length() - kEllipsis.length()) : text;
            const size_t blank = body.rfind(' ');
            // The last word is kept whole with its dots, so the result can still be wider than
            // asked.
            if (blank == wxString::npos) {
                text = body + kEllipsis;
                break;
            }
            text = body.Left(blank) + kEllipsis;
        }
    }
    return text;
}

CExcerptPieces SplitAtMatch(const wxString& searchText, const wxString& verse, int width,
                            const CExcerptMeasure& measure)
{
    CExcerptPieces pieces;
    pieces.measured = true;
    size_t start = 0, length = 0;
    if (!FindExcerptMatch(searchText, verse, start, length)) {
        pieces.after = FitPart(verse, width, false, measure);
        return pieces;
    }
    pieces.before = verse.Left(start);
    pieces.match = verse.Mid(start, length);
    pieces.after = verse.Mid(start + length);
    const int b = pieces.before.empty() ? 0 : measure.normal(pieces.before);
    const int m = measure.match(pieces.match);
    const int a = pieces.after.empty() ? 0 : measure.normal(pieces.after);
    const auto fits = [&] {
        return (pieces.before.empty() ? 0 : measure.normal(pieces.before)) + m
            + (pieces.after.empty() ? 0 : measure.normal(pieces.after)) <= width;
    };
    // The side that fits beside the match stays whole and the other gets the rest. With width 100,
    // before 30, match 20 and after 80, the after part is cut to 50.
    if (b + m < width) {
        if (a > width - b - m)
            pieces.after = FitPart(pieces.after, width - b - m, false, measure);
    } else if (a + m < width) {
        pieces.before = FitPart(pieces.before, width - a - m, true, measure);
    }
    // Reached when neither side fits whole, or when FitPart kept a word that is too wide. Both
    // sides are cut again from the verse itself, because a piece may already be shortened.
    if (!fits()) {
        const int half = (width - m) / 2;
        pieces.before = FitPart(verse.Left(start), half, true, measure);
        pieces.after = FitPart(verse.Mid(start + length), half, false, measure);
    }
    return pieces;
}

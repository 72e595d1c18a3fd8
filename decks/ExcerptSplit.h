// Splitting a search hit around its match so that the row shows the match with as much
// of the verse on either side as fits.
#pragma once

#include <wx/string.h>

#include <functional>

struct CExcerptPieces {
    wxString before, match, after;
    bool measured = false;
};

// Widths of a text in the normal font and in the match font.
struct CExcerptMeasure {
    std::function<int(const wxString&)> normal;
    std::function<int(const wxString&)> match;
};

// Finds the search text in the verse with the search's own folding (case, quote marks,
// '%' and '_'); start and length in characters of the verse. False when it is not there.
bool FindExcerptMatch(const wxString& searchText, const wxString& verse, size_t& start, size_t& length);

// Shortens the before part from its start, or the after part from its end, word by
// word with "...", until it fits the width in the normal font.
wxString FitPart(const wxString& piece, int width, bool before, const CExcerptMeasure& measure);

// The pieces of the verse for a row of the given width. A match that cannot be placed
// leaves the verse whole (in the after part, shortened at its end).
CExcerptPieces SplitAtMatch(const wxString& searchText, const wxString& verse, int width,
                            const CExcerptMeasure& measure);

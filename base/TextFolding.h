// Quote marks folded to their plain forms, so that a search typed with a plain
// apostrophe finds text set with typographic ones ("Lord's" finds "Lord’s") and the
// other way round. Bible and song searches fold both the typed text and the searched text.
#pragma once

#include <string>
#include <string_view>

// ' for the single marks and apostrophes (‘ ’ ‚ ‛ ′ ʼ ＇), " for the double marks
// (“ ” „ ‟ ″ ＂); every other character unchanged.
char32_t FoldQuoteMark(char32_t c);

// True for ' and " and every mark that folds to one of them.
bool IsQuoteMark(char32_t c);

// ' or " and every mark that folds to it, the plain mark first; empty for any other
// character.
std::u32string_view QuoteMarkForms(char32_t plain);

// The UTF-8 text with its quote marks folded; every other byte, malformed ones included,
// is kept as it is. The result is shorter where a mark was folded.
std::string FoldQuoteMarks(std::string_view utf8);

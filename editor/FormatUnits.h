// Sizes and lengths as the text tools show and take them (points, with tenths), the size
// lists of the font boxes, the line-spacing choices of the paragraph dialog, and the
// faces the font boxes offer.
#pragma once

#include "editor/FormatRecords.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

// "12.5" for 250 twips, "12" for 240.
wxString FormatTwipsAsPoints(int32_t twips);
// A typed size in points (a fraction allowed) as twips; false when it is no number.
bool ParseTypedPoints(const wxString& text, int& twips);

struct SizeListItem {
    wxString text;
    int twips = 0;
};
struct SizeList {
    std::vector<SizeListItem> items;
    int selected = -1;
};
// The size list of a table (points) for a current size in twips (0 none): a current size
// off the table is put in its place and selected.
SizeList BuildSizeList(const std::vector<int>& tablePoints, int currentTwips);

// The families of the screen's scalable fonts (bitmap fonts are left out), sorted.
const std::vector<wxString>& ScalableFontFamilies();

// ---------------------------------------------------------------- font dialog

// Sizes in points of the font dialog's list.
const std::vector<int>& FontDialogSizeTable();
// A typed size of the font dialog: points rounded to the nearest half point, within 1 to
// 1638 points; false (size unchanged) otherwise.
bool ParseFontDialogSize(const wxString& text, int& twips);
// The font style list: 0 regular, 1 italic, 2 bold, 3 bold italic.
int FontStyleIndex(const CHARFORMAT2W& cf);   // -1 when bold or italic is mixed
void SetFontStyleIndex(CHARFORMAT2W& cf, int index);
// The underline list: 0 none, 1 single, 2 words only, 3 double.
int UnderlineIndex(const CHARFORMAT2W& cf);   // -1 when mixed
void SetUnderlineIndex(CHARFORMAT2W& cf, int index);

// ---------------------------------------------------------------- paragraph dialog

// A length in points with at most one decimal ("-3.5"); typed lengths in points are
// brought within the layout's range. False when the text is no number.
wxString FormatTwipsAsLength(int32_t twips);
bool ParseLength(const wxString& text, int32_t& twips);

// The paragraph's indents as the dialog shows them: the left edge of its lines and the
// first line's indent from there (negative hangs).
int32_t ParagraphLeftIndent(const ParaFormatRecord& pf);
int32_t ParagraphFirstLineIndent(const ParaFormatRecord& pf);
void SetParagraphIndents(ParaFormatRecord& pf, int32_t left, int32_t firstLine);

// The line-spacing value as the dialog shows it: points for "at least" and "exactly",
// lines for "multiple" (the rule of twentieths of a line), nothing for the others.
wxString FormatLineSpacingValue(uint8_t rule, int32_t value);
// A typed value for a rule; false when it is no number or not above 0.
bool ParseLineSpacingValue(uint8_t rule, const wxString& text, int32_t& value);
// Whether a rule takes a value.
bool LineSpacingTakesValue(uint8_t rule);

/*
 * Translates between the twips and flag bits of the format records and the text and list indices
 * that the font and paragraph tools show. Typed text passes through ParseNumber, is scaled to the
 * stored unit and range-checked before it is cast to an integer; the output is left alone when
 * parsing fails. The index and indent functions come in pairs, a reader and a setter, which must
 * change together so that a stored choice reads back as the same one.
 */
#include "editor/FormatUnits.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {
// Tries the C locale's decimal point first and the current locale's form second, so "12.5" works
// everywhere and "12,5" where the comma is the decimal sign. Infinities and NaN are refused.
bool ParseNumber(const wxString& text, double& number)
{
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    return !trimmed.empty() && (trimmed.ToCDouble(&number) || trimmed.ToDouble(&number)) && std::isfinite(number);
}

// Twentieths of a typed number, rounded; false beyond the layout's range.
bool ParseTwentieths(const wxString& text, int32_t& twentieths)
{
    double number = 0;
    if (!ParseNumber(text, number))
        return false;
    const double value = std::round(number * 20);
    // Written as a negated range so that the cast below stays defined. Values inside it are still
    // clamped: "20000" gives 400000, which becomes 262144.
    if (!(value <= 2e9 && value >= -2e9))
        return false;
    twentieths = ClampLayoutTwips(int64_t(value));
    return true;
}
} // namespace

wxString FormatTwipsAsPoints(int32_t twips)
{
    wxString text = wxString::Format("%d", twips / 20);
    // Tenths are cut off, not rounded: 259 twips give 12 and 19 / 2 = 9, so "12.9". A negative
    // remainder would show no tenth, which is why FormatTwipsAsLength passes the magnitude.
    const int tenth = (twips % 20) / 2;
    if (tenth > 0)
        text += wxString::Format(".%d", tenth);
    return text;
}

bool ParseTypedPoints(const wxString& text, int& twips)
{
    double points = 0;
    if (!ParseNumber(text, points))
        return false;
    const double value = points * 20;
    if (!(value <= 2e9 && value >= -2e9))
        return false;
    // The cast drops the fraction: "12.34" is 246.8 and becomes 246 twips.
    twips = int(value);
    return true;
}

SizeList BuildSizeList(const std::vector<int>& table, int current)
{
    SizeList list;
    auto add = [&](int twips, bool select) {
        // Taken before the push, so it is the index of the item about to be added.
        if (select)
            list.selected = int(list.items.size());
        list.items.push_back({FormatTwipsAsPoints(twips), twips});
    };
    // A size below the first entry has to go in ahead of the loop, which only inserts after an
    // entry.
    if (current > 0 && !table.empty() && current < table.front() * 20)
        add(current, true);
    for (size_t i = 0; i < table.size(); ++i) {
        const int entry = table[i] * 20;
        add(entry, current == entry);
        const bool last = i + 1 == table.size();
        // For a table of 8 and 9 points and a current size of 170 twips, 160 is added, then 170
        // because it lies below 180, then 180; selected is 1.
        if (current > entry && (last || current < table[i + 1] * 20))
            add(current, true);
    }
    return list;
}

const std::vector<wxString>& ScalableFontFamilies()
{
    // Built once, on the first call, so fonts installed later do not appear while the program
    // runs. The set sorts the names and merges the repeats that come from a family's several
    // styles.
    static const std::vector<wxString> families = [] {
        std::set<wxString> names;
        // Fontconfig's argument list ends at a null pointer; the cast makes sure a pointer is
        // passed through the variadic call.
        FcPattern* pattern = FcPatternBuild(nullptr, FC_SCALABLE, FcTypeBool, FcTrue, static_cast<char*>(nullptr));
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr));
        if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
            for (int i = 0; i < set->nfont; ++i) {
                FcChar8* family = nullptr;
                // The string belongs to the pattern, so it is copied into names before the font
                // set is destroyed.
                if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
                    names.insert(wxString::FromUTF8(reinterpret_cast<const char*>(family)));
            }
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        return std::vector<wxString>(names.begin(), names.end());
    }();
    return families;
}

// ---------------------------------------------------------------- font dialog

const std::vector<int>& FontDialogSizeTable()
{
    static const std::vector<int> table{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
    return table;
}

bool ParseFontDialogSize(const wxString& text, int& twips)
{
    double points = 0;
    if (!ParseNumber(text, points))
        return false;
    const double halves = std::round(points * 2);
    // Rounding comes before this check, so "0.75" becomes 2 halves and passes as 1 point. The
    // upper bound is 3276 halves; a half point is 10 twips.
    if (!(halves >= 2 && halves <= 2.0 * kMaxFontTwips / 20))
        return false;
    twips = int(halves) * 10;
    return true;
}

int FontStyleIndex(const CHARFORMAT2W& cf)
{
    if ((cf.dwMask & (CFM_BOLD | CFM_ITALIC)) != (CFM_BOLD | CFM_ITALIC))
        return -1;
    return ((cf.dwEffects & CFE_BOLD) ? 2 : 0) + ((cf.dwEffects & CFE_ITALIC) ? 1 : 0);
}

// Marks both bits as set in the mask, so the style is no longer mixed. The -1 of FontStyleIndex
// must not be passed in: its low bits would turn on bold and italic.
void SetFontStyleIndex(CHARFORMAT2W& cf, int index)
{
    cf.dwMask |= CFM_BOLD | CFM_ITALIC;
    cf.dwEffects &= ~(CFE_BOLD | CFE_ITALIC);
    if (index & 2)
        cf.dwEffects |= CFE_BOLD;
    if (index & 1)
        cf.dwEffects |= CFE_ITALIC;
}

// Records carry none and single underlines with the underline bit, words-only and double
// ones with the underline kind alone.
int UnderlineIndex(const CHARFORMAT2W& cf)
{
    // The underline bit takes precedence; the kind is consulted only when that bit is absent from
    // the mask.
    if (cf.dwMask & CFM_UNDERLINE)
        return (cf.dwEffects & CFE_UNDERLINE) ? 1 : 0;
    if (!(cf.dwMask & CFM_UNDERLINETYPE))
        return -1;
    switch (cf.bUnderlineType) {
    case CFU_UNDERLINE: return 1;
    case CFU_UNDERLINEWORD: return 2;
    case CFU_UNDERLINEDOUBLE: return 3;
    default: return 0;
    }
}

void SetUnderlineIndex(CHARFORMAT2W& cf, int index)
{
    static constexpr uint8_t kinds[] = {CFU_UNDERLINENONE, CFU_UNDERLINE, CFU_UNDERLINEWORD, CFU_UNDERLINEDOUBLE};
    index = std::clamp(index, 0, 3);
    cf.bUnderlineType = kinds[index];
    cf.dwEffects &= ~CFE_UNDERLINE;
    // Exactly one of the two mask bits is left set, so UnderlineIndex reads the same index back.
    // Leaving both set would make a double underline read as none.
    if (index < 2) {
        cf.dwMask = (cf.dwMask | CFM_UNDERLINE) & ~CFM_UNDERLINETYPE;
        if (index == 1)
            cf.dwEffects |= CFE_UNDERLINE;
    } else {
        cf.dwMask = (cf.dwMask | CFM_UNDERLINETYPE) & ~CFM_UNDERLINE;
    }
}

// ---------------------------------------------------------------- paragraph dialog

wxString FormatTwipsAsLength(int32_t twips)
{
    const wxString text = FormatTwipsAsPoints(twips < 0 ? -twips : twips);
    // The sign is dropped when the magnitude shows as "0", so -1 twip does not become "-0".
    return twips < 0 && text != "0" ? "-" + text : text;
}

bool ParseLength(const wxString& text, int32_t& twips)
{
    return ParseTwentieths(text, twips);
}

int32_t ParagraphLeftIndent(const ParaFormatRecord& pf)
{
    return ClampLayoutTwips(int64_t(pf.dxStartIndent) + pf.dxOffset);
}

int32_t ParagraphFirstLineIndent(const ParaFormatRecord& pf)
{
    return ClampLayoutTwips(-int64_t(pf.dxOffset));
}

// As used here, dxStartIndent is the first line's edge and dxOffset the distance from it to the
// other lines. A left of 720 with a first line of -360 stores offset 360 and start 360, and the
// two readers above return 720 and -360.
void SetParagraphIndents(ParaFormatRecord& pf, int32_t left, int32_t firstLine)
{
    left = ClampLayoutTwips(left);
    firstLine = ClampLayoutTwips(firstLine);
    pf.dwMask |= PFM_OFFSETINDENT | PFM_OFFSET;
    pf.dxOffset = -firstLine;
    pf.dxStartIndent = ClampLayoutTwips(int64_t(left) + firstLine);
}

bool LineSpacingTakesValue(uint8_t rule)
{
    return rule == LineSpacingAtLeast || rule == LineSpacingExactly || rule == LineSpacingTwentieths;
}

wxString FormatLineSpacingValue(uint8_t rule, int32_t value)
{
    if (!LineSpacingTakesValue(rule))
        return wxString();
    if (rule != LineSpacingTwentieths)
        return FormatTwipsAsPoints(std::max(0, value));
    // Twentieths of a line as lines with up to two decimals.
    const int v = std::max(0, value);
    wxString text = wxString::Format("%d", v / 20);
    // One twentieth is five hundredths: 23 gives "1.15", 30 gives "1.5", and 21 needs the padded
    // form for "1.05".
    if (const int hundredths = (v % 20) * 5; hundredths > 0)
        text += hundredths % 10 ? wxString::Format(".%02d", hundredths) : wxString::Format(".%d", hundredths / 10);
    return text;
}

bool ParseLineSpacingValue(uint8_t rule, const wxString& text, int32_t& value)
{
    if (!LineSpacingTakesValue(rule))
        return false;
    // Points are kept as twips and lines in twentieths of a line: both twentieths.
    int32_t twentieths = 0;
    // The test sees the rounded value, so "0.02" lines, 0.4 twentieths, is refused as 0.
    if (!ParseTwentieths(text, twentieths) || twentieths <= 0)
        return false;
    value = twentieths;
    return true;
}

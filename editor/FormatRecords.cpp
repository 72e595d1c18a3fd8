/*
 * Converts face names between wxString and the record's fixed UTF-16 array, and fills character
 * and paragraph records with their defaults.
 */
#include "editor/FormatRecords.h"

#include <algorithm>
#include <cstring>

wxString GetFaceName(const CHARFORMAT2W& cf)
{
    wxString face;
    // The bound stops the loop when a record's name fills all 32 units without a terminator.
    for (size_t i = 0; i < 32 && cf.szFaceName[i] != 0; ++i)
        face += wxUniChar(static_cast<unsigned>(cf.szFaceName[i]));
    return face;
}

void SetFaceName(CHARFORMAT2W& cf, const wxString& face)
{
    // Zeroing the whole array supplies the terminator and leaves no remains of a longer name,
    // which would upset comparison and raw bytes.
    std::memset(cf.szFaceName, 0, sizeof(cf.szFaceName));
    size_t n = 0;
    for (auto it = face.begin(); it != face.end() && n < 31; ++it) {
        const unsigned c = static_cast<unsigned>((*it).GetValue());
        if (c > 0xFFFF) {
            // A surrogate pair is stored whole or not at all. U+1F600 gives v = 0xF600 and the
            // units 0xD83D, 0xDE00.
            if (n + 2 > 31)
                break;
            const unsigned v = c - 0x10000;
            cf.szFaceName[n++] = static_cast<char16_t>(0xD800 + (v >> 10));
            cf.szFaceName[n++] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            cf.szFaceName[n++] = static_cast<char16_t>(c);
        }
    }
}

void InitDefaultCharFormat(CHARFORMAT2W& cf)
{
    cf = CHARFORMAT2W{};
    cf.cbSize = sizeof(CHARFORMAT2W);
    cf.dwMask = 0xE000000F;
    cf.yHeight = 440;
    cf.crTextColor = 0xFFFFFF;
    SetFaceName(cf, wxS("Arial"));
    cf.crBackColor = 0;
    cf.bUnderlineType = 255;
}

void InitParaFormat(ParaFormatRecord& pf)
{
    pf.dwMask = 0x800001CF;
    pf.wNumbering = 0;
    pf.dxStartIndent = 0;
    pf.dxRightIndent = 0;
    pf.dxOffset = 0;
    pf.wAlignment = PFA_LEFT;
    pf.dySpaceBefore = 0;
    pf.dySpaceAfter = 0;
    pf.dyLineSpacing = 0;
    pf.bLineSpacingRule = 0;
}

int GetParaAlignmentIndex(const ParaFormatRecord& pf)
{
    return (pf.dwMask & PFM_ALIGNMENT) ? pf.wAlignment - 1 : -1;
}

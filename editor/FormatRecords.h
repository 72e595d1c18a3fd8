// The character and paragraph format records shared by the text control, the cue
// text layouts and the stored cue records. The character format keeps the byte layout
// of the Windows rich-edit record (116 bytes) because scripts and song libraries
// written by the Windows program carry it as raw bytes (text tags, clipboard data).
#pragma once

#include <cstddef>
#include <cstdint>

// Character format mask bits.
constexpr uint32_t CFM_BOLD = 0x00000001;
constexpr uint32_t CFM_ITALIC = 0x00000002;
constexpr uint32_t CFM_UNDERLINE = 0x00000004;
constexpr uint32_t CFM_STRIKEOUT = 0x00000008;
constexpr uint32_t CFM_UNDERLINETYPE = 0x00800000;
constexpr uint32_t CFM_BACKCOLOR = 0x04000000;
constexpr uint32_t CFM_OFFSET = 0x10000000;
constexpr uint32_t CFM_FACE = 0x20000000;
constexpr uint32_t CFM_COLOR = 0x40000000;
constexpr uint32_t CFM_SIZE = 0x80000000;

// Character effect bits.
constexpr uint32_t CFE_BOLD = 0x00000001;
constexpr uint32_t CFE_ITALIC = 0x00000002;
constexpr uint32_t CFE_UNDERLINE = 0x00000004;
constexpr uint32_t CFE_STRIKEOUT = 0x00000008;
constexpr uint32_t CFE_AUTOCOLOR = 0x40000000;

// Underline types carried with CFM_UNDERLINETYPE.
constexpr uint8_t CFU_UNDERLINENONE = 0;
constexpr uint8_t CFU_UNDERLINE = 1;
constexpr uint8_t CFU_UNDERLINEWORD = 2;
constexpr uint8_t CFU_UNDERLINEDOUBLE = 3;

// Paragraph format mask bits.
constexpr uint32_t PFM_STARTINDENT = 0x00000001;
constexpr uint32_t PFM_RIGHTINDENT = 0x00000002;
constexpr uint32_t PFM_OFFSET = 0x00000004;
constexpr uint32_t PFM_ALIGNMENT = 0x00000008;
constexpr uint32_t PFM_SPACEBEFORE = 0x00000040;
constexpr uint32_t PFM_SPACEAFTER = 0x00000080;
constexpr uint32_t PFM_LINESPACING = 0x00000100;
constexpr uint32_t PFM_OFFSETINDENT = 0x80000000;

// Paragraph alignments.
constexpr uint16_t PFA_LEFT = 1;
constexpr uint16_t PFA_RIGHT = 2;
constexpr uint16_t PFA_CENTER = 3;
constexpr uint16_t PFA_JUSTIFY = 4;

// Line-spacing rules: single, one and a half, double, at least, exactly, twentieths of a line.
constexpr uint8_t LineSpacingSingle = 0;
constexpr uint8_t LineSpacingOneAndHalf = 1;
constexpr uint8_t LineSpacingDouble = 2;
constexpr uint8_t LineSpacingAtLeast = 3;
constexpr uint8_t LineSpacingExactly = 4;
constexpr uint8_t LineSpacingTwentieths = 5;

// The largest size, margin, indent or position in twips that the text layout holds: its
// coordinates are 1/1024 twips in an int, and a line adds several of them up. Every
// value from a file or a caller is brought within these before any arithmetic.
constexpr int32_t kMaxLayoutTwips = int32_t(1) << 18;   // 182 inches
// The largest character height, 1638 points.
constexpr int32_t kMaxFontTwips = 32760;
constexpr int32_t ClampLayoutTwips(int64_t twips)
{
    return twips < -kMaxLayoutTwips ? -kMaxLayoutTwips : twips > kMaxLayoutTwips ? kMaxLayoutTwips : int32_t(twips);
}

// Colours are 0x00BBGGRR.
constexpr uint32_t MakeColorRef(uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}

// The rich-edit character format in its wide-character form, in the Windows layout.
struct CHARFORMAT2W {
    uint32_t cbSize = 116;
    uint32_t dwMask = 0;
    uint32_t dwEffects = 0;
    int32_t yHeight = 0;      // twips
    int32_t yOffset = 0;      // twips; negative is subscript
    uint32_t crTextColor = 0;
    uint8_t bCharSet = 0;
    uint8_t bPitchAndFamily = 0;
    char16_t szFaceName[32] = {};
    uint16_t wWeight = 0;     // carried along, never read
    int16_t sSpacing = 0;     // carried along, never read
    uint16_t wPadding = 0;    // the record's alignment gap, kept zero so raw bytes are stable
    uint32_t crBackColor = 0;
    uint32_t lcid = 0;
    uint32_t dwReserved = 0;
    int16_t sStyle = 0;
    uint16_t wKerning = 0;
    uint8_t bUnderlineType = 0;
    uint8_t bAnimation = 0;
    uint8_t bRevAuthor = 0;
    uint8_t bReserved1 = 0;
    bool operator==(const CHARFORMAT2W&) const = default;
};
static_assert(sizeof(CHARFORMAT2W) == 116);
static_assert(offsetof(CHARFORMAT2W, szFaceName) == 26);
static_assert(offsetof(CHARFORMAT2W, crBackColor) == 96);
static_assert(offsetof(CHARFORMAT2W, bUnderlineType) == 112);

// The program's compact paragraph format (40 bytes in memory).
struct ParaFormatRecord {
    uint32_t dwMask = 0;
    uint16_t wNumbering = 0;
    int32_t dxStartIndent = 0;   // twips
    int32_t dxRightIndent = 0;
    int32_t dxOffset = 0;        // first line relative to the start indent
    uint16_t wAlignment = 0;
    int32_t dySpaceBefore = 0;
    int32_t dySpaceAfter = 0;
    int32_t dyLineSpacing = 0;
    uint8_t bLineSpacingRule = 0;
    bool operator==(const ParaFormatRecord&) const = default;
};
static_assert(sizeof(ParaFormatRecord) == 40);

#include <wx/string.h>

// Face name of a character format (at most 31 characters are kept).
wxString GetFaceName(const CHARFORMAT2W& cf);
void SetFaceName(CHARFORMAT2W& cf, const wxString& face);

// The default cue font: mask 0xE000000F, 22 point (440 twips), white, "Arial",
// back colour 0, underline type 255.
void InitDefaultCharFormat(CHARFORMAT2W& cf);
// Mask 0x800001CF, numbering 0, no indents, left aligned, single spacing.
void InitParaFormat(ParaFormatRecord& pf);
// Alignment - 1 (0 left, 1 right, 2 centre, 3 justified) when the alignment bit is set, else -1.
int GetParaAlignmentIndex(const ParaFormatRecord& pf);

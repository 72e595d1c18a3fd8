/*
 * Carries character formats, paragraph formats and text effects between memory and the archive or
 * XML, and fonts to and from the profile. Each binary Store has a Load that reads the same fields
 * in the same order, the later ones only from version 30. Archive and XML loads of character and
 * paragraph formats end in ClampToLayout, so file values are brought into range. The Merge
 * functions have two phases: collecting clears mask bits where formats differ, applying copies the
 * attributes whose bits are still set. Rectangle scaling, a background colour rule and the
 * empty-number text rule close the code.
 */
#include "model/TextFormat.h"

#include "base/XmlExchange.h"
#include "media/MediaData.h"
#include "platform/Archive.h"
#include "platform/Profile.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kSplitVersion = 30;   // archive version that added the later fields

// Compares the whole array, including what follows the terminating null, so two faces count as the
// same only when their unused tails match too.
bool SameFace(const CHARFORMAT2W& a, const CHARFORMAT2W& b)
{
    return std::memcmp(a.szFaceName, b.szFaceName, sizeof(a.szFaceName)) == 0;
}

// Updates one effect bit of `other` from `from`; true when it changed.
bool CopyEffect(const CHARFORMAT2W& from, CHARFORMAT2W& other, uint32_t bit)
{
    if ((from.dwEffects & bit) == (other.dwEffects & bit))
        return false;
    other.dwEffects = (other.dwEffects & ~bit) | (from.dwEffects & bit);
    return true;
}

template <typename T>
bool CopyIfDifferent(const T& from, T& to)
{
    if (from == to)
        return false;
    to = from;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Binary forms

void StoreCharFormat(const CHARFORMAT2W& cf, CArchive& ar, int version)
{
    ar << GetFaceName(cf);
    ar << cf.dwEffects << cf.yHeight << cf.yOffset << cf.crTextColor;
    ar << cf.bCharSet << cf.bPitchAndFamily;
    if (version >= kSplitVersion)
        ar << cf.dwMask << cf.crBackColor << cf.bUnderlineType;
}

void ClampToLayout(CHARFORMAT2W& cf)
{
    cf.yHeight = std::clamp(cf.yHeight, int32_t(0), kMaxFontTwips);
    cf.yOffset = ClampLayoutTwips(cf.yOffset);
}

void ClampToLayout(ParaFormatRecord& pf)
{
    for (int32_t* twips : {&pf.dxStartIndent, &pf.dxRightIndent, &pf.dxOffset})
        *twips = ClampLayoutTwips(*twips);
    // Spacings have a floor of 0, so -200 becomes 0; the indents above go through ClampLayoutTwips
    // instead.
    for (int32_t* twips : {&pf.dySpaceBefore, &pf.dySpaceAfter, &pf.dyLineSpacing})
        *twips = std::clamp(*twips, int32_t(0), kMaxLayoutTwips);
}

void LoadCharFormat(CHARFORMAT2W& cf, CArchive& ar, int version)
{
    wxString face;
    ar >> face;
    // The cut to 31 characters leaves room for the terminating null in the 32-character
    // szFaceName.
    SetFaceName(cf, face.Left(31));
    ar >> cf.dwEffects >> cf.yHeight >> cf.yOffset >> cf.crTextColor;
    ar >> cf.bCharSet >> cf.bPitchAndFamily;
    // For an older record the mask, back colour and underline type keep what cf held before the
    // call, so the caller has to give them sensible values first.
    if (version >= kSplitVersion)
        ar >> cf.dwMask >> cf.crBackColor >> cf.bUnderlineType;
    ClampToLayout(cf);
}

void StoreParaFormat(const ParaFormatRecord& pf, CArchive& ar, int version)
{
    ar << pf.wNumbering << pf.dxStartIndent << pf.dxRightIndent << pf.dxOffset << pf.wAlignment;
    if (version >= kSplitVersion)
        ar << pf.dwMask << pf.dySpaceBefore << pf.dySpaceAfter << pf.dyLineSpacing << pf.bLineSpacingRule;
}

void LoadParaFormat(ParaFormatRecord& pf, CArchive& ar, int version)
{
    ar >> pf.wNumbering >> pf.dxStartIndent >> pf.dxRightIndent >> pf.dxOffset >> pf.wAlignment;
    // As with characters, an older record leaves the mask and the spacing fields of pf at the
    // caller's values.
    if (version >= kSplitVersion)
        ar >> pf.dwMask >> pf.dySpaceBefore >> pf.dySpaceAfter >> pf.dyLineSpacing >> pf.bLineSpacingRule;
    ClampToLayout(pf);
}

// The two shadow offsets share one 32-bit value, each biased to stay positive; the
// older form biased by 35 and stored the vertical offset upside down.
void StoreTextEffect(const TextEffect& te, CArchive& ar, int version)
{
    int32_t type = te.TextEffectType;
    uint32_t packed;
    if (version >= kSplitVersion) {
        // ShadowX 3 and ShadowY -2 become 15 and 10, packed as 0x000A000F. Each half has 16 bits,
        // so an offset must be at least -12 to read back as written.
        packed = (uint32_t(te.ShadowX + 12) & 0xFFFF) | ((uint32_t(te.ShadowY + 12) & 0xFFFF) << 16);
    } else {
        // The same offsets 3 and -2 become 38 and 37 here, packed as 0x00250026. The vertical
        // value is subtracted, so ShadowY must not exceed 35.
        packed = (uint32_t(te.ShadowX + 35) & 0xFFFF) | ((uint32_t(35 - te.ShadowY) & 0xFFFF) << 16);
        // The older form knows one effect at a time; outline wins.
        if ((type & (TextEffectShadow | TextEffectOutline)) == (TextEffectShadow | TextEffectOutline))
            type &= ~TextEffectShadow;
    }
    ar << type << packed << te.ShadowColor << te.OutlineWidth << te.OutlineColor;
    if (version >= kSplitVersion)
        ar << te.ShadowOpacity << te.OutlineOpacity;
}

void LoadTextEffect(TextEffect& te, CArchive& ar, int version)
{
    uint32_t packed = 0;
    ar >> te.TextEffectType >> packed >> te.ShadowColor >> te.OutlineWidth >> te.OutlineColor;
    const int32_t low = int32_t(packed & 0xFFFF);
    const int32_t high = int32_t(packed >> 16);
    if (version >= kSplitVersion) {
        te.ShadowX = low - 12;
        te.ShadowY = high - 12;
        // Older records carry no opacities; te then keeps the ones it had.
        ar >> te.ShadowOpacity >> te.OutlineOpacity;
    } else {
        // Undoes the older packing: halves of 38 and 37 give ShadowX 38 - 35 = 3 and ShadowY 35 -
        // 37 = -2.
        te.ShadowX = low - 35;
        te.ShadowY = 35 - high;
    }
}

// ---------------------------------------------------------------------------
// Merge

int MergeCharFormat(CHARFORMAT2W& collected, CHARFORMAT2W& other, bool collect)
{
    // Collecting only clears bits and leaves the values of collected alone, so over a run of calls
    // a bit stays set only while the formats agree. Heights of 240, 240 and 280 leave CFM_SIZE
    // clear. The caller supplies collected with its starting values and mask.
    if (collect) {
        uint32_t& mask = collected.dwMask;
        const uint32_t diff = collected.dwEffects ^ other.dwEffects;
        if (diff & CFE_BOLD)
            mask &= ~CFM_BOLD;
        if (diff & CFE_ITALIC)
            mask &= ~CFM_ITALIC;
        if (diff & CFE_STRIKEOUT)
            mask &= ~CFM_STRIKEOUT;
        // A format that uses the underline type cannot be summed up by the plain underline flag,
        // so that flag is dropped even when the effect bits agree.
        if ((diff & CFE_UNDERLINE) || (other.dwMask & CFM_UNDERLINETYPE))
            mask &= ~CFM_UNDERLINE;
        if (collected.bUnderlineType != other.bUnderlineType)
            mask &= ~CFM_UNDERLINETYPE;
        if (collected.yHeight != other.yHeight)
            mask &= ~CFM_SIZE;
        if (!SameFace(collected, other))
            mask &= ~CFM_FACE;
        if (collected.crTextColor != other.crTextColor)
            mask &= ~CFM_COLOR;
        if (collected.yOffset != other.yOffset)
            mask &= ~CFM_OFFSET;
        return 0;
    }

    // Applying goes the other way: attributes whose bit is set in collected are copied into other,
    // the rest keep their values. The dwMask of other changes only in its two underline bits and
    // its offset bit.
    const uint32_t mask = collected.dwMask;
    bool changed = false;
    if (mask & CFM_BOLD)
        changed |= CopyEffect(collected, other, CFE_BOLD);
    if (mask & CFM_ITALIC)
        changed |= CopyEffect(collected, other, CFE_ITALIC);
    if (mask & CFM_STRIKEOUT)
        changed |= CopyEffect(collected, other, CFE_STRIKEOUT);

    // The plain underline bit and the underline type bit exclude each other in other, so setting
    // one removes the other.
    if (mask & CFM_UNDERLINE) {
        if (other.dwMask & CFM_UNDERLINETYPE) {
            other.dwMask &= ~CFM_UNDERLINETYPE;
            changed = true;
        }
        // Two cases count as a change: the plain underline bit was not set in other yet, or the
        // underline effect itself differs.
        if (!(other.dwMask & CFM_UNDERLINE) || ((collected.dwEffects ^ other.dwEffects) & CFE_UNDERLINE)) {
            other.dwMask |= CFM_UNDERLINE;
            CopyEffect(collected, other, CFE_UNDERLINE);
            changed = true;
        }
    } else if (other.dwMask & CFM_UNDERLINE) {
        other.dwMask &= ~CFM_UNDERLINE;
        changed = true;
    }

    // This runs after the plain underline step, so when collected has both bits set the type wins:
    // the step above cleared the type bit in other, and here it is set again and CFM_UNDERLINE
    // removed.
    if (mask & CFM_UNDERLINETYPE) {
        if (collected.bUnderlineType != other.bUnderlineType || !(other.dwMask & CFM_UNDERLINETYPE)) {
            other.bUnderlineType = collected.bUnderlineType;
            other.dwMask = (other.dwMask | CFM_UNDERLINETYPE) & ~CFM_UNDERLINE;
            changed = true;
        }
    } else if (other.dwMask & CFM_UNDERLINETYPE) {
        other.dwMask &= ~CFM_UNDERLINETYPE;
        changed = true;
    }

    if ((mask & CFM_FACE) && !SameFace(collected, other)) {
        std::memcpy(other.szFaceName, collected.szFaceName, sizeof(other.szFaceName));
        changed = true;
    }
    if (mask & CFM_SIZE)
        changed |= CopyIfDifferent(collected.yHeight, other.yHeight);
    if (mask & CFM_COLOR)
        changed |= CopyIfDifferent(collected.crTextColor, other.crTextColor);

    if (mask & CFM_OFFSET) {
        if (!(other.dwMask & CFM_OFFSET) || other.yOffset != collected.yOffset) {
            other.dwMask |= CFM_OFFSET;
            other.yOffset = collected.yOffset;
            changed = true;
        }
    } else {
        // Unlike the underline bits, dropping this bit does not by itself make the result 2.
        other.dwMask &= ~CFM_OFFSET;
    }
    return changed ? 2 : 0;
}

// Follows the two phases of MergeCharFormat: collecting clears bits in collected.dwMask and
// returns 0, applying copies the fields whose bits are set and returns 2 if a value changed. The
// dwMask of other is left alone in both.
int MergeParaFormat(ParaFormatRecord& collected, ParaFormatRecord& other, bool collect)
{
    // Line spacing values only matter for the rules that carry a measure.
    auto spacingDiffers = [](const ParaFormatRecord& a, const ParaFormatRecord& b) {
        return a.bLineSpacingRule != b.bLineSpacingRule ||
               (a.bLineSpacingRule > LineSpacingAtLeast && a.dyLineSpacing != b.dyLineSpacing);
    };
    struct Field { uint32_t bit; int32_t ParaFormatRecord::*member; };
    // Both phases walk this table, so a further int32_t field with its own mask bit needs just one
    // more row.
    static constexpr Field kFields[] = {
        {PFM_STARTINDENT, &ParaFormatRecord::dxStartIndent}, {PFM_RIGHTINDENT, &ParaFormatRecord::dxRightIndent},
        {PFM_OFFSET, &ParaFormatRecord::dxOffset},           {PFM_SPACEBEFORE, &ParaFormatRecord::dySpaceBefore},
        {PFM_SPACEAFTER, &ParaFormatRecord::dySpaceAfter},
    };

    if (collect) {
        if (collected.wAlignment != other.wAlignment)
            collected.dwMask &= ~PFM_ALIGNMENT;
        for (const Field& f : kFields)
            if (collected.*f.member != other.*f.member)
                collected.dwMask &= ~f.bit;
        if (spacingDiffers(collected, other))
            collected.dwMask &= ~PFM_LINESPACING;
        return 0;
    }

    bool changed = false;
    if (collected.dwMask & PFM_ALIGNMENT)
        changed |= CopyIfDifferent(collected.wAlignment, other.wAlignment);
    for (const Field& f : kFields)
        if (collected.dwMask & f.bit)
            changed |= CopyIfDifferent(collected.*f.member, other.*f.member);
    // The measure and its rule are copied together, since dyLineSpacing is read according to the
    // rule.
    if ((collected.dwMask & PFM_LINESPACING) && spacingDiffers(collected, other)) {
        other.dyLineSpacing = collected.dyLineSpacing;
        other.bLineSpacingRule = collected.bLineSpacingRule;
        changed = true;
    }
    return changed ? 2 : 0;
}

// ---------------------------------------------------------------------------
// XML

void ExchangeCharFormat(CHARFORMAT2W& cf, const std::string& name, bool save, pugi::xml_node parent)
{
    pugi::xml_node node = ExchangeXmlNode(name, save, parent);
    // Unsigned fields travel through int32_t copies, as the exchange function takes signed
    // numbers. The bits survive the casts: 0xE000000F becomes -536870897 and turns back into the
    // same mask.
    int32_t mask = int32_t(cf.dwMask);
    // The mask is optional because a missing number reads as 0, and 0 is what selects the fallback
    // for older files below.
    ExchangeIntProperty(mask, "Mask", save, node, true);
    wxString face = GetFaceName(cf);
    ExchangeXmlString(face, "Face", save, node);
    int32_t effects = int32_t(cf.dwEffects);
    ExchangeIntProperty(effects, "Effects", save, node);
    if (!save) {
        cf.dwMask = uint32_t(mask);
        cf.dwEffects = uint32_t(effects);
        // Older files carry no mask: their formats meant every attribute, never automatic colour.
        if (cf.dwMask == 0) {
            cf.dwMask = 0xE000000F;
            cf.dwEffects &= ~CFE_AUTOCOLOR;
        }
        SetFaceName(cf, face.Left(31));
    }
    ExchangeIntProperty(cf.yHeight, "Height", save, node);
    ExchangeIntProperty(cf.yOffset, "Offset", save, node);
    int32_t color = int32_t(cf.crTextColor);
    ExchangeIntProperty(color, "Color", save, node);
    ExchangeByteProperty(cf.bCharSet, "CharSet", save, node);
    ExchangeByteProperty(cf.bPitchAndFamily, "PitchAndFamily", save, node);
    int32_t back = int32_t(cf.crBackColor);
    ExchangeIntProperty(back, "BackColor", save, node, true);
    ExchangeByteProperty(cf.bUnderlineType, "UnderlineType", save, node, true);
    if (!save) {
        cf.crTextColor = uint32_t(color);
        cf.crBackColor = uint32_t(back);
        // Clamping is done on load only; a save writes the values of cf as they stand.
        ClampToLayout(cf);
    }
}

void ExchangeParaFormat(ParaFormatRecord& pf, const std::string& name, bool save, pugi::xml_node parent,
                        bool fieldsOptional, bool elementOptional)
{
    pugi::xml_node node = ExchangeXmlNode(name, save, parent);
    // With elementOptional a missing element leaves pf as it was, dwMask included. Without it the
    // code goes on with the empty node and still sets the mask at the end.
    if (!save && !node && elementOptional)
        return;
    ExchangeIntProperty(pf.dxStartIndent, "StartIndent", save, node, fieldsOptional);
    ExchangeIntProperty(pf.dxRightIndent, "RightIndent", save, node, fieldsOptional);
    ExchangeIntProperty(pf.dxOffset, "Offset", save, node, fieldsOptional);
    ExchangeWordProperty(pf.wAlignment, "Alignment", save, node, fieldsOptional);
    // These four are optional whatever fieldsOptional says, so an element without them still
    // loads.
    ExchangeIntProperty(pf.dySpaceBefore, "SpaceBefore", save, node, true);
    ExchangeIntProperty(pf.dySpaceAfter, "SpaceAfter", save, node, true);
    ExchangeIntProperty(pf.dyLineSpacing, "LineSpacing", save, node, true);
    ExchangeByteProperty(pf.bLineSpacingRule, "LineSpacingRule", save, node, true);
    if (!save) {
        // The XML form holds no paragraph mask, so each load sets this fixed one, whichever fields
        // the element had.
        pf.dwMask = 0x800001CF;
        ClampToLayout(pf);
    }
}

void ExchangeTextEffect(TextEffect& te, const std::string& name, bool save, pugi::xml_node parent)
{
    pugi::xml_node node = ExchangeXmlNode(name, save, parent);
    int32_t shadowColor = int32_t(te.ShadowColor);
    int32_t outlineColor = int32_t(te.OutlineColor);
    ExchangeIntProperty(te.TextEffectType, "TextEffectType", save, node);
    // XML keeps the offsets as plain signed numbers, without the bias and the version split of
    // StoreTextEffect.
    ExchangeIntProperty(te.ShadowX, "ShadowX", save, node);
    ExchangeIntProperty(te.ShadowY, "ShadowY", save, node);
    ExchangeIntProperty(te.ShadowOpacity, "ShadowOpacity", save, node);
    ExchangeIntProperty(shadowColor, "ShadowColor", save, node);
    ExchangeIntProperty(te.OutlineWidth, "OutlineWidth", save, node);
    ExchangeIntProperty(te.OutlineOpacity, "OutlineOpacity", save, node);
    ExchangeIntProperty(outlineColor, "OutlineColor", save, node);
    if (!save) {
        te.ShadowColor = uint32_t(shadowColor);
        te.OutlineColor = uint32_t(outlineColor);
    }
}

// ---------------------------------------------------------------------------
// Small helpers

void SerializeDword(CArchive& ar, uint32_t& value)
{
    // The archive's direction picks the operator, so one sequence of calls can serve storing and
    // loading and the field order cannot drift apart.
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

void SerializeString(CArchive& ar, wxString& value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

// ---------------------------------------------------------------------------
// Profile font sections

void ReadProfileFont(CHARFORMAT2W& cf, IProfileValues& profile, const wxString& sectionPrefix,
                     const wxString& defaultFace, int defaultHeightPoints, uint32_t defaultColor)
{
    // A prefix of "Title" gives the section "Title Font"; WriteProfileFont builds the name the
    // same way, so both have to change together.
    const wxString section = sectionPrefix + wxS(" Font");
    SetFaceName(cf, profile.GetProfileString(section, wxS("Face"), defaultFace).Left(31));
    // The profile holds points and the record twips, 20 to a point: 12 becomes 240.
    cf.yHeight = profile.GetProfileInt(section, wxS("Height"), defaultHeightPoints) * 20;
    cf.dwEffects = uint32_t(profile.GetProfileInt(section, wxS("Effects"), 0));
    cf.yOffset = profile.GetProfileInt(section, wxS("Offset"), 0);
    cf.crTextColor = uint32_t(profile.GetProfileInt(section, wxS("Color"), int(defaultColor)));
    cf.bCharSet = uint8_t(profile.GetProfileInt(section, wxS("CharSet"), 0));
    cf.bPitchAndFamily = 0;
}

void WriteProfileFont(const CHARFORMAT2W& cf, IProfileValues& profile, const wxString& sectionPrefix)
{
    const wxString section = sectionPrefix + wxS(" Font");
    profile.WriteProfileString(section, wxS("Face"), GetFaceName(cf));
    // The division drops fractions of a point: 250 twips is written as 12 and reads back as 240.
    profile.WriteProfileInt(section, wxS("Height"), cf.yHeight / 20);
    profile.WriteProfileInt(section, wxS("Effects"), int(cf.dwEffects));
    profile.WriteProfileInt(section, wxS("Offset"), cf.yOffset);
    profile.WriteProfileInt(section, wxS("Color"), int(cf.crTextColor));
    profile.WriteProfileInt(section, wxS("CharSet"), cf.bCharSet);
    profile.WriteProfileInt(section, wxS("PitchAndFamily"), cf.bPitchAndFamily);
}

// ---------------------------------------------------------------- small helpers of the records

namespace {

int32_t MulDivEdge(int32_t number, int32_t numerator, int32_t denominator)
{
    // A result of -1 stands for failure, but it can also be a real edge, so callers cannot tell
    // the two apart by value.
    if (denominator == 0)
        return -1;
    // Two 32-bit factors always fit a 64-bit product, so only the final result needs a range
    // check.
    const int64_t product = int64_t(number) * numerator;
    const int64_t d = denominator;
    // Round half away from zero: add half the divisor's size in the direction of the sign.
    const bool negative = (product < 0) != (d < 0);
    // For 5 * 1 / 2 this gives (5 + 1) / 2 = 3, and for -5 the sign put back afterwards gives -3.
    const int64_t magnitude = (std::llabs(product) + std::llabs(d) / 2) / std::llabs(d);
    const int64_t result = negative ? -magnitude : magnitude;
    // The quotient can leave the 32-bit range: -2147483648 * 1 / -1 is 2147483648, which gives -1.
    if (result > INT32_MAX || result < INT32_MIN)
        return -1;
    return static_cast<int32_t>(result);
}

} // namespace

// Each edge is rounded on its own, so the width can shift: halving left 1 and right 2 gives 1 and
// 1. A zero denominator turns all four edges into -1.
EdgeRect MulDivRect(const EdgeRect& rect, int32_t numerator, int32_t denominator)
{
    return {MulDivEdge(rect.left, numerator, denominator), MulDivEdge(rect.top, numerator, denominator),
            MulDivEdge(rect.right, numerator, denominator), MulDivEdge(rect.bottom, numerator, denominator)};
}

int32_t GetEffectiveBackgroundColor(const CMediaData& data)
{
    // While there is no source the stored colour is ignored but stays in the data.
    return data.SourceType == kSourceNone ? 0 : data.BackgroundColor;
}

// Handles just the empty case of a number field. True means the exchange is done; false means
// neither text nor value was touched and the caller still has to convert. Without save the value
// goes to the text, with save the text goes to the value.
bool ExchangeEmptyInt(bool save, wxString& text, int32_t& value)
{
    if (!save) {
        if (value != kEmptyNumber)
            return false;
        text.clear();
        return true;
    }
    // At most 63 characters are looked at. An empty text skips the loop and counts as empty, as do
    // blanks and tabs alone, while " 5" returns false at the 5.
    const wxString read = text.Left(63);
    for (wxUniChar c : read)
        if (c != ' ' && c != '\t')
            return false;
    value = kEmptyNumber;
    return true;
}

/*
 * Compares, stores, exchanges and merges text layout records. The binary and XML loaders both
 * finish by clamping what they read, so a layout is within limits before anything uses it. The XML
 * loader also depends on the main output size kept here, which has to be set before loading if a
 * layout without a size is to get the right proportion. Editing several cues takes two passes over
 * the merge: collecting marks the settings that differ, and applying then writes back the unmarked
 * ones.
 */
#include "model/TextLayout.h"

#include "base/XmlExchange.h"
#include "platform/Archive.h"

#include <cmath>
#include <cstring>

namespace {
int g_outputWidth = 800;
int g_outputHeight = 600;
// Stands for "the selected layouts differ" in numeric settings; the apply pass skips a setting
// that holds it.
constexpr int32_t kMixedValue = 2147483647;
}

namespace {
// Field by field: the character format has padding bytes that copies need not keep.
bool SameCharFormat(const CHARFORMAT2W& a, const CHARFORMAT2W& b)
{
    // The face name is compared over its whole array, so characters left behind the terminator
    // count as a difference too.
    return a.dwMask == b.dwMask && a.dwEffects == b.dwEffects && a.yHeight == b.yHeight &&
           a.yOffset == b.yOffset && a.crTextColor == b.crTextColor && a.bCharSet == b.bCharSet &&
           a.bPitchAndFamily == b.bPitchAndFamily &&
           std::memcmp(a.szFaceName, b.szFaceName, sizeof a.szFaceName) == 0 && a.crBackColor == b.crBackColor &&
           a.bUnderlineType == b.bUnderlineType;
}

bool SameParaFormat(const ParaFormatRecord& a, const ParaFormatRecord& b)
{
    // The mask counts as well: equal values under different dwMask bits are different formats.
    return a.dwMask == b.dwMask && a.wNumbering == b.wNumbering && a.dxStartIndent == b.dxStartIndent &&
           a.dxRightIndent == b.dxRightIndent && a.dxOffset == b.dxOffset && a.wAlignment == b.wAlignment &&
           a.dySpaceBefore == b.dySpaceBefore && a.dySpaceAfter == b.dySpaceAfter &&
           a.dyLineSpacing == b.dyLineSpacing && a.bLineSpacingRule == b.bLineSpacingRule;
}
} // namespace

bool operator==(const TextFormat& a, const TextFormat& b)
{
    // Covers every field of TextFormat; a field added to the record must be added here too, or
    // layouts differing only in it compare equal.
    return SameCharFormat(a.cf, b.cf) && SameParaFormat(a.pf, b.pf) && a.GridLines == b.GridLines &&
           a.LeftIndent == b.LeftIndent && a.TopIndent == b.TopIndent && a.RightIndent == b.RightIndent &&
           a.BottomIndent == b.BottomIndent && a.AlignmentVert == b.AlignmentVert && a.Effect == b.Effect &&
           a.SizeScreenX == b.SizeScreenX && a.SizeScreenY == b.SizeScreenY && a.Flags == b.Flags;
}

void SetMainOutputSize(int width, int height)
{
    // A size with a zero or negative side is ignored and the previous one stays, which keeps the
    // width usable as a divisor in ExchangeTextFormat.
    if (width > 0 && height > 0) {
        g_outputWidth = width;
        g_outputHeight = height;
    }
}

void InitTextFormat(TextFormat& tf)
{
    // The output size goes back to 0, the value CTextItem::RecordFirstPageSize takes to mean that
    // no page size is recorded yet.
    tf = TextFormat();
}

void ClampToLayout(TextFormat& tf)
{
    ClampToLayout(tf.cf);
    ClampToLayout(tf.pf);
    for (int32_t* twips : {&tf.LeftIndent, &tf.TopIndent, &tf.RightIndent, &tf.BottomIndent, &tf.SizeScreenX,
                           &tf.SizeScreenY})
        *twips = ClampLayoutTwips(*twips);
}

void StoreTextFormat(const TextFormat& tf, CArchive& ar)
{
    // The fields have no names in the stream, so LoadTextFormat must read them in exactly this
    // order and with the same version 30.
    StoreCharFormat(tf.cf, ar, 30);
    StoreParaFormat(tf.pf, ar, 30);
    ar << tf.GridLines;
    ar << tf.LeftIndent << tf.TopIndent << tf.RightIndent << tf.BottomIndent;
    ar << tf.AlignmentVert;
    StoreTextEffect(tf.Effect, ar, 30);
    ar << tf.SizeScreenX << tf.SizeScreenY;
    ar << tf.Flags;
}

void LoadTextFormat(TextFormat& tf, CArchive& ar)
{
    LoadCharFormat(tf.cf, ar, 30);
    LoadParaFormat(tf.pf, ar, 30);
    ar >> tf.GridLines;
    ar >> tf.LeftIndent >> tf.TopIndent >> tf.RightIndent >> tf.BottomIndent;
    ar >> tf.AlignmentVert;
    LoadTextEffect(tf.Effect, ar, 30);
    ar >> tf.SizeScreenX >> tf.SizeScreenY;
    ar >> tf.Flags;
    ClampToLayout(tf);
}

void ExchangeTextFormat(TextFormat& tf, const char* name, bool save, pugi::xml_node parent)
{
    pugi::xml_node node = ExchangeXmlNode(name, save, parent);
    if (!node)
        throw CArchiveException(CArchiveException::genericException);
    ExchangeCharFormat(tf.cf, "cf", save, node);
    ExchangeParaFormat(tf.pf, "pf", save, node, false, true);
    int32_t grid = tf.GridLines;
    // Saving only reads: one cue may be composed on several threads at once.
    if (ExchangeIntProperty(grid, "GridLines", save, node, true) && !save)
        tf.GridLines = grid;
    ExchangeIntProperty(tf.TopIndent, "TopIndent", save, node);
    ExchangeIntProperty(tf.BottomIndent, "BottomIndent", save, node);
    ExchangeIntProperty(tf.LeftIndent, "LeftIndent", save, node);
    ExchangeIntProperty(tf.RightIndent, "RightIndent", save, node);
    ExchangeIntProperty(tf.AlignmentVert, "AlignmentVert", save, node);
    ExchangeTextEffect(tf.Effect, "TextEffect", save, node);
    bool hasX = ExchangeIntProperty(tf.SizeScreenX, "SizeScreenX", save, node, true);
    bool hasY = ExchangeIntProperty(tf.SizeScreenY, "SizeScreenY", save, node, true);
    int32_t flags = tf.Flags;
    if (ExchangeIntProperty(flags, "Flags", save, node, true) && !save)
        tf.Flags = flags;
    // If either side is missing, both are replaced, so a stored side is never paired with a
    // derived one. An 800 x 600 output gives 12000 x 9000, a 1920 x 1080 output 12000 x 6750.
    if (!save && (!hasX || !hasY)) {
        tf.SizeScreenX = 12000;
        tf.SizeScreenY = static_cast<int32_t>(std::llround(12000.0 * g_outputHeight / g_outputWidth));
    }
    if (!save)
        ClampToLayout(tf);
}

void ApplyTextLayoutTemplate(TextFormat& layout, uint32_t flags, const TextFormat& templ)
{
    if (flags & 2)
        layout.Effect = templ.Effect;
    if (flags & 4) {
        layout.cf = templ.cf;
        layout.pf = templ.pf;
        layout.LeftIndent = templ.LeftIndent;
        layout.TopIndent = templ.TopIndent;
        layout.RightIndent = templ.RightIndent;
        layout.BottomIndent = templ.BottomIndent;
        layout.AlignmentVert = templ.AlignmentVert;
        layout.Flags = templ.Flags;
        // The output size stays the cue's: it tells what its pages were made for, and a
        // template lays none of them out (a cue laid out again records its new size).
    }
}

namespace {

// Collecting changes only mine, applying only other. The low four bits of TextEffectType are
// switches, and the four above them mark the matching switch as mixed.
void MergeEffect(TextEffect& mine, TextEffect& other, bool collect)
{
    if (collect) {
        for (int bit = 0; bit < 4; ++bit) {
            int32_t b = 1 << bit;
            if ((mine.TextEffectType & b) != (other.TextEffectType & b))
                mine.TextEffectType |= b << 4;
        }
    } else {
        for (int bit = 0; bit < 4; ++bit) {
            int32_t b = 1 << bit;
            // With mine 0x21 and other 0x02, switch 2 is marked mixed and stays on in other,
            // switch 1 is copied, and the result is 0x03.
            if (!(mine.TextEffectType & (b << 4)))
                other.TextEffectType = (other.TextEffectType & ~b) | (mine.TextEffectType & b);
        }
    }
    // Both arrays must list the same fields in the same order, since they are paired by index.
    int32_t* m[] = {&mine.ShadowX, &mine.ShadowY, &mine.ShadowOpacity, &mine.OutlineWidth, &mine.OutlineOpacity};
    int32_t* o[] = {&other.ShadowX, &other.ShadowY, &other.ShadowOpacity, &other.OutlineWidth, &other.OutlineOpacity};
    for (int i = 0; i < 5; ++i) {
        if (collect) {
            if (*m[i] != *o[i])
                *m[i] = kMixedValue;
        } else if (*m[i] != kMixedValue) {
            *o[i] = *m[i];
        }
    }
    uint32_t* mc[] = {&mine.ShadowColor, &mine.OutlineColor};
    uint32_t* oc[] = {&other.ShadowColor, &other.OutlineColor};
    for (int i = 0; i < 2; ++i) {
        if (collect) {
            // The colour marker lies above 0xFFFFFF, so no 24-bit colour can be mistaken for it.
            if (*mc[i] != *oc[i])
                *mc[i] = 16777315;
        } else if (*mc[i] != 16777315u) {
            *oc[i] = *mc[i];
        }
    }
}

} // namespace

// While collecting, layout gathers the differences and other is only compared; while applying,
// layout is the source and other receives. Left indents of 600 and 900 collect to kMixedValue, and
// applying that leaves each cue its own; if 700 is entered instead, both get 700.
int MergeTextLayout(TextFormat& layout, TextFormat& other, bool collect)
{
    int result = MergeCharFormat(layout.cf, other.cf, collect) | MergeParaFormat(layout.pf, other.pf, collect);
    int32_t* mi[] = {&layout.LeftIndent, &layout.TopIndent, &layout.RightIndent, &layout.BottomIndent};
    int32_t* oi[] = {&other.LeftIndent, &other.TopIndent, &other.RightIndent, &other.BottomIndent};
    if (collect) {
        if (layout.GridLines != other.GridLines)
            layout.GridLines = 2;
        for (int i = 0; i < 4; ++i)
            if (*mi[i] != *oi[i])
                *mi[i] = kMixedValue;
        // Only the marker is added; bit 1 keeps the value of the layout collected into.
        if ((layout.Flags & 1) != (other.Flags & 1))
            layout.Flags |= TextLayoutFlagMixed;
        if (layout.AlignmentVert != other.AlignmentVert)
            layout.AlignmentVert = -1;
    } else {
        if (layout.GridLines != 2)
            other.GridLines = layout.GridLines;
        for (int i = 0; i < 4; ++i) {
            if (*mi[i] != kMixedValue && *mi[i] != *oi[i]) {
                *oi[i] = *mi[i];
                // Reported only when an indent really changes, so applying 600 over 600 adds
                // nothing to the mask.
                result |= 1;
            }
        }
        if (!(layout.Flags & TextLayoutFlagMixed) && (layout.Flags & 1) != (other.Flags & 1)) {
            other.Flags = (other.Flags & ~1) | (layout.Flags & 1);
            result |= 2 | 4;
        }
        if (layout.AlignmentVert != -1)
            other.AlignmentVert = layout.AlignmentVert;
    }
    // The effect merge returns nothing, so effect changes do not show in the mask, nor do those of
    // grid lines and vertical alignment.
    MergeEffect(layout.Effect, other.Effect, collect);
    return result;
}

// Text format records of cue texts: the character format, the paragraph format and
// the text effect (shadow and outline), with their binary archive forms (split at
// archive version 30), their XML elements and the merge used when several selected
// cues are edited together. The record types themselves live with the text control
// (editor/FormatRecords.h), which works on the same records.
#pragma once

#include "editor/FormatRecords.h"

#include <pugixml.hpp>
#include <wx/string.h>

#include <cstdint>
#include <string>

class CArchive;

// Shadow and outline of a cue text.
struct TextEffect {
    int32_t TextEffectType = 0;   // bit set: 1 outline, 2 shadow (as drawn and as the editor sets them)
    int32_t ShadowX = 2;
    int32_t ShadowY = -2;
    int32_t ShadowOpacity = 50;   // percent
    int32_t OutlineWidth = 1;
    int32_t OutlineOpacity = 100; // percent
    uint32_t ShadowColor = 0;     // 0x00BBGGRR
    uint32_t OutlineColor = 0;
    bool operator==(const TextEffect&) const = default;
};
constexpr int32_t TextEffectOutline = 1;
constexpr int32_t TextEffectShadow = 2;

// Binary archive forms. Below version 30 the character format stops after pitch and
// family, and loading such a record keeps the mask, back colour and underline type the
// record had before.
void StoreCharFormat(const CHARFORMAT2W& cf, CArchive& ar, int version);
void LoadCharFormat(CHARFORMAT2W& cf, CArchive& ar, int version);
// Sizes and positions within what the text layout holds: heights 0 to kMaxFontTwips,
// spacings 0 to kMaxLayoutTwips, offsets and indents within kMaxLayoutTwips either way. The loaders of this
// file apply them to everything they read.
void ClampToLayout(CHARFORMAT2W& cf);
void ClampToLayout(ParaFormatRecord& pf);
void StoreParaFormat(const ParaFormatRecord& pf, CArchive& ar, int version);
void LoadParaFormat(ParaFormatRecord& pf, CArchive& ar, int version);
void StoreTextEffect(const TextEffect& te, CArchive& ar, int version);
void LoadTextEffect(TextEffect& te, CArchive& ar, int version);

// Collect (flag set): clears in `collected` the mask bits of attributes that differ in
// `other`; returns 0. Apply (flag clear): copies the masked attributes of `collected`
// into `other`; returns 2 when `other` changed, else 0.
int MergeCharFormat(CHARFORMAT2W& collected, CHARFORMAT2W& other, bool collect);
int MergeParaFormat(ParaFormatRecord& collected, ParaFormatRecord& other, bool collect);

// XML elements: the format's element `name` under `parent` with one child per field.
void ExchangeCharFormat(CHARFORMAT2W& cf, const std::string& name, bool save, pugi::xml_node parent);
void ExchangeParaFormat(ParaFormatRecord& pf, const std::string& name, bool save, pugi::xml_node parent,
                        bool fieldsOptional, bool elementOptional);
void ExchangeTextEffect(TextEffect& te, const std::string& name, bool save, pugi::xml_node parent);

// One 32-bit value or one string, written when the archive stores, read when it loads.
void SerializeDword(CArchive& ar, uint32_t& value);
void SerializeString(CArchive& ar, wxString& value);


class IProfileValues;

// The font section "<prefix> Font" of the settings profile. Reading leaves the mask as
// it was; heights are stored in points.
void ReadProfileFont(CHARFORMAT2W& cf, IProfileValues& profile, const wxString& sectionPrefix,
                     const wxString& defaultFace, int defaultHeightPoints, uint32_t defaultColor);
void WriteProfileFont(const CHARFORMAT2W& cf, IProfileValues& profile, const wxString& sectionPrefix);

// ---------------------------------------------------------------- small helpers of the records

class CMediaData;

// A rectangle by its edges, as the text layout and the output keep them.
struct EdgeRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const EdgeRect&) const = default;
};

// Each edge × numerator / denominator, computed in 64 bits with halves rounded away from
// zero; an edge becomes -1 when the denominator is 0 or its result does not fit in 32 bits.
EdgeRect MulDivRect(const EdgeRect& rect, int32_t numerator, int32_t denominator);

// The colour behind a layer: 0 when the record has no source (-1), else its BackgroundColor.
int32_t GetEffectiveBackgroundColor(const CMediaData& data);

// The empty-number rule of the numeric edit fields: 0x7FFFFFFF stands for an empty field.
// Saving reads at most the first 63 characters of `text`: blanks and tabs only (or
// nothing) give value 0x7FFFFFFF and true; any other text gives false and the value is
// left alone (the ordinary number exchange then runs). Loading: 0x7FFFFFFF empties the
// text and gives true; any other value gives false.
constexpr int32_t kEmptyNumber = 0x7FFFFFFF;
bool ExchangeEmptyInt(bool save, wxString& text, int32_t& value);

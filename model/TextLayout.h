// Text layout record of a cue's foreground text and of its stage display text:
// character and paragraph format, indents in output units (12000 = picture width),
// vertical alignment, text effect and the output size the layout was made for.
#pragma once

#include "model/TextFormat.h"

struct TextFormat {
    TextFormat() { InitDefaultCharFormat(cf); InitParaFormat(pf); }
    CHARFORMAT2W cf;
    ParaFormatRecord pf;
    int32_t GridLines = 1;
    int32_t LeftIndent = 600;
    int32_t TopIndent = 375;
    int32_t RightIndent = 600;
    int32_t BottomIndent = 375;
    int32_t AlignmentVert = 0;
    TextEffect Effect;
    int32_t SizeScreenX = 0;
    int32_t SizeScreenY = 0;
    int32_t Flags = 0;
};
bool operator==(const TextFormat& a, const TextFormat& b);

// Flags: bit 1 is a layout choice; 1024 marks it mixed in a multiple selection.
constexpr int32_t TextLayoutFlagMixed = 1024;

void InitTextFormat(TextFormat& tf);
// Formats, indents and output size within what the text layout holds (kMaxLayoutTwips);
// the loaders below apply it to what they read.
void ClampToLayout(TextFormat& tf);
// Binary form; the format records always in their version 30 form.
void StoreTextFormat(const TextFormat& tf, CArchive& ar);
void LoadTextFormat(TextFormat& tf, CArchive& ar);
// The element `name`. On load a missing output size is taken from the main output:
// 12000 wide and high in the output's proportion.
void ExchangeTextFormat(TextFormat& tf, const char* name, bool save, pugi::xml_node parent);

// Size of the main output that layouts without a stored size were made for. The
// monitor configuration sets it; 800 x 600 until then.
void SetMainOutputSize(int width, int height);

// Template: bit 2 the text effect, bit 4 formats, indents, alignment and flags.
void ApplyTextLayoutTemplate(TextFormat& layout, uint32_t flags, const TextFormat& templ);
// Multiple-selection merge; returns a change mask.
int MergeTextLayout(TextFormat& layout, TextFormat& other, bool collect);

// Cues for the edit-on-preview tests: rich text from plain text and back, and a text
// cue of embedded text with one slide per text on a blue background.
#pragma once

#include "editor/TextControl.h"
#include "model/TextItem.h"

#include <initializer_list>
#include <memory>

namespace editfixtures {

inline wxString Rtf(const wxString& text)
{
    CTextControl control;
    control.LoadText(text, FileTypeWideText, false);
    return control.GetText(FileTypeRtf, false);
}

inline wxString Plain(const CVerse& slide)
{
    CTextControl control;
    control.LoadText(slide.Text, FileTypeRtf, false);
    return control.GetText(FileTypeWideText, false).Trim();
}

// Slides of a stanza (Sub 1, 2, ...) parted by page breaks; a single slide has Sub 0.
inline std::unique_ptr<CTextItem> TextCue(std::initializer_list<const char*> texts)
{
    auto cue = std::make_unique<CTextItem>();
    cue->Slides.RemoveAll();
    cue->Foreground.SourceType = kSourceEmbeddedText;
    cue->Background.SourceType = kSourceColor;
    cue->Background.BackgroundColor = 0xFF0000;
    int sub = texts.size() > 1 ? 1 : 0;
    for (const char* text : texts) {
        CVerse slide(SlideText);
        slide.Text = Rtf(wxString::FromUTF8(text));
        slide.Sub = sub ? sub++ : 0;
        slide.NextSymbol = 12;
        slide.Background.SourceType = kSourceColor;
        slide.Background.BackgroundColor = 0xFF0000;
        cue->Slides.Add(slide);
    }
    cue->Slides[cue->Slides.GetSize() - 1].NextSymbol = 0;
    cue->CurrentPage = 0;
    return cue;
}

} // namespace editfixtures

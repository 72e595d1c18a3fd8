// "Cue Text Style": the text style of a text cue in one place: its font through an
// embedded text palette, its paragraph alignment, and for lyric and Bible cues the
// pagination and (Bible cues) the verse numbers. In its page-format mode it edits the
// format of the cue's stage texts instead, and offers only the font.
#pragma once

#include "controls/gui/BaseDialog.h"

class CMainItem;
class CMediaItem;
class CTextPaletteDialog;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxSlider;

class CTextFormatDlg : public CBaseDialog {
public:
    // several: the cue stands for several cues edited together (verse numbers may be mixed).
    CTextFormatDlg(CMediaItem& cue, bool several, wxWindow* parent);
    // Before ShowModal: the palette shows the stage text format, and the pagination,
    // the verse numbers and "Paragraph..." are hidden.
    void SetPageFormatMode(bool on);
    bool IsPageFormatMode() const { return m_pageFormat; }

    CTextPaletteDialog* Palette() const { return m_palette; }
    wxChoice* PaginationBox() const { return m_pagination; }
    wxCheckBox* VerseNumbersBox() const { return m_verseNumbers; }
    // OK: asks "Apply Text Style?" unless turned off for the run; true when the style was
    // applied to the cue. In page-format mode the formats become the stage text format
    // without the question.
    bool ApplyStyle();
    // The run's "Don't show this warning again" of the question (1 shows it).
    static int& ApplyWarningFlag();
    // "Font" and "Paragraph...": the text control's font and paragraph dialogs on the
    // palette's records; on OK the palette takes the result.
    void ChooseFont();
    void ChooseParagraph();
    // The cue's text dissolve (its foreground transition and speed): kept out of sight,
    // read from the cue and stored with the applied style.
    wxCheckBox* DissolveBox() const { return m_dissolve; }
    wxSlider* DissolveSlider() const { return m_dissolveSpeed; }
    wxButton* FontButton() const { return m_fontButton; }
    wxButton* ParagraphButton() const { return m_paragraphButton; }

private:
    CMediaItem& m_cue;
    CMainItem* m_cuePointer;
    bool m_several;
    bool m_pageFormat = false;
    CTextPaletteDialog* m_palette = nullptr;
    wxChoice* m_pagination = nullptr;
    wxWindow* m_paginationLabel = nullptr;
    wxCheckBox* m_verseNumbers = nullptr;
    wxButton* m_fontButton = nullptr;
    wxButton* m_paragraphButton = nullptr;
    wxCheckBox* m_dissolve = nullptr;
    wxSlider* m_dissolveSpeed = nullptr;
};

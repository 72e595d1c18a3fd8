// The Foreground page's grid for text cues (text, Bible, lyric and key cues): where the
// text comes from, its default look (font, alignment, effects, margins, header, footer,
// pagination, verse numbers), the text transition over a moving background, how the
// cue or page advances, skipping, the page name and the notes.
#pragma once

#include "cueeditor/grid/gui/GridBuilder.h"

class CMediaItem;
class CCustomItemSpeedSpin;

// String ids of the items.
enum : unsigned {
    kFGMedia = 51836, kFGType = 140, kFGTransitionType = 10014, kFGTransitionSubtype = 10015,
    kFGTransitionSpeed = 10016, kFGAdvanceType = 10100, kFGAdvanceDuration = 10101, kFGAdvanceTarget = 10102,
    kFGSkipCue = 10070, kFGSkipPage = 10073, kFGPageName = 10074, kFGNoteSource = 10072, kFGNoteText = 10071,
    kFGDefaultFont = 10046, kFGFontName = 10047, kFGFontSize = 10048, kFGFontColor = 10052, kFGBold = 10049,
    kFGItalics = 10050, kFGUnderline = 10051, kFGHAlignment = 10045, kFGVAlignment = 10044,
    kFGTextEffects = 10053, kFGShadow = 10054, kFGOutline = 10055, kFGLayout = 10039, kFGLeftMargin = 10040,
    kFGRightMargin = 10041, kFGTopMargin = 10042, kFGBottomMargin = 10043, kFGHeader = 10056, kFGFooter = 10057,
    kFGAutoPagination = 10058, kFGVerseNumbers = 10059,
};

class CPropertiesFGGridBuilder : public CCuePropertiesGridBuilder {
public:
    CPropertiesFGGridBuilder();
    ~CPropertiesFGGridBuilder() override;

    void BuildContentCategory(wxString caption) override;
    void BuildFormatCategory(wxString caption) override;
    void BuildInCategory(wxString caption) override;
    void BuildPlayCategory(wxString caption) override;
    void BuildOutCategory(wxString caption) override;
    void BuildControlCategory(wxString caption) override;
    void Build() override;
    bool OnItemValueChanged(int code, wxPGProperty* item) override;

    void UpdateAdvanceItems();
    void RefreshNoteText();
    void UpdateNoteSource();
    void UpdateFontSummary();
    void UpdateTextEffectsSummary(wxPGProperty* item, CMainItem* cue);
    void UpdateVerseNumbersItem();

    int GetCurrentPageIndex() const { return m_currentPage; }
    bool IsPageMode() const { return m_pageMode != 0; }
    const wxString& GetNoteText() const { return m_noteText; }

private:
    bool ValidPage() const;
    bool SkipsPageItems() const;
    wxString PageTextOf(int page) const;
    bool HasTextPage() const;
    wxString FirstTextPageText() const;
    void OnFormatValueChanged(unsigned id, wxPGProperty* item);
    void MarginSteps(bool layout);
    void ReloadOrRepaginate(int repaginateFlags, unsigned afterFlags);
    // The list of "Advance Type" while it is open: picking the type it already shows
    // commits nothing, yet at cue level it gives that type to the pages again.
    void WatchAdvanceTypeList();
    void AdvanceTypeChosenAgain(const wxString& chosen);

    wxPGProperty* m_textEffects = nullptr;
    wxPGProperty* m_layout = nullptr;
    CCustomItemSpeedSpin* m_transitionSpeed = nullptr;
    wxPGProperty* m_noteSource = nullptr;
    wxPGProperty* m_noteTextItem = nullptr;
    wxPGProperty* m_defaultFont = nullptr;
    wxPGProperty* m_advanceDuration = nullptr;
    wxPGProperty* m_advanceTarget = nullptr;
    wxString m_noteText;
    wxString m_pageName;
    int32_t m_currentPage = 0;
    int32_t m_pageMode = 1;
    int32_t m_verseNumbers = 1;
    // The choice items bind 32-bit values: the face and the 16-bit alignment pass here.
    wxString m_face;
    int32_t m_alignment = 0;
    // Commits of "Advance Type", and how many the open list has seen.
    int m_advanceCommits = 0;
    int m_advanceCommitsSeen = 0;
};

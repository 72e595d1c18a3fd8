// The Stage page's grid: which header, body and footer the stage display shows for the
// edited cue, and the stage text's font, header and footer size, alignment, layout and
// margins. Every committed value reformats the cue's stage texts.
#pragma once

#include "cueeditor/grid/gui/GridBuilder.h"

class CMediaItem;

enum : unsigned {
    kStageHeaderText = 10220, kStageBodyText = 10222, kStageFooterText = 10221, kStageDefaultFont = 10223,
    kStageFontName = 10224, kStageFontSize = 10225, kStageFontColor = 10226, kStageBold = 10227,
    kStageItalics = 10228, kStageUnderline = 10229, kStageHFFontSize = 10238, kStageHAlignment = 10230,
    kStageVAlignment = 10231, kStageLayout = 10233, kStageLeftMargin = 10234, kStageTopMargin = 10235,
    kStageRightMargin = 10236, kStageBottomMargin = 10237,
};

// The show-again flag of the warning before custom stage texts are deleted (installed
// by the application; without one the warning shows every time).
void SetStageTextWarningFlag(int* flag);

// After the stage-text mode was set: mode 0 asks before the custom stage text of the
// current page goes (declined: the mode goes back to 1, false); mode 1 copies the page
// texts into the stage texts.
bool ConfirmStageTextMode(CMediaItem& cue, wxWindow* parent);

class CPropertiesGridStageBuilder : public CCuePropertiesGridBuilder {
public:
    ~CPropertiesGridStageBuilder() override;

    void BuildContentCategory(wxString caption) override;
    void BuildFormatCategory(wxString caption) override;
    void BuildInCategory(wxString caption) override;
    void BuildPlayCategory(wxString caption) override;
    void BuildOutCategory(wxString caption) override;
    void BuildControlCategory(wxString caption) override;
    void Build() override;
    bool OnItemValueChanged(int code, wxPGProperty* item) override;
    void UpdateStageFontSummary();

private:

    wxPGProperty* m_defaultFont = nullptr;
    wxString m_face;
    int32_t m_alignment = 0;
};

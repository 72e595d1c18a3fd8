// The "Viewer Properties" dialog: a viewer's name, layout and, for each of its four
// sources, the button, what it shows, which deck it follows, which display and its label.
#pragma once

#include "controls/gui/BaseDialog.h"

#include <cstdint>
#include <memory>

class CViewerProperties;
class CViewerSource;
class wxFont;
class wxWindow;

class CViewerPropertiesDlg : public CBaseDialog {
public:
    enum : unsigned { IDD = 25806 };
    // Control ids; the source controls are their base + the source id (1 to 4).
    enum : int {
        IDC_VIEWER_ID = 1122,
        IDC_VIEWER_NAME = 1123,
        IDC_VIEWER_TYPE = 1124,
        IDC_TITLE_SOLO = 1086,
        IDC_TITLE_BOX1 = 1098,   // 1098 to 1101: Picture Box 1 to 4
        IDC_TITLE_DEUCE1 = 1102,
        IDC_TITLE_DEUCE2 = 1103,
        IDC_SHOW_BASE = 1124,
        IDC_PROGRAM_BASE = 1128,
        IDC_PREVIEW_BASE = 1132,
        IDC_NEXT_BASE = 1136,
        IDC_ANY_DECK_BASE = 1140,
        IDC_DECK_CHOICE_BASE = 1144,
        IDC_DECK_LIST_BASE = 1148,
        IDC_MAIN_BASE = 1152,
        IDC_STAGE_BASE = 1156,
        IDC_LABEL_BASE = 1160,
        IDC_DUAL_PLAY_BASE = 1176,
    };

    CViewerPropertiesDlg(CViewerProperties& record, wxWindow* parent);
    ~CViewerPropertiesDlg() override;

    bool OnInitDialog() override;
    bool TransferDataFromWindow() override;

    // The control of a source (base id + source id); null when there is none.
    wxWindow* SourceControl(int baseId, int32_t sourceId) const;

private:
    void BuildControls();
    void ShowLayoutTitles(int32_t layout);
    void LoadSource(const CViewerSource& source);
    void FillDeckList(int32_t sourceId, int32_t deckId);
    void UpdateEnabling(int32_t sourceId);
    void RefreshDefaultLabel(int32_t sourceId);
    CViewerSource ReadSource(int32_t sourceId) const;
    void LoadPreset(int preset);

    void OnNameChosen(wxCommandEvent& event);
    void OnTypeChosen(wxCommandEvent& event);
    void OnSourceControl(wxCommandEvent& event);

    CViewerProperties& m_record;
    std::unique_ptr<wxFont> m_titleFont;
};

// Opens the dialog modally on the record; true after OK (the record then holds the
// choices), false after Cancel.
bool ShowViewerPropertiesDialog(wxWindow* parent, CViewerProperties& props);

// The Options page of the Settings dialog ("Controls"): opening new cues in the cue
// editor, firing cues from the viewers by single or double click, four confirmation
// warnings, and the entries to Restore Defaults and Clear History.
#pragma once

#include "app/gui/SettingsPage.h"

class wxCheckBox;
class wxRadioButton;

enum : int {
    IDD_OPTIONS_PAGE = 321,
    IDC_OPTIONS_OPEN_IN_EDITOR = 1985,
    IDC_OPTIONS_VIEWER_FIRING = 1012,
    IDC_OPTIONS_SINGLE_CLICK = 1013,
    IDC_OPTIONS_DOUBLE_CLICK = 1014,
    IDC_OPTIONS_WARN_TEMPLATE = 1954,
    IDC_OPTIONS_WARN_FORMAT = 1953,
    IDC_OPTIONS_WARN_STAGE_TEXT = 1955,
    IDC_OPTIONS_WARN_SONGSELECT = 1956,
    IDC_OPTIONS_RESTORE_DEFAULTS = 1019,
    IDC_OPTIONS_CLEAR_HISTORY = 2066,
};

class CPageSettingsControl : public CSettingsPage {
public:
    explicit CPageSettingsControl(wxWindow* parent);

    // Fills the controls from the working options.
    void Init() { LoadControls(); }
    void LoadControls();
    bool OnApply() override;
    void RestoreDefaults() override;

private:
    void OnModifiedClick(wxCommandEvent& event);
    void OnViewerFiring(wxCommandEvent& event);
    void OnRestoreDefaultsButton(wxCommandEvent& event);
    void OnClearHistory(wxCommandEvent& event);

    bool m_viewerFiring = true;
    wxCheckBox* m_openInEditor = nullptr;
    wxCheckBox* m_enableFiring = nullptr;
    wxRadioButton* m_single = nullptr;
    wxRadioButton* m_double = nullptr;
    wxCheckBox* m_warnTemplate = nullptr;
    wxCheckBox* m_warnFormat = nullptr;
    wxCheckBox* m_warnStageText = nullptr;
    wxCheckBox* m_warnSongSelect = nullptr;
};

// The Script Pane page of the Settings dialog: the script font, the chorus name
// highlight, the cue row colours, auto-scroll, the cue buttons, the auto, loop and
// shuffle play settings and the remote-control keys.
#pragma once

#include "app/AppOptions.h"
#include "app/SettingsPagesRules.h"
#include "app/gui/SettingsPage.h"
#include "editor/FormatRecords.h"

#include <functional>

class wxCheckBox;
class wxChoice;
class wxColourPickerCtrl;
class wxColourPickerEvent;
class wxListCtrl;
class wxListEvent;
class wxSpinButton;
class wxSpinEvent;
class wxStaticText;
class wxTextCtrl;
class CCueColourList;
class CChildFontDialog;

// The script view as the page reaches it. The main window installs these while its
// script view exists; empty entries mean there is no script view.
struct ScriptViewHooks {
    std::function<bool()> viewExists;
    std::function<void()> applyFont;
    std::function<void(bool show)> showCuePropertiesColumn;
    std::function<void(bool show)> showCueFireColumn;
};
ScriptViewHooks& GetScriptViewHooks();

// The font chooser of the "..." button; true with the chosen format. Tests replace it;
// empty: the program's font dialog.
using ScriptFontChooser = std::function<bool(wxWindow* parent, CHARFORMAT2W& format)>;
void SetScriptFontChooser(ScriptFontChooser chooser);

enum : int {
    IDD_SCRIPT_APPEARANCE_PAGE = 326,
    IDC_APPEARANCE_FONT_BUTTON = 1108,
    IDC_APPEARANCE_FONT_TEXT = 1754,
    IDC_APPEARANCE_HIGHLIGHT = 1000,
    IDC_APPEARANCE_HIGHLIGHT_COLOUR = 1487,
    IDC_APPEARANCE_COLOUR_LIST = 1512,
    IDC_APPEARANCE_ROW_NAME = 1513,
    IDC_APPEARANCE_ROW_COLOUR = 1370,
    IDC_APPEARANCE_SCROLL = 1511,
    IDC_APPEARANCE_CUE_FIRE = 1816,
    IDC_APPEARANCE_CUE_PROPERTIES = 1817,
    IDC_APPEARANCE_CLICK_TO_EDIT = 1818,
    IDC_APPEARANCE_SCRIPT_FOCUS = 1819,
    IDC_APPEARANCE_DURATION = 1009,
    IDC_APPEARANCE_DURATION_SPIN = 1012,
    IDC_APPEARANCE_APPLY_TO = 1522,
    IDC_APPEARANCE_SKIP = 1523,
    IDC_APPEARANCE_REMOTE = 1622,
    IDC_APPEARANCE_APART = 1010,
    IDC_APPEARANCE_APART_SPIN = 1013,
    IDC_APPEARANCE_MOUSE_REMOTE = 1820,
};

class CPagePrefsAppearance : public CSettingsPage {
public:
    explicit CPagePrefsAppearance(wxWindow* parent);
    ~CPagePrefsAppearance() override;

    // Fills the lists and the controls from the working options.
    void Init();
    bool OnApply() override;
    void RestoreDefaults() override;
    // Marks the page modified and tells the dialog.
    void SetPageModified() override;

    const StateColours& GetStateColours() const { return m_states; }

private:
    void FillColourList();
    void FillCheckLists();
    void LoadControls();
    void ShowFocusedRow();
    void ShowFont();
    void OnColourRowFocused(wxListEvent& event);
    void OnRowColourPicked(wxColourPickerEvent& event);
    void OnFontButton(wxCommandEvent& event);
    void OnModified(wxCommandEvent& event);
    void OnSpin(wxSpinEvent& event, wxTextCtrl* edit);

    bool m_loading = false;
    StateColours m_states;
    wxStaticText* m_fontText = nullptr;
    CChildFontDialog* m_fontPage = nullptr;
    wxCheckBox* m_highlight = nullptr;
    wxColourPickerCtrl* m_highlightColour = nullptr;
    CCueColourList* m_colourList = nullptr;
    wxTextCtrl* m_rowName = nullptr;
    wxColourPickerCtrl* m_rowColour = nullptr;
    wxChoice* m_scroll = nullptr;
    wxCheckBox* m_cueFire = nullptr;
    wxCheckBox* m_cueProperties = nullptr;
    wxCheckBox* m_clickToEdit = nullptr;
    wxCheckBox* m_scriptFocus = nullptr;
    wxTextCtrl* m_duration = nullptr;
    wxSpinButton* m_durationSpin = nullptr;
    wxListCtrl* m_applyTo = nullptr;
    wxListCtrl* m_skip = nullptr;
    wxChoice* m_remote = nullptr;
    wxTextCtrl* m_apart = nullptr;
    wxSpinButton* m_apartSpin = nullptr;
    wxCheckBox* m_mouseRemote = nullptr;
};

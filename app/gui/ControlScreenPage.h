// The Screens page of the Settings dialog: which monitor is the control screen, the main
// display and the stage display, the options of each, and the overlay area used when
// there is a single screen.
#pragma once

#include "app/gui/SettingsPage.h"

#include <array>
#include <memory>

class CMonitorChangeWatcher;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxSizer;
class wxSpinButton;
class wxTextCtrl;

enum : int {
    IDD_CONTROL_SCREEN_PAGE = 14623,
    IDC_SCREEN_CONTROL_MONITOR = 60017,
    IDC_SCREEN_CONTROL_RESOLUTION = 60018,
    IDC_SCREEN_CONTROL_DEPTH = 60019,
    IDC_SCREEN_CONTROL_TOGGLE = 60035,
    IDC_SCREEN_AERO_GLASS = 1987,
    IDC_SCREEN_OVERLAY_FULL = 60034,
    IDC_SCREEN_OVERLAY_MAIN = 60020,
    IDC_SCREEN_OVERLAY_SET = 60021,
    IDC_SCREEN_OVERLAY_CX = 1936,
    IDC_SCREEN_OVERLAY_CY = 1935,
    IDC_SCREEN_OVERLAY_X = 1289,
    IDC_SCREEN_OVERLAY_Y = 112,
    IDC_SCREEN_MOUSE_MODE = 1500,
    IDC_SCREEN_MAIN_ENABLE = 60023,
    IDC_SCREEN_MAIN_MONITOR = 60024,
    IDC_SCREEN_MAIN_RESOLUTION = 60025,
    IDC_SCREEN_MAIN_DEPTH = 60026,
    IDC_SCREEN_MAIN_TOGGLE = 60027,
    IDC_SCREEN_MAIN_ON_TOP = 1984,
    IDC_SCREEN_MAIN_MINIMIZE = 1983,
    IDC_SCREEN_MAIN_HIDE_CURSOR = 1192,
    IDC_SCREEN_MAIN_ANIMATIONS = 1193,
    IDC_SCREEN_MAIN_WEB = 60028,
    IDC_SCREEN_MAIN_REDUCE = 1509,
    IDC_SCREEN_MAIN_PERCENT = 1178,
    IDC_SCREEN_MAIN_PERCENT_SPIN = 1510,
    IDC_SCREEN_MAIN_CX = 60030,
    IDC_SCREEN_MAIN_CY = 1046,
    IDC_SCREEN_STAGE_ENABLE = 60032,
    IDC_SCREEN_STAGE_MONITOR = 60033,
    IDC_SCREEN_STAGE_RESOLUTION = 60036,
    IDC_SCREEN_STAGE_DEPTH = 60037,
    IDC_SCREEN_STAGE_TOGGLE = 60038,
    IDC_SCREEN_STAGE_ON_TOP = 1985,
    IDC_SCREEN_STAGE_MINIMIZE = 1986,
    IDC_SCREEN_STAGE_HIDE_CURSOR = 1194,
    IDC_SCREEN_STAGE_REDUCE = 1511,
    IDC_SCREEN_STAGE_PERCENT = 1179,
    IDC_SCREEN_STAGE_PERCENT_SPIN = 1512,
    IDC_SCREEN_STAGE_CX = 60041,
    IDC_SCREEN_STAGE_CY = 60042,
};

class CPagePrefsDisplay : public CSettingsPage {
public:
    explicit CPagePrefsDisplay(wxWindow* parent);
    ~CPagePrefsDisplay() override;

    // Fills the combos and the controls from the working options and starts following
    // display changes.
    void Init();
    bool OnApply() override;
    void RestoreDefaults() override;
    // Marks the page modified, tells the dialog and re-evaluates the enabled states.
    void SetPageModified() override;
    // The displays changed: the live display settings replace the unsaved ones.
    void OnDisplayChange();

    // Reads every control into the working options (the first step of Apply).
    void ReadControls();

private:
    enum Group { GroupControl, GroupMain, GroupStage };

    void FillMonitorCombos();
    void ShowMonitorInfo();
    void LoadControls();
    void UpdateEnabledStates();
    void ShowGroupOptions(int group, int hideValue);
    void OnRoleChosen(int group);
    void OnMainEnable();
    void OnStageEnable();
    void OnToggle(int group);
    void ValidateOverlaySize();
    void ValidateIntendedSize(int group);
    void OnPercentEdited(int group);

    std::array<wxChoice*, 3> m_monitor{};
    std::array<wxTextCtrl*, 3> m_resolution{};
    std::array<wxTextCtrl*, 3> m_depth{};
    std::array<wxButton*, 3> m_toggle{};
    std::array<wxSizer*, 3> m_optionSizers{};
    wxCheckBox* m_aeroGlass = nullptr;
    wxRadioButton* m_overlayFull = nullptr;
    wxRadioButton* m_overlayMain = nullptr;
    wxRadioButton* m_overlaySet = nullptr;
    wxTextCtrl* m_overlayCx = nullptr;
    wxTextCtrl* m_overlayCy = nullptr;
    wxChoice* m_overlayX = nullptr;
    wxChoice* m_overlayY = nullptr;
    wxCheckBox* m_mouseMode = nullptr;
    wxCheckBox* m_mainEnable = nullptr;
    wxCheckBox* m_mainOnTop = nullptr;
    wxCheckBox* m_mainMinimize = nullptr;
    wxCheckBox* m_mainHideCursor = nullptr;
    wxCheckBox* m_mainAnimations = nullptr;
    wxCheckBox* m_mainWeb = nullptr;
    wxCheckBox* m_mainReduce = nullptr;
    wxTextCtrl* m_mainPercent = nullptr;
    wxSpinButton* m_mainSpin = nullptr;
    wxTextCtrl* m_mainCx = nullptr;
    wxTextCtrl* m_mainCy = nullptr;
    wxCheckBox* m_stageEnable = nullptr;
    wxCheckBox* m_stageOnTop = nullptr;
    wxCheckBox* m_stageMinimize = nullptr;
    wxCheckBox* m_stageHideCursor = nullptr;
    wxCheckBox* m_stageReduce = nullptr;
    wxTextCtrl* m_stagePercent = nullptr;
    wxSpinButton* m_stageSpin = nullptr;
    wxTextCtrl* m_stageCx = nullptr;
    wxTextCtrl* m_stageCy = nullptr;
    std::unique_ptr<CMonitorChangeWatcher> m_watcher;
};

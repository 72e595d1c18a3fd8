// Page 4 of the set-up assistant: one small form per display (up to three) for its part
// in the desktop, primary flag, resolution, colour quality and role, the Identify button
// that shows each display's number on it, and the display settings feature they fill.
#pragma once

#include "setup/Display.h"
#include "setup/gui/SetupAssistantWizard.h"

#include <wx/timer.h>

#include <vector>

class wxChoice;
class wxFrame;
class wxStaticBox;
class CLauncherDispProperties;

// One display's form.
class CSelDispProperties : public wxPanel {
public:
    CSelDispProperties(CLauncherDispProperties* page, DisplayDeviceMap* map, int number);
    void SetRecord(const DisplayWithRole& record);
    const DisplayWithRole& GetRecord() const { return m_record; }
    void ShowStageRole(bool show);
    void UpdateControls();
    void ReadControls();
    void FillResolutions();
    void FillColorDepths();

    wxCheckBox* GetPrimary() const { return m_primary; }
    wxCheckBox* GetAttached() const { return m_attached; }
    wxChoice* GetResolutions() const { return m_resolutions; }
    wxChoice* GetDepths() const { return m_depths; }
    wxRadioButton* GetRole(int index) const { return m_roles[index]; }
    // A role radio clicked (index 0-2): the role follows and the page hears of it.
    void RoleClicked();

private:
    void PostChanged();
    CLauncherDispProperties* m_page;
    DisplayDeviceMap* m_map;
    int m_number;
    DisplayWithRole m_record;
    wxStaticBox* m_group = nullptr;
    wxCheckBox* m_primary = nullptr;
    wxCheckBox* m_attached = nullptr;
    wxChoice* m_resolutions = nullptr;
    wxChoice* m_depths = nullptr;
    wxRadioButton* m_roles[3] = {};
    wxStaticText* m_description = nullptr;
};

class CLauncherDispProperties : public CLauncherPage {
public:
    static constexpr int WM_DISPLAY_VIEW_CHANGED = 8025;
    explicit CLauncherDispProperties(CLauncherWizard* sheet);
    ~CLauncherDispProperties() override;
    int OnWizardNext() override;
    int OnWizardBack() override;
    // A view changed: keeps the roles and the primary flag unique.
    void ResolveDisplayRoles(CSelDispProperties* changed);
    void IdentifyDisplays();
    const std::vector<CSelDispProperties*>& GetViews() const { return m_views; }
    const std::vector<wxFrame*>& GetIdentifyWindows() const { return m_identify; }
    CDispSettingsFeature* GetFeature() const { return m_feature; }

protected:
    void OnInitPage() override;

private:
    void BuildDisplayViews();
    void OnTimer(wxTimerEvent& event);
    void CloseIdentifyWindows();

    DisplayDeviceMap m_map;
    std::vector<CSelDispProperties*> m_views;
    int m_ticks = 0;
    bool m_cursorHidden = false;
    wxTimer m_timer;
    std::vector<wxFrame*> m_identify;
    CDispSettingsFeature* m_feature = nullptr;
    wxBoxSizer* m_viewRow = nullptr;
};

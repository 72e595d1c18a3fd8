// The Teamlyre Settings dialog: a property grid over a private copy of the planning
// service's settings (login, the service's address through the Change URL dialog, how
// dropped sets enter the script). On OK the caller takes the copy back.
#pragma once

#include "controls/gui/BaseDialog.h"

#include <memory>

class CTeamlyreSettings;
class wxPropertyGrid;
class wxPropertyGridEvent;

enum : int {
    IDD_TL_SETTINGS = 717,
    IDC_TL_GRID_FRAME = 2154,
    IDC_TL_GRID = 2155,
    IDC_TL_WEB_LINK = 1168,
};

// The items' string ids, also their names in the grid.
enum : unsigned {
    IDS_TL_ENABLE = 10300,
    IDS_TL_USER_NAME = 10301,
    IDS_TL_PASSWORD = 10302,
    IDS_TL_SAVE_PASSWORD = 10303,
    IDS_TL_URL = 10304,
    IDS_TL_INSERT_AS_SECTION = 10307,
    IDS_TL_SECTION_NAME = 10308,
};

class CTeamlyreSettingsDlg : public CBaseDialog {
public:
    explicit CTeamlyreSettingsDlg(wxWindow* parent);
    ~CTeamlyreSettingsDlg() override;

    void SetSettings(const CTeamlyreSettings& settings);
    // False when the dialog holds no settings.
    bool GetSettings(CTeamlyreSettings& settings) const;

    bool OnInitDialog() override;
    wxPropertyGrid* GetGrid() const { return m_grid; }

    // The URL item's "..." button: the Change URL dialog with the confirmed address.
    void OnUrlButton();
    void RebuildGrid();

private:
    void FillGrid(wxPropertyGrid* grid, CTeamlyreSettings& settings);
    void OnGridChanged(wxPropertyGridEvent& event);

    std::unique_ptr<CTeamlyreSettings> m_settings;
    wxPropertyGrid* m_grid = nullptr;
};

// Opens the dialog over the application's settings and takes them back on OK.
void ShowTeamlyreSettingsDialog(wxWindow* parent);

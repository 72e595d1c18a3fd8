// Retrieve Teamlyre Set Lists: log in to the planning service, list the sets of the
// operator's groups and teams, tick the ones to retrieve. The dialog works on a copy of
// the planning-service data and edits the login values of the settings it is given
// directly, restoring them on Cancel.
#pragma once

#include "controls/gui/BaseDialog.h"

#include <memory>

class CTeamlyreData;
class CTeamlyreSettings;
class CTeamlyreSet;
struct CTeamlyreGroup;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxDataViewListCtrl;
class wxTextCtrl;

enum : int {
    IDD_TL_RETRIEVE = 718,
    IDC_TL_REFRESH = 1074,
    IDC_TL_GROUP_FILTER = 1190,
    IDC_TL_TEAM_FILTER = 1191,
    IDC_TL_SET_REPORT = 1183,
    IDC_TL_SELECT_SETS = 1181,
    IDC_TL_USER_NAME = 1170,
    IDC_TL_PASSWORD = 1077,
    IDC_TL_SAVE_PASSWORD = 1171,
};

class CTeamlyreRetrieveDlg : public CBaseDialog {
public:
    explicit CTeamlyreRetrieveDlg(wxWindow* parent);
    ~CTeamlyreRetrieveDlg() override;

    // The settings are edited in place (a backup restores them on Cancel); the data is copied.
    void SetData(CTeamlyreSettings& settings, const CTeamlyreData& data);
    // False unless the dialog holds settings and a data copy; the copy goes into data.
    bool GetData(CTeamlyreSettings& settings, CTeamlyreData& data) const;

    bool OnInitDialog() override;
    bool TransferDataToWindow() override;
    // Its placement is kept for the next opening, whichever way it closes.
    void EndModal(int result) override;
    // The settings section of its placement.
    static constexpr const char* kPlacementSection = "TLRetrieveDialog";

    void UpdateControls(bool takeValues);
    void OnRefresh();
    void OnRetrieve();
    void OnCancelButton();
    void OnGroupChanged();
    void OnTeamChanged();

    wxDataViewListCtrl* GetReport() const { return m_report; }
    wxChoice* GetGroupFilter() const { return m_groups; }
    wxChoice* GetTeamFilter() const { return m_teams; }
    const CTeamlyreData* GetDataCopy() const { return m_data.get(); }
    int GetChosenGroup() const { return m_groupId; }
    int GetChosenTeam() const { return m_teamId; }

private:
    void LoginAndListGroups();
    int CheckCredentials();
    void LoadSetList();
    void FillGroupCombo(const std::vector<CTeamlyreGroup>& groups);
    void FillTeamCombo(const CTeamlyreGroup* group);
    void FillSetReport();
    bool IsAnyRowChecked() const;
    void RemoveSetById(int setId);
    const CTeamlyreGroup* FindGroup(int groupId) const;

    wxButton* m_refresh = nullptr;
    wxButton* m_retrieve = nullptr;
    wxChoice* m_groups = nullptr;
    wxChoice* m_teams = nullptr;
    wxDataViewListCtrl* m_report = nullptr;
    wxTextCtrl* m_userName = nullptr;
    wxTextCtrl* m_password = nullptr;
    wxCheckBox* m_savePassword = nullptr;
    std::unique_ptr<CTeamlyreSettings> m_backup;
    CTeamlyreSettings* m_settings = nullptr;
    std::unique_ptr<CTeamlyreData> m_data;
    std::vector<int> m_rowSetIds;
    int m_groupId = 0;
    int m_teamId = 0;
};

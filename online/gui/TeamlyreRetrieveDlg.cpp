/*
 * Runs a modal dialog that logs in to the service, lists sets under a group and team filter, and
 * leaves only the ticked ones in its data copy. SetData comes before showing; OnInitDialog then
 * fills the boxes, logs in and loads the groups. Refresh runs CheckCredentials, LoadSetList and
 * FillSetReport in that order, and Retrieve drops the unticked sets and closes, after which
 * GetData hands the copy over. Requests work on a second copy that is moved back into m_data
 * afterwards. UpdateControls ties the boxes, the settings and the enabled state of the buttons
 * together.
 */
#include "online/gui/TeamlyreRetrieveDlg.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/DialogPlacement.h"
#include "controls/gui/CommandPictures.h"
#include "online/TeamlyreData.h"
#include "online/TeamlyreDataManager.h"
#include "online/TeamlyreSettings.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dataview.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

enum : unsigned {
    IDS_TL_SET_TITLE = 39932,
    IDS_TL_GROUP_NAME = 39940,
    IDS_TL_TEAM_NAME = 39941,
    IDS_TL_SET_AUTHOR = 39936,
    IDS_TL_CREATION_DATE = 39937,
    IDS_TL_MODIFIED_DATE = 39938,
    IDS_TL_ALL = 39942,
    IDS_TL_NONE = 41802,
    IDS_TL_RETRIEVE_CAPTION = 67407,
    IDS_TL_USER_NAME_LABEL = 67408,
    IDS_TL_PASSWORD_LABEL = 67409,
    IDS_TL_SAVE_PASSWORD_LABEL = 67410,
    IDS_TL_REFRESH = 67411,
    IDS_TL_SELECT_SETS = 67412,
    IDS_TL_VIEWING_SETS_IN = 67413,
    IDS_TL_AND = 67414,
    IDS_TL_RETRIEVE = 67415,
};

namespace {

// These two values share the team list with real team ids, so a team id must be neither -1 nor 0
// to be told apart from them. kAll also stands for "no filter" in the group list.
constexpr int kNoTeam = -1;
constexpr int kAll = 0;
constexpr int kCheckColumnPicture = 957;

// The number that AddChoice stored with the selected entry. With nothing selected the result is 0,
// which equals kAll, so a list without a selection filters nothing.
int ChoiceData(wxChoice* choice)
{
    const int selection = choice->GetSelection();
    if (selection == wxNOT_FOUND)
        return 0;
    return static_cast<int>(reinterpret_cast<wxIntPtr>(choice->GetClientData(static_cast<unsigned>(selection))));
}

// The number travels inside the client data pointer and is never dereferenced. Going through
// wxIntPtr keeps the sign, so kNoTeam comes back from ChoiceData as -1. The control does not own
// or free such untyped data.
void AddChoice(wxChoice* choice, const wxString& text, int data)
{
    choice->Append(text, reinterpret_cast<void*>(static_cast<wxIntPtr>(data)));
}

} // namespace

CTeamlyreRetrieveDlg::CTeamlyreRetrieveDlg(wxWindow* parent)
    : CBaseDialog(IDD_TL_RETRIEVE, parent, LoadResString(IDS_TL_RETRIEVE_CAPTION))
{
    EscapeCancels();
    SetName(kPlacementSection);
    const int gap = FromDIP(7);
    m_userName = new wxTextCtrl(this, IDC_TL_USER_NAME);
    m_password = new wxTextCtrl(this, IDC_TL_PASSWORD, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
    m_savePassword = new wxCheckBox(this, IDC_TL_SAVE_PASSWORD, LoadResString(IDS_TL_SAVE_PASSWORD_LABEL));
    m_refresh = new wxButton(this, IDC_TL_REFRESH, LoadResString(IDS_TL_REFRESH));

    auto* login = new wxBoxSizer(wxHORIZONTAL);
    login->AddStretchSpacer();
    login->Add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_TL_USER_NAME_LABEL)), wxSizerFlags().CenterVertical());
    login->Add(m_userName, wxSizerFlags().CenterVertical().Border(wxLEFT, gap));
    login->Add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_TL_PASSWORD_LABEL)),
               wxSizerFlags().CenterVertical().Border(wxLEFT, gap * 2));
    login->Add(m_password, wxSizerFlags().CenterVertical().Border(wxLEFT, gap));
    login->Add(m_savePassword, wxSizerFlags().CenterVertical().Border(wxLEFT, gap * 2));
    login->Add(m_refresh, wxSizerFlags().CenterVertical().Border(wxLEFT, gap * 2));

    auto* box = new wxStaticBoxSizer(new wxStaticBox(this, IDC_TL_SELECT_SETS, LoadResString(IDS_TL_SELECT_SETS)),
                                     wxVERTICAL);
    // The report is the dialog's own child: as a child of the group box the toolkit placed
    // it at the dialog's top, over the login row.
    m_report = new wxDataViewListCtrl(this, IDC_TL_SET_REPORT, wxDefaultPosition,
                                      FromDIP(wxSize(640, 260)), wxDV_SINGLE | wxDV_ROW_LINES);
    // Every column sorts and keeps its width, the check box column too.
    wxDataViewColumn* checks = m_report->AppendToggleColumn(wxString(), wxDATAVIEW_CELL_ACTIVATABLE, FromDIP(24),
                                                            wxALIGN_CENTER, wxDATAVIEW_COL_SORTABLE);
    // The check column is headed by its picture, a ticked box.
    if (const wxBitmapBundle ticked = GetCommandPicture(kCheckColumnPicture, 16); ticked.IsOk())
        checks->SetBitmap(ticked.GetBitmap(FromDIP(wxSize(16, 16))));
    // FillSetReport builds its rows in this order, after the tick in column 0. A column added,
    // removed or moved here needs the same change there, as the list expects one value for each
    // column.
    for (unsigned caption : {IDS_TL_SET_TITLE, IDS_TL_GROUP_NAME, IDS_TL_TEAM_NAME, IDS_TL_SET_AUTHOR,
                             IDS_TL_CREATION_DATE, IDS_TL_MODIFIED_DATE})
        m_report->AppendTextColumn(LoadResString(caption), wxDATAVIEW_CELL_INERT, FromDIP(150), wxALIGN_LEFT,
                                   wxDATAVIEW_COL_SORTABLE);
    box->Add(m_report, wxSizerFlags(1).Expand().Border(wxALL, gap));

    m_groups = new wxChoice(this, IDC_TL_GROUP_FILTER, wxDefaultPosition, FromDIP(wxSize(160, -1)));
    m_teams = new wxChoice(this, IDC_TL_TEAM_FILTER, wxDefaultPosition, FromDIP(wxSize(160, -1)));
    // The button has the standard OK id, but its handler below does not skip the event, so the
    // toolkit's own OK handling does not close the dialog. OnRetrieve decides whether it closes.
    m_retrieve = new wxButton(this, wxID_OK, LoadResString(IDS_TL_RETRIEVE));
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_TL_VIEWING_SETS_IN)),
                wxSizerFlags().CenterVertical());
    bottom->Add(m_groups, wxSizerFlags().CenterVertical().Border(wxLEFT, gap));
    bottom->Add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_TL_AND)),
                wxSizerFlags().CenterVertical().Border(wxLEFT, gap));
    bottom->Add(m_teams, wxSizerFlags().CenterVertical().Border(wxLEFT, gap));
    bottom->AddStretchSpacer();
    bottom->Add(m_retrieve, wxSizerFlags().CenterVertical());
    bottom->Add(new wxButton(this, wxID_CANCEL), wxSizerFlags().CenterVertical().Border(wxLEFT, gap));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(login, wxSizerFlags().Expand().Border(wxALL, gap * 2));
    sizer->Add(box, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT, gap * 2));
    sizer->Add(bottom, wxSizerFlags().Expand().Border(wxALL, gap * 2));
    SetSizerAndFit(sizer);

    // Every edit goes straight into the settings through UpdateControls(true). The handlers
    // capture this, which works because the controls are children of the dialog and go with it.
    for (wxTextCtrl* edit : {m_userName, m_password})
        edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateControls(true); });
    m_savePassword->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateControls(true); });
    // Ticking a row changes a value, and that is what switches Retrieve on with the first tick and
    // off again when the last one is removed.
    m_report->Bind(wxEVT_DATAVIEW_ITEM_VALUE_CHANGED, [this](wxDataViewEvent&) { UpdateControls(true); });
    m_report->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, [this](wxDataViewEvent&) { UpdateControls(true); });
    m_refresh->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRefresh(); });
    m_retrieve->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRetrieve(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancelButton(); }, wxID_CANCEL);
    // Closing the window from its title bar takes the same path as the Cancel button, so the
    // settings are restored then too. The event is not skipped, so default close handling does not
    // run as well.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnCancelButton(); });
    m_groups->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnGroupChanged(); });
    m_teams->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnTeamChanged(); });
    // It opens where the user left it last time, before it shows (no jump).
    RestoreWindowPlacement(*this, kPlacementSection);
}

CTeamlyreRetrieveDlg::~CTeamlyreRetrieveDlg() = default;

// The placement is read while the window still stands as the user left it, before the base class
// ends the modal loop.
void CTeamlyreRetrieveDlg::EndModal(int result)
{
    SaveWindowPlacement(*this, kPlacementSection);
    CBaseDialog::EndModal(result);
}

// The settings are kept by pointer and must outlive the dialog's use of them. The backup is taken
// before any edit can reach them, so call this before the dialog is shown; without it most methods
// return at once.
void CTeamlyreRetrieveDlg::SetData(CTeamlyreSettings& settings, const CTeamlyreData& data)
{
    m_backup = std::make_unique<CTeamlyreSettings>(settings);
    m_settings = &settings;
    m_data = std::make_unique<CTeamlyreData>(data);
}

// The settings argument is unused because the caller's own object was edited in place; only the
// data has to be copied out. After Retrieve that copy holds the sets left by OnRetrieve.
bool CTeamlyreRetrieveDlg::GetData(CTeamlyreSettings&, CTeamlyreData& data) const
{
    if (!m_settings || !m_data)
        return false;
    data = *m_data;
    return true;
}

bool CTeamlyreRetrieveDlg::TransferDataToWindow()
{
    if (!m_settings || !m_data)
        return true;
    // ChangeValue sends no text event, unlike SetValue. An event here would run
    // UpdateControls(true) while the password box is still empty and write that empty text over
    // the stored password before the next line reads it.
    m_userName->ChangeValue(m_settings->m_userName);
    m_password->ChangeValue(m_settings->m_password);
    m_savePassword->SetValue(m_settings->m_savePassword != 0);
    // False, because the boxes have just been filled from the settings and only the enabled states
    // need working out.
    UpdateControls(false);
    return true;
}

// The order matters: the login uses the values in the settings, and the group list can be filled
// only once the login has put the groups into m_data. No group is chosen yet, so the team list
// gets just its two fixed entries.
bool CTeamlyreRetrieveDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    TransferDataToWindow();
    LoginAndListGroups();
    if (m_data) {
        FillGroupCombo(m_data->m_groups);
        FillTeamCombo(nullptr);
    }
    UpdateControls(true);
    return true;
}

// Runs once at opening, so that the group filter is usable before the first Refresh. The result is
// not reported: after a failed login no groups are requested, and LoadSetList asks for them later
// if there are still none.
void CTeamlyreRetrieveDlg::LoginAndListGroups()
{
    if (!m_settings || !m_data)
        return;
    wxBusyCursor wait;
    CTeamlyreData copy(*m_data);
    // The manager is declared after the copy it points to, so it is destroyed first and never
    // outlives its data. The other two methods that use a manager keep the same order.
    CTeamlyreDataManager manager;
    manager.SetSettings(m_settings);
    manager.AttachData(&copy);
    if (manager.CheckCredentials() == TeamlyreSuccess)
        manager.ListGroups();
    *m_data = std::move(copy);
}

// Logs in with the current settings and returns the manager's result, or TeamlyreDataRequired when
// SetData has not been called. The copy is moved back whatever the result, so pointers into
// m_data's groups or sets must not be kept across this call.
int CTeamlyreRetrieveDlg::CheckCredentials()
{
    if (!m_settings || !m_data)
        return TeamlyreDataRequired;
    CTeamlyreData copy(*m_data);
    CTeamlyreDataManager manager;
    manager.SetSettings(m_settings);
    manager.AttachData(&copy);
    const int result = manager.CheckCredentials();
    *m_data = std::move(copy);
    return result;
}

// The pointer leads into m_data and holds only until its groups are next replaced. It is null for
// an unknown id.
const CTeamlyreGroup* CTeamlyreRetrieveDlg::FindGroup(int groupId) const
{
    if (!m_data)
        return nullptr;
    for (const CTeamlyreGroup& group : m_data->m_groups)
        if (group.m_groupId == groupId)
            return &group;
    return nullptr;
}

void CTeamlyreRetrieveDlg::FillGroupCombo(const std::vector<CTeamlyreGroup>& groups)
{
    m_groups->Clear();
    AddChoice(m_groups, LoadResString(IDS_TL_ALL), kAll);
    for (const CTeamlyreGroup& group : groups)
        AddChoice(m_groups, group.m_name, group.m_groupId);
    m_groups->SetSelection(0);
}

// Entry 0 is "none" and entry 1 is "all", and the group's teams follow. A group with teams 5 and 8
// gives the stored numbers -1, 0, 5, 8. A null group leaves just the first two.
void CTeamlyreRetrieveDlg::FillTeamCombo(const CTeamlyreGroup* group)
{
    m_teams->Clear();
    AddChoice(m_teams, LoadResString(IDS_TL_NONE), kNoTeam);
    AddChoice(m_teams, LoadResString(IDS_TL_ALL), kAll);
    if (group)
        for (const CTeamlyreTeam& team : group->m_teams)
            AddChoice(m_teams, team.m_name, team.m_teamId);
    // The team filter is "(all)" when the list is filled.
    m_teams->SetSelection(1);
}

// A team belongs to one group, so a new group resets the team filter to "all", matching the entry
// FillTeamCombo selects. The choice is only remembered here; the sets are listed anew on the next
// Refresh.
void CTeamlyreRetrieveDlg::OnGroupChanged()
{
    m_groupId = ChoiceData(m_groups);
    m_teamId = kAll;
    FillTeamCombo(m_groupId ? FindGroup(m_groupId) : nullptr);
}

void CTeamlyreRetrieveDlg::OnTeamChanged()
{
    m_teamId = ChoiceData(m_teams);
}

bool CTeamlyreRetrieveDlg::IsAnyRowChecked() const
{
    for (unsigned row = 0; row < static_cast<unsigned>(m_report->GetItemCount()); ++row)
        if (m_report->GetToggleValue(row, 0))
            return true;
    return false;
}

// With takeValues the boxes are first copied into the caller's settings, and the states are then
// worked out from the settings. Refresh needs a user name and a password, the report also needs at
// least one group, and Retrieve also needs a ticked row.
void CTeamlyreRetrieveDlg::UpdateControls(bool takeValues)
{
    if (!m_settings || !m_data)
        return;
    if (takeValues) {
        m_settings->m_userName = m_userName->GetValue();
        m_settings->m_password = m_password->GetValue();
        m_settings->m_savePassword = m_savePassword->GetValue() ? 1 : 0;
    }
    const bool credentials = !m_settings->m_userName.empty() && !m_settings->m_password.empty();
    const bool groups = !m_data->m_groups.empty();
    m_refresh->Enable(credentials);
    m_report->Enable(credentials && groups);
    m_retrieve->Enable(credentials && groups && IsAnyRowChecked());
}

void CTeamlyreRetrieveDlg::OnRefresh()
{
    wxBusyCursor wait;
    // Both buttons are off during the request; after a successful one UpdateControls sets them
    // again from the new state.
    m_refresh->Disable();
    m_retrieve->Disable();
    const int result = CheckCredentials();
    if (result == TeamlyreSuccess) {
        // The list must be loaded first, since the report is filled from the sets and groups that
        // LoadSetList puts into m_data.
        LoadSetList();
        FillSetReport();
        UpdateControls(true);
        m_report->SetFocus();
    } else if (result == TeamlyreNoReply) {
        // Without a reply the login may still be right, so the same values can be tried again.
        m_refresh->Enable();
    } else if (result == 201) {
        m_password->ChangeValue(wxString());
    }
}

void CTeamlyreRetrieveDlg::LoadSetList()
{
    wxBusyCursor wait;
    CTeamlyreData copy(*m_data);
    CTeamlyreDataManager manager;
    manager.SetSettings(m_settings);
    manager.AttachData(&copy);
    manager.ResetListing();
    // Groups are still missing here when the login at opening failed. They are read from the local
    // copy, because m_data gets them only at the end; that is also why FindGroup, which searches
    // m_data, cannot be used.
    if (copy.m_groups.empty()) {
        manager.ListGroups();
        FillGroupCombo(copy.m_groups);
        const CTeamlyreGroup* chosen = nullptr;
        for (const CTeamlyreGroup& group : copy.m_groups)
            if (group.m_groupId == m_groupId)
                chosen = &group;
        FillTeamCombo(chosen);
    }
    const auto number = [](int value) { return wxString::Format("%d", value); };
    // Asks for a group's sets with an empty team first, then once for each of its teams. A group
    // with teams 5 and 8 takes three requests.
    const auto listGroupSets = [&](const CTeamlyreGroup& group) {
        manager.ListSets(number(group.m_groupId), wxString(), false);
        for (const CTeamlyreTeam& team : group.m_teams)
            manager.ListSets(number(group.m_groupId), number(team.m_teamId), false);
    };
    // The loops run over their own copy of the groups, so the references stay valid whatever
    // ListSets does to the data attached to the manager.
    const std::vector<CTeamlyreGroup> groups = copy.m_groups;
    if (m_groupId != kAll) {
        const CTeamlyreGroup* group = nullptr;
        for (const CTeamlyreGroup& entry : groups)
            if (entry.m_groupId == m_groupId)
                group = &entry;
        // With group 12 chosen, team 7 asks for "12" and "7", while "none" (-1) asks for "12" and
        // "0". "All" asks for the whole group, or for "12" with an empty team if the group is not
        // in the list.
        if (m_teamId != kAll)
            manager.ListSets(number(m_groupId), number(m_teamId == kNoTeam ? 0 : m_teamId), false);
        else if (group)
            listGroupSets(*group);
        else
            manager.ListSets(number(m_groupId), wxString(), false);
    } else {
        for (const CTeamlyreGroup& group : groups) {
            if (m_teamId == kNoTeam)
                manager.ListSets(number(group.m_groupId), wxString(), false);
            else
                listGroupSets(group);
        }
    }
    *m_data = std::move(copy);
}

void CTeamlyreRetrieveDlg::FillSetReport()
{
    m_report->DeleteAllItems();
    // m_rowSetIds runs parallel to the rows: entry n is the set id of row n. It must be cleared
    // and filled together with the report, as OnRetrieve relies on the pairing.
    m_rowSetIds.clear();
    for (const CTeamlyreSet& set : m_data->m_sets) {
        const CTeamlyreGroup* group = FindGroup(set.m_groupId);
        wxString teamName;
        // A team is looked up only inside the set's own group and for ids above 0. Otherwise the
        // team column stays empty, and an unknown group leaves both columns empty.
        if (group && set.m_teamId > 0)
            for (const CTeamlyreTeam& team : group->m_teams)
                if (team.m_teamId == set.m_teamId)
                    teamName = team.m_name;
        wxVector<wxVariant> row;
        // Each row starts unticked, so after a Refresh nothing is retrieved until the operator
        // ticks a set.
        row.push_back(wxVariant(false));
        row.push_back(wxVariant(set.m_name));
        row.push_back(wxVariant(group ? group->m_name : wxString()));
        row.push_back(wxVariant(teamName));
        row.push_back(wxVariant(set.m_author));
        row.push_back(wxVariant(set.m_createDate));
        row.push_back(wxVariant(set.m_modifiedDate));
        m_report->AppendItem(row, static_cast<wxUIntPtr>(set.m_setId));
        m_rowSetIds.push_back(set.m_setId);
    }
}

// An id without a set is ignored. The caller must have checked that m_data exists.
void CTeamlyreRetrieveDlg::RemoveSetById(int setId)
{
    const int index = m_data->m_sets.FindSetIndex(setId);
    if (index >= 0)
        m_data->m_sets.erase(m_data->m_sets.begin() + index);
}

void CTeamlyreRetrieveDlg::OnRetrieve()
{
    if (!m_settings || !m_data)
        return;
    const int result = CheckCredentials();
    if (result == 201) {
        m_password->ChangeValue(wxString());
        // ChangeValue sent no event, so this call carries the emptied password into the settings
        // and disables the buttons until a new one is typed.
        UpdateControls(true);
        return;
    }
    if (result != TeamlyreSuccess)
        return;
    // Sets are removed by id because each removal shifts the positions behind it. With sets 31, 32
    // and 33 and only 32 ticked, removing 31 moves 33 to position 1, where its id still finds it.
    for (unsigned row = 0; row < static_cast<unsigned>(m_report->GetItemCount()) && row < m_rowSetIds.size(); ++row)
        if (!m_report->GetToggleValue(row, 0))
            RemoveSetById(m_rowSetIds[row]);
    EndModal(wxID_OK);
}

void CTeamlyreRetrieveDlg::OnCancelButton()
{
    // Undoes everything UpdateControls wrote into the caller's settings. It comes before EndModal
    // so that the caller finds the old values when ShowModal returns.
    if (m_settings && m_backup)
        *m_settings = *m_backup;
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

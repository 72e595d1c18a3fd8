/*
 * Builds the two modal dialogs from sizers and lets OK close them only through a check: its
 * handler calls CheckName or ConfirmDelete and ends the dialog when that returns true, so a
 * refused name or a No leaves it open. The save dialog writes nothing; its caller reads GetName
 * afterwards and saves the file. The delete dialog does the deleting itself through
 * CWorkspaceList, before it closes. There Choose keeps the control, m_index and m_name in step,
 * and the OK button follows m_name.
 */
#include "frame/gui/WorkspaceDialogs.h"

#include "base/GlobalHelpers.h"
#include "frame/WorkspaceFiles.h"
#include "frame/gui/Workspaces.h"
#include "platform/MessageBox.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

constexpr unsigned kSaveTitle = 63412;
constexpr unsigned kDeleteTitle = 63413;
constexpr unsigned kNameLabel = 63414;
constexpr unsigned kWorkspaceLabel = 63415;
constexpr unsigned kSaveButton = 63416;
// Used as a format string with the workspace name as its one argument.
constexpr unsigned kDeleteQuestion = 843;
constexpr unsigned kForbiddenCharacters = 844;
constexpr unsigned kReplaceQuestion = 845;

// Label, field, then the two buttons at the right.
void LayOut(wxDialog* dialog, wxStaticText* label, wxWindow* field, wxButton* ok, wxButton* cancel)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(label, wxSizerFlags().CenterVertical().Border(wxRIGHT));
    // Proportion 1 gives the field the spare width; the label keeps its own.
    row->Add(field, wxSizerFlags(1).CenterVertical());
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok, wxSizerFlags().Border(wxRIGHT));
    buttons->Add(cancel);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, wxSizerFlags().Expand().Border(wxALL, dialog->FromDIP(10)));
    top->Add(buttons, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, dialog->FromDIP(10)));
    dialog->SetSizerAndFit(top);
}

} // namespace

// ---------------------------------------------------------------- Save Workspace

CWorkspaceSaveDialog::CWorkspaceSaveDialog(const wxString& userFolder, wxWindow* parent)
    : CBaseDialog(IDD, parent, LoadResString(kSaveTitle)), m_userFolder(userFolder)
{
    auto* label = new wxStaticText(this, wxID_STATIC, LoadResString(kNameLabel));
    m_name = new wxTextCtrl(this, IDC_NAME, wxString(), wxDefaultPosition, wxSize(FromDIP(240), -1));
    auto* save = new wxButton(this, wxID_OK, LoadResString(kSaveButton));
    auto* cancel = new wxButton(this, wxID_CANCEL);
    save->SetDefault();
    LayOut(this, label, m_name, save, cancel);

    // No Skip here, so wxDialog's own OK handling does not run and a refused name keeps the dialog
    // open.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (CheckName())
            EndModal(wxID_OK);
    }, wxID_OK);
    // A workspace needs a name.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(!GetName().empty()); }, wxID_OK);
    m_name->SetFocus();
}

wxString CWorkspaceSaveDialog::GetName() const
{
    return m_name->GetValue();
}

void CWorkspaceSaveDialog::SetName(const wxString& name)
{
    // ChangeValue, unlike SetValue, sends no text event.
    m_name->ChangeValue(name);
}

bool CWorkspaceSaveDialog::CheckName()
{
    const wxString name = GetName();
    if (name.empty())
        return false;
    if (!IsValidWorkspaceName(name)) {
        ShowWindowMessageBox(this, LoadResString(kForbiddenCharacters), wxString(), MB_OK | MB_ICONEXCLAMATION);
        m_name->SetFocus();
        return false;
    }
    // The question comes up only for a name that already has a file; a new name passes straight
    // through.
    if (wxFileName::FileExists(GetWorkspaceFilePath(m_userFolder, name)) &&
        ShowWindowMessageBox(this, LoadResString(kReplaceQuestion), wxString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    return true;
}

// ---------------------------------------------------------------- Delete Workspace

CWorkspaceDeleteDialog::CWorkspaceDeleteDialog(CWorkspaceList* list, const wxString& userFolder, wxWindow* parent)
    : CBaseDialog(IDD, parent, LoadResString(kDeleteTitle)), m_list(list), m_userFolder(userFolder)
{
    auto* label = new wxStaticText(this, wxID_STATIC, LoadResString(kWorkspaceLabel));
    m_choice = new wxChoice(this, IDC_LIST, wxDefaultPosition, wxSize(FromDIP(240), -1));
    auto* ok = new wxButton(this, wxID_OK);
    auto* cancel = new wxButton(this, wxID_CANCEL);
    LayOut(this, label, m_choice, ok, cancel);

    m_choice->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) { Choose(event.GetSelection()); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (ConfirmDelete())
            EndModal(wxID_OK);
    }, wxID_OK);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(!m_name.empty()); }, wxID_OK);
    FillList();
}

void CWorkspaceDeleteDialog::FillList()
{
    m_choice->Clear();
    wxArrayString names;
    // Without a list, names stays empty and Choose(-1) leaves nothing chosen, which keeps OK
    // disabled.
    if (m_list)
        m_list->GetNames(names);
    // The control is unsorted, so its indexes follow the command ids: index 0 is the first shown
    // workspace.
    m_choice->Append(names);
    Choose(names.empty() ? -1 : 0);
}

void CWorkspaceDeleteDialog::Choose(int index)
{
    // An empty control or wxNOT_FOUND (-1) ends here. Index and name are cleared together, so
    // neither is left over from an earlier choice.
    if (index < 0 || index >= static_cast<int>(m_choice->GetCount())) {
        m_index = -1;
        m_name.clear();
        return;
    }
    // SetSelection sends no wxEVT_CHOICE, so the handler that calls Choose is not entered again.
    m_choice->SetSelection(index);
    m_index = index;
    m_name = m_choice->GetString(static_cast<unsigned>(index));
}

bool CWorkspaceDeleteDialog::ConfirmDelete()
{
    if (m_name.empty() || !m_list)
        return false;
    if (ShowWindowMessageBox(this, wxString::Format(LoadResString(kDeleteQuestion), m_name), wxString(),
                             MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    m_list->DeleteWorkspace(m_name);
    return true;
}

/*
 * Builds the modal windows of a song export and shows them one at a time. A scope dialog collects
 * the choice of current, all or selected songs and hands it to the engine only when Export is
 * pressed. The status dialog then does more than report: once shown, it runs the export loop
 * itself, calling a given function for each song index and letting Cancel clicks in between songs.
 * The duplicate prompt returns the user's answer as its modal result. CExportWindows wraps the
 * later dialogs in blocking calls, so each dialog object lives only as long as its call.
 */
#include "impex/gui/ExportDialogs.h"

#include "impex/ImportExportEngine.h"
#include "impex/gui/ImpexResult.h"
#include "impex/gui/ImportDialogs.h"
#include "library/gui/ErrorsDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

// ---------------------------------------------------------------------------------------
// The scope dialogs

CExportScopeDialog::CExportScopeDialog(CImportExportEngine* engine, wxWindow* parent, const wxString& title)
    : COwnerPlaced(parent, wxID_ANY, title), m_engine(engine)
{
}

// Lays out the whole dialog and sets its first state. The optional extra sizer goes between the
// scope box and the buttons; null leaves that place out. Controls in it must already exist as
// children of this dialog, because the size is fitted here.
void CExportScopeDialog::Build(wxSizer* extra)
{
    const int gap = FromDIP(8);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Export:");
    wxWindow* boxWindow = box->GetStaticBox();
    // wxRB_GROUP starts the radio group; the two buttons created next without it join the group,
    // so choosing one clears the others.
    auto* current = new wxRadioButton(boxWindow, IDC_CURRENT, "Current song", wxDefaultPosition, wxDefaultSize,
                                      wxRB_GROUP);
    auto* all = new wxRadioButton(boxWindow, IDC_ALL, "All songs");
    auto* selected = new wxRadioButton(boxWindow, IDC_SELECTED, "Selected songs:");
    m_count = new wxTextCtrl(boxWindow, IDC_COUNT, "0", wxDefaultPosition, FromDIP(wxSize(50, -1)), wxTE_READONLY);
    m_select = new wxButton(boxWindow, IDC_SELECT, "Select");
    auto* selectedRow = new wxBoxSizer(wxHORIZONTAL);
    selectedRow->Add(selected, wxSizerFlags().CenterVertical().Border(wxRIGHT, gap));
    selectedRow->Add(m_count, wxSizerFlags().CenterVertical().Border(wxRIGHT, gap));
    selectedRow->Add(m_select, wxSizerFlags().CenterVertical());
    box->Add(current, wxSizerFlags().Border(wxALL, gap / 2));
    box->Add(all, wxSizerFlags().Border(wxALL, gap / 2));
    box->Add(selectedRow, wxSizerFlags().Border(wxALL, gap / 2));

    m_export = new wxButton(this, wxID_OK, "Export");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    auto* help = new wxButton(this, wxID_HELP, "Help");
    BindImpexHelpButton(help);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_export, wxSizerFlags().Border(wxRIGHT, gap));
    buttons->Add(cancel, wxSizerFlags().Border(wxRIGHT, gap));
    buttons->Add(help);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(box, wxSizerFlags().Expand().Border(wxALL, gap));
    if (extra) sizer->Add(extra, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, gap));
    sizer->Add(buttons, wxSizerFlags().Right().Border(wxALL, gap));
    SetSizerAndFit(sizer);

    // Without a current song only the other scopes are offered.
    if (m_engine->CurrentRecord < 0) {
        current->Disable();
        m_scope = 1;
    } else {
        m_scope = 0;
    }
    (m_scope == 0 ? current : all)->SetValue(true);
    // Neither starting scope is 2, so Select stays off until ChooseScope turns it on.
    m_select->Disable();
    m_export->Enable();

    // The three radio ids must be consecutive and in scope order: scope 2 looks up IDC_CURRENT +
    // 2, which has to be IDC_SELECTED.
    for (int scope = 0; scope < 3; ++scope)
        GetRadio(IDC_CURRENT + scope)->Bind(wxEVT_RADIOBUTTON, [this, scope](wxCommandEvent&) { ChooseScope(scope); });
    m_select->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelect(); });
    m_export->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnExport(); });
    // Handled here without Skip, so the dialog ends with IMPEX_END_CANCEL and not with the
    // wxID_CANCEL of the default handling.
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(IMPEX_END_CANCEL); });
    CentreOnParent();
}

// Gives null for an id that is not a radio button of this dialog. The callers use the result
// unchecked, so pass only the three scope ids.
wxRadioButton* CExportScopeDialog::GetRadio(int id) const { return dynamic_cast<wxRadioButton*>(FindWindow(id)); }

void CExportScopeDialog::ChooseScope(int scope)
{
    // Setting the value from code sends no radio event, so this does not call ChooseScope again.
    GetRadio(IDC_CURRENT + scope)->SetValue(true);
    m_scope = scope;
    if (scope == 2) {
        // Select needs the song selector.
        m_select->Enable(bool(GetImpexDialogHooks().runSongSelector));
        // The count outlasts a change of scope: after picking 5 songs, going to All and back
        // enables Export at once, while with 0 it waits for OnSelect.
        m_export->Enable(m_selectedCount > 0);
    } else {
        m_select->Disable();
        m_export->Enable();
    }
}

// Runs the song selector on the engine and takes over its count. The dialog cannot be used while
// the selector is open.
void CExportScopeDialog::OnSelect()
{
    const auto& selector = GetImpexDialogHooks().runSongSelector;
    if (!selector) return;
    // The text export steps aside for the selector; the database export stays in sight,
    // disabled.
    if (m_hideForSelector)
        Hide();
    else
        Disable();
    const int result = selector(*m_engine, this);
    if (m_hideForSelector)
        Show();
    else
        Enable();
    // Any other result, or an empty selection, leaves the count and scope shown here as they were.
    if (result == 1 && m_engine->SelectedCount > 0) {
        m_selectedCount = m_engine->SelectedCount;
        // ChangeValue sends no text event, unlike SetValue.
        m_count->ChangeValue(wxString::Format("%d", m_selectedCount));
        GetRadio(IDC_SELECTED)->SetValue(true);
        m_scope = 2;
        m_export->Enable();
    }
}

void CExportScopeDialog::OnExport()
{
    m_engine->Scope = m_scope;
    EndModal(IMPEX_END_OK);
}

CDBExportDlg::CDBExportDlg(CImportExportEngine* engine, wxWindow* parent)
    : CExportScopeDialog(engine, parent, "Export to Database")
{
    Build(nullptr);
}

CExportTextDlg::CExportTextDlg(CImportExportEngine* engine, wxWindow* parent)
    : CExportScopeDialog(engine, parent, "Export to Text File")
{
    m_hideForSelector = true;
    auto* options = new wxBoxSizer(wxVERTICAL);
    m_version1 = new wxCheckBox(this, IDC_VERSION1, "Export in v1 format");
    m_unicode = new wxCheckBox(this, IDC_UNICODE, "Save as Unicode");
    options->Add(m_version1, wxSizerFlags().Border(wxBOTTOM, FromDIP(4)));
    options->Add(m_unicode);
    // Comes after the check boxes are in their sizer, so that the fitted size includes them.
    Build(options);
}

void CExportTextDlg::SetSaveAsUnicode(bool on) { m_unicode->SetValue(on); }

bool CExportTextDlg::GetSaveAsUnicode() const { return m_unicode->GetValue(); }

// Does the base version's work and also copies both format options; the engine sees none of the
// three values if the dialog is cancelled.
void CExportTextDlg::OnExport()
{
    m_engine->Scope = m_scope;
    m_engine->Version1 = m_version1->GetValue();
    m_engine->SaveAsUnicode = m_unicode->GetValue();
    EndModal(IMPEX_END_OK);
}

// ---------------------------------------------------------------------------------------
// The duplicate prompt

CDialogExportDublicate::CDialogExportDublicate(const wxString& name, wxWindow* parent)
    : COwnerPlaced(parent, wxID_ANY, "CantaSinger")
{
    const int gap = FromDIP(8);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_STATIC, "The following song"), wxSizerFlags().Border(wxALL, gap));
    auto* nameText = new wxStaticText(this, IDC_NAME, name);
    // Set before the layout so that the dialog is measured with the wider bold text.
    nameText->SetFont(nameText->GetFont().Bold());
    sizer->Add(nameText, wxSizerFlags().Border(wxLEFT | wxRIGHT, gap));
    auto* question = new wxStaticText(this, wxID_STATIC,
                                      "already exists in this  file  with  the  same Song  ID as the  one  you  are "
                                      "exporting: Do you want to ");
    // Without wrapping, the fitted dialog would be as wide as the whole sentence on one line.
    question->Wrap(FromDIP(360));
    sizer->Add(question, wxSizerFlags().Border(wxALL, gap));
    struct Answer {
        int id;
        const char* label;
        int answer;
    };
    // The grid fills row by row with two columns, so each answer for one song stands beside its
    // form for all songs.
    static const Answer answers[] = {
        {IDC_OVERWRITE, "Overwrite", DUPLICATE_OVERWRITE},       {IDC_OVERWRITE_ALL, "Overwrite All", DUPLICATE_OVERWRITE_ALL},
        {IDC_CHANGE_ID, "Change ID", DUPLICATE_CHANGE_ID},       {IDC_CHANGE_ALL, "Change All ID's", DUPLICATE_CHANGE_ALL_IDS},
        {IDC_SKIP, "Skip Song", DUPLICATE_SKIP},                 {IDC_SKIP_ALL, "Skip All", DUPLICATE_SKIP_ALL},
    };
    auto* grid = new wxGridSizer(3, 2, gap / 2, gap / 2);
    for (const Answer& a : answers) {
        auto* button = new wxButton(this, a.id, a.label);
        const int answer = a.answer;
        button->Bind(wxEVT_BUTTON, [this, answer](wxCommandEvent&) { EndModal(answer); });
        grid->Add(button, wxSizerFlags().Expand());
    }
    sizer->Add(grid, wxSizerFlags().Expand().Border(wxALL, gap));
    SetSizerAndFit(sizer);
    // Leaving the prompt without a button skips this song.
    SetEscapeId(IDC_SKIP);
    // Ends with the answer code itself, the same result the Skip Song button gives.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndModal(DUPLICATE_SKIP); });
    CentreOnParent();
}

wxString CDialogExportDublicate::GetSongName() const { return FindWindow(IDC_NAME)->GetLabel(); }

// ---------------------------------------------------------------------------------------
// The status dialog

CExportStatus::CExportStatus(CImportExportEngine* engine, int count, bool writeText, std::function<void(int)> writeSong,
                             wxWindow* parent)
    : COwnerPlaced(parent, wxID_ANY, "Export Status", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU),
      m_engine(engine),
      m_writeText(writeText),
      m_count(count),
      m_writeSong(std::move(writeSong))
{
    const int gap = FromDIP(8);
    // The label is empty when the dialog is fitted, so its width is given here.
    m_status = new wxStaticText(this, IDC_STATUS, wxString(), wxDefaultPosition, FromDIP(wxSize(300, -1)));
    // An export of no songs still gets a range of 1, since a gauge of range 0 has nothing to show.
    m_progress = new wxGauge(this, IDC_PROGRESS, std::max(count, 1), wxDefaultPosition, FromDIP(wxSize(300, 18)));
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_status, wxSizerFlags().Expand().Border(wxALL, gap));
    sizer->Add(m_progress, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, gap));
    sizer->Add(cancel, wxSizerFlags().Center().Border(wxALL, gap));
    SetSizerAndFit(sizer);
    CentreOnParent();

    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        // The close is refused and treated as Cancel, so the window stays up until the current
        // song is done.
        if (e.CanVeto()) e.Veto();
        OnCancel();
    });
    Bind(wxEVT_SHOW, [this](wxShowEvent& e) {
        e.Skip();
        if (e.IsShown())
            CallAfter([this] {
                // CallAfter delays this until the modal loop is running, so RunExport can end it
                // with EndModal. The flag keeps a later show event from exporting the songs a
                // second time.
                if (m_startPending) RunExport();
            });
    });
}

wxString CExportStatus::GetStatusText() const { return m_status->GetLabel(); }

void CExportStatus::OnCancel()
{
    // While songs are written Cancel stops after the current one; afterwards it closes.
    m_stop = true;
    // During a run only the flag is set, and RunExport closes the dialog after leaving its loop.
    if (!m_running && IsModal()) EndModal(wxID_CANCEL);
}

// Writes the songs on the interface thread, so the window reacts only when the loop yields between
// songs.
void CExportStatus::RunExport()
{
    m_startPending = false;
    m_running = true;
    m_progress->SetRange(std::max(m_count, 1));
    // The flag is tested before each song: with 3 songs, a Cancel handled after index 0 leaves 1
    // and 2 unwritten.
    for (int i = 0; i < m_count && !m_stop; ++i) {
        m_progress->SetValue(i);
        m_writeSong(i);
        m_status->SetLabel(wxString::Format("Exported: %d", i));
        // Painting and this dialog's Cancel; the other windows wait for the export.
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT);
    }
    m_running = false;
    m_stop = true;
    // A stopped run also ends with wxID_OK, so the modal result does not tell whether every song
    // was written.
    if (IsModal()) EndModal(wxID_OK);
}

// ---------------------------------------------------------------------------------------
// The windows of an export

int CExportWindows::AskDuplicate(const wxString& name)
{
    CDialogExportDublicate prompt(name, m_parent);
    const int answer = prompt.ShowModal();
    // Results outside the range of answer codes count as skipping this song, which relies on
    // DUPLICATE_OVERWRITE and DUPLICATE_SKIP_ALL being the lowest and highest codes.
    return answer >= DUPLICATE_OVERWRITE && answer <= DUPLICATE_SKIP_ALL ? answer : int(DUPLICATE_SKIP);
}

// Returns only when the status dialog has ended, so writeSong may refer to the caller's local
// variables.
void CExportWindows::RunWithStatus(CImportExportEngine& engine, int count, bool writeText,
                                   const std::function<void(int index)>& writeSong)
{
    CExportStatus status(&engine, count, writeText, writeSong, m_parent);
    status.ShowModal();
}

void CExportWindows::ShowResults(CImportExportEngine& engine)
{
    CImpexResult results(engine, m_parent);
    results.ShowModal();
}

void CExportWindows::ShowErrors(const COLEDBException& error)
{
    CErrorsDialog dialog(error, m_parent);
    dialog.ShowModal();
}

// Busy cursor calls nest, so each BeginWait needs its own EndWait before the normal cursor
// returns.
void CExportWindows::BeginWait() { wxBeginBusyCursor(); }

void CExportWindows::EndWait() { wxEndBusyCursor(); }

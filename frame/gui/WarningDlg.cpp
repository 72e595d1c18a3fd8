#include "frame/gui/WarningDlg.h"

#include "base/GlobalHelpers.h"
#include "platform/MessageBox.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

wxString Text(unsigned id, const char* english)
{
    const wxString text = LoadResString(id);
    return text.empty() ? wxString::FromUTF8(english) : text;
}

struct WarningTemplate {
    unsigned id;
    unsigned caption, text, okLabel, cancelLabel, checkLabel; // string ids, 0 none
    const char* englishCaption;
    const char* englishText;
    const char* englishOk;
    const char* englishCancel;
    const char* englishCheck;
};

const WarningTemplate kTemplates[] = {
    {IDD_WARN_ADD_SONG, 64340, 64341, 64342, 64343, 64344, "Warning",
     "Do you want to add this song to your Song Library?", "Add", "Cancel", "Don't show this warning again"},
    {IDD_WARN_DELETE_STAGE_TEXT, 64340, 64345, 64346, 64343, 64344, "Warning",
     "This action will delete any custom stage text you've added to this cue.", "Continue", "Cancel",
     "Don't show this warning again"},
    {IDD_WARN_OVERWRITE_FILE, 64340, 0, 64347, 64348, 64349, "Warning", "", "Yes", "No",
     "Do this action for all files"},
    {IDD_APPLY_TEXT_STYLE, 65248, 65249, 42763, 64343, 64344, "Apply Text Style?",
     "Warning: Applying the style settings will wipe out any custom formatting applied to the text in the "
     "preview/edit box: fonts, horizontal alignments, page breaks, etc.\n\nAre you sure you want to remove all "
     "custom formatting and apply this style instead?",
     "Apply", "Cancel", "Don't show this warning again"},
};

const WarningTemplate& FindTemplate(unsigned id)
{
    for (const WarningTemplate& t : kTemplates)
        if (t.id == id)
            return t;
    return kTemplates[0];
}

// Two buttons on the right, the first the default; each ends the dialog with its answer.
wxSizer* AddButtons(wxDialog* dialog, const wxString& ok, const wxString& cancel)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    auto* okButton = new wxButton(dialog, wxID_OK, ok);
    auto* cancelButton = new wxButton(dialog, wxID_CANCEL, cancel);
    row->Add(okButton, wxSizerFlags().Border(wxRIGHT, dialog->FromDIP(6)));
    row->Add(cancelButton);
    okButton->SetDefault();
    return row;
}

} // namespace

CWarningDlg::CWarningDlg(unsigned templateId, int* showFlag, wxWindow* parent, int* rememberedAnswer)
    : m_templateId(templateId), m_showFlag(showFlag), m_answer(rememberedAnswer), m_parentWindow(parent)
{
    // The window is made only when it is shown: a silent answer needs none.
}

void CWarningDlg::Build()
{
    const WarningTemplate& t = FindTemplate(m_templateId);
    Create(m_parentWindow, wxID_ANY, Text(t.caption, t.englishCaption), wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE);
    const int border = FromDIP(10);
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_text = new wxStaticText(this, IDC_WARNING_TEXT, t.text ? Text(t.text, t.englishText) : wxString());
    m_text->Wrap(FromDIP(320));
    column->Add(m_text, wxSizerFlags().Expand().Border(wxALL, border));
    m_check = new wxCheckBox(this, IDC_DONT_SHOW_AGAIN, Text(t.checkLabel, t.englishCheck));
    column->Add(m_check, wxSizerFlags().Border(wxLEFT | wxRIGHT, border));
    column->Add(AddButtons(this, Text(t.okLabel, t.englishOk), Text(t.cancelLabel, t.englishCancel)),
                wxSizerFlags().Expand().Border(wxALL, border));
    SetSizerAndFit(column);
    CentreOnParent();
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnButton(IDOK); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnButton(IDCANCEL); }, wxID_CANCEL);
    // The window's close box answers as Cancel.
    SetEscapeId(wxID_CANCEL);
}

int CWarningDlg::DoModal()
{
    if (m_showFlag && *m_showFlag == 0) {
        if (m_templateId == IDD_WARN_OVERWRITE_FILE && m_answer)
            return *m_answer == IDCANCEL ? IDCANCEL : IDOK;
        return IDOK;
    }
    Build();
    const int result = ShowModal();
    return result == IDOK ? IDOK : IDCANCEL;
}

bool CWarningDlg::TransferDataToWindow()
{
    if (!m_strMessage.empty() && m_text) {
        m_text->SetLabel(m_strMessage);
        m_text->Wrap(FromDIP(320));
        Fit();
    }
    if (m_check)
        m_check->SetValue(m_bDontShowAgain);
    return true;
}

bool CWarningDlg::TransferDataFromWindow()
{
    if (m_check)
        m_bDontShowAgain = m_check->GetValue();
    return true;
}

void CWarningDlg::OnButton(int result)
{
    TransferDataFromWindow();
    if (m_showFlag)
        *m_showFlag = m_bDontShowAgain ? 0 : 1;
    // The answer that the later silent calls repeat.
    if (m_bDontShowAgain && m_answer)
        *m_answer = result;
    EndModal(result);
}

// ---------------------------------------------------------------- backup prompt

CWarnLibBackUpDisabled::CWarnLibBackUpDisabled(wxWindow* parent)
    : COwnerPlaced(parent, wxID_ANY, Text(64350, "Cantivo Library Backup"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE)
{
    const int border = FromDIP(10);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxStaticText(
        this, wxID_ANY,
        Text(64351, "It looks like Cantivo is not currently configured to automatically back up your song library "
                    "on close. We strongly recommend that you enable this feature. Would you like to enable this "
                    "feature now?"));
    text->Wrap(FromDIP(360));
    column->Add(text, wxSizerFlags().Expand().Border(wxALL, border));
    auto* hint = new wxStaticText(
        this, wxID_ANY, Text(64352, "Hint: To change the backup settings, go to Tools > Settings > Songs."));
    hint->Wrap(FromDIP(360));
    column->Add(hint, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, border));
    column->Add(AddButtons(this, Text(64353, "Enable"), Text(64348, "No")),
                wxSizerFlags().Expand().Border(wxALL, border));
    SetSizerAndFit(column);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(IDOK); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(IDCANCEL); }, wxID_CANCEL);
    SetEscapeId(wxID_CANCEL);
}

int CWarnLibBackUpDisabled::DoModal()
{
    return ShowModal() == IDOK ? IDOK : IDCANCEL;
}

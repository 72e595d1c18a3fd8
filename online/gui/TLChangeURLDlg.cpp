/*
 * Asks for a new service address beside the old one. SetUrl comes before the dialog is shown; the
 * two transfer methods then move the addresses between members and controls, and the caller reads
 * GetNewUrl after OK.
 */
#include "online/gui/TLChangeURLDlg.h"

#include "base/GlobalHelpers.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

enum : unsigned { IDS_TL_CHANGE_URL_CAPTION = 67400, IDS_TL_OLD_ADDRESS = 67401, IDS_TL_NEW_ADDRESS = 67402,
                  IDS_TL_SAVE = 67403 };

CTLChangeURLDlg::CTLChangeURLDlg(wxWindow* parent)
    : CBaseDialog(IDD_TL_CHANGE_URL, parent, LoadResString(IDS_TL_CHANGE_URL_CAPTION), wxDefaultPosition,
                  wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    const int gap = FromDIP(7);
    m_oldEdit = new wxTextCtrl(this, IDC_TL_OLD_URL, wxString(), wxDefaultPosition, FromDIP(wxSize(280, -1)));
    m_newEdit = new wxTextCtrl(this, IDC_TL_NEW_URL, wxString(), wxDefaultPosition, FromDIP(wxSize(280, -1)));
    auto* grid = new wxFlexGridSizer(2, gap, gap);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_TL_OLD_ADDRESS)), wxSizerFlags().CenterVertical());
    grid->Add(m_oldEdit, wxSizerFlags(1).Expand());
    grid->Add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_TL_NEW_ADDRESS)), wxSizerFlags().CenterVertical());
    grid->Add(m_newEdit, wxSizerFlags(1).Expand());

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    // With the standard OK id, the dialog's own handling runs TransferDataFromWindow and closes
    // it, so no handler is bound here.
    auto* save = new wxButton(this, wxID_OK, LoadResString(IDS_TL_SAVE));
    save->SetDefault();
    buttons->Add(save);
    buttons->Add(new wxButton(this, wxID_CANCEL), wxSizerFlags().Border(wxLEFT, gap));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, wxSizerFlags().Expand().Border(wxALL, gap * 2));
    sizer->Add(buttons, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, gap * 2));
    SetSizerAndFit(sizer);
}

// Both fields start with the same address, so saving without an edit gives back the address passed
// in.
void CTLChangeURLDlg::SetUrl(const wxString& url)
{
    m_oldUrl = url;
    m_newUrl = url;
}

// ChangeValue fills the fields without sending text events.
bool CTLChangeURLDlg::TransferDataToWindow()
{
    m_oldEdit->ChangeValue(m_oldUrl);
    m_newEdit->ChangeValue(m_newUrl);
    return true;
}

// Not run on Cancel, so GetNewUrl then still gives the address from SetUrl.
bool CTLChangeURLDlg::TransferDataFromWindow()
{
    m_oldUrl = m_oldEdit->GetValue();
    m_newUrl = m_newEdit->GetValue();
    return true;
}

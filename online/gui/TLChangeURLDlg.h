// The Change URL dialog of the planning service's settings: shows the old address and
// takes a new one.
#pragma once

#include "controls/gui/BaseDialog.h"

class wxTextCtrl;

enum : int {
    IDD_TL_CHANGE_URL = 734,
    IDC_TL_OLD_URL = 1176,
    IDC_TL_NEW_URL = 2140,
};

class CTLChangeURLDlg : public CBaseDialog {
public:
    explicit CTLChangeURLDlg(wxWindow* parent);

    // Both the old and the new address.
    void SetUrl(const wxString& url);
    wxString GetNewUrl() const { return m_newUrl; }

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    wxTextCtrl* GetNewUrlEdit() const { return m_newEdit; }

private:
    wxString m_oldUrl;
    wxString m_newUrl;
    wxTextCtrl* m_oldEdit = nullptr;
    wxTextCtrl* m_newEdit = nullptr;
};

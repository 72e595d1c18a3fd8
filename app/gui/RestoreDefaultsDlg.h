// The Restore Default Settings dialog: one check row per option group; OK resets the
// checked groups of the Settings dialog's working options and tells that dialog.
#pragma once

#include "controls/gui/BaseDialog.h"

class CAppOptions;
class wxListCtrl;

enum : int {
    IDD_RESTORE_DEFAULTS = 390,
    IDC_RESTORE_PROMPT = 1689,
    IDC_RESTORE_LIST = 1786,
};

inline constexpr int kRestoreRowCount = 8;

class CRestoreDefaultSettingsDialog : public CBaseDialog {
public:
    // The parent is the page that opens the dialog.
    CRestoreDefaultSettingsDialog(CAppOptions& options, wxWindow* parentPage);

    // The window that hears the restore notification (the Settings dialog).
    void SetNotifyWindow(wxWindow* window) { m_notify = window; }
    wxListCtrl* GetList() const { return m_list; }
    // The flags of the checked rows.
    int GetCheckedFlags() const;

private:
    void OnOK(wxCommandEvent& event);

    CAppOptions& m_options;
    wxListCtrl* m_list = nullptr;
    wxWindow* m_notify = nullptr;
};

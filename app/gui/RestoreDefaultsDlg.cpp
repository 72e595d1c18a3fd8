/*
 * Lets the user tick option groups and resets those groups in the options object given to the
 * constructor. Each row of a fixed table becomes a list item that carries its group flag as item
 * data; on OK the flags of the ticked rows are joined into one mask. That mask first drives
 * SetDefaults and then travels in an event to the notify window, which must have been set
 * beforehand to hear of it.
 */
#include "app/gui/RestoreDefaultsDlg.h"

#include "app/AppOptions.h"
#include "app/gui/SettingsPage.h"
#include "app/gui/SettingsStrings.h"
#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <array>

namespace {
// Describes one row: a nonzero stringId is looked up in the string resources, and only with 0 is
// the literal text shown.
struct RestoreRow {
    unsigned stringId;   // 0: the text below
    const char* text;
    int flag;
};
// Each flag is a bit of its own, so ticked rows can be combined without loss: the first and the
// seventh row together give 0x01 | 0x40 = 0x41. The value is passed on as a group mask, so it must
// match the groups that SetDefaults knows.
constexpr std::array<RestoreRow, kRestoreRowCount> kRows{{
    {IDS_RESTORE_FILES, "", 0x01},
    {IDS_RESTORE_SCREENS, "", 0x02},
    {IDS_RESTORE_SCRIPT, "", 0x04},
    {IDS_RESTORE_CONTROLS, "", 0x08},
    {IDS_RESTORE_SONGS, "", 0x10},
    {IDS_RESTORE_APPLICATIONS, "", 0x20},
    {0, "Remotes Settings", 0x40},
    {IDS_RESTORE_USER_SETTINGS, "", 0x80},
}};
} // namespace

// The options are held by reference, so the object must outlive the dialog, even while the dialog
// is only hidden.
CRestoreDefaultSettingsDialog::CRestoreDefaultSettingsDialog(CAppOptions& options, wxWindow* parentPage)
    : CBaseDialog(IDD_RESTORE_DEFAULTS, parentPage, LoadResString(IDS_RESTORE_TITLE), wxDefaultPosition,
                  wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_options(options)
{
    EscapeCancels();
    const int gap = FromDIP(8);
    auto* prompt = new wxStaticText(this, SettingsControlId(IDC_RESTORE_PROMPT), LoadResString(IDS_RESTORE_PROMPT));
    m_list = new wxListCtrl(this, SettingsControlId(IDC_RESTORE_LIST), wxDefaultPosition, FromDIP(wxSize(280, 200)),
                            wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL);
    m_list->EnableCheckBoxes();
    // A report list needs a column to show its items in, even though the header itself is switched
    // off.
    m_list->AppendColumn(wxString(), wxLIST_FORMAT_LEFT, FromDIP(260));
    for (size_t i = 0; i < kRows.size(); ++i) {
        const RestoreRow& row = kRows[i];
        const long item = m_list->InsertItem(static_cast<long>(i), row.stringId ? LoadResString(row.stringId)
                                                                                : wxString(row.text));
        // The flag is kept with the item, so GetCheckedFlags needs only the list and does not
        // depend on the order of the table.
        m_list->SetItemData(item, row.flag);
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, LoadResString(42764)));
    buttons->Add(new wxButton(this, wxID_CANCEL, LoadResString(42765)), wxSizerFlags().Border(wxLEFT, gap));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(prompt, wxSizerFlags().Border(wxALL, gap));
    sizer->Add(m_list, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT, gap));
    sizer->Add(buttons, wxSizerFlags().Expand().Border(wxALL, gap));
    SetSizerAndFit(sizer);
    // OnOK does not skip the event, so the default handling of the OK button does not run and the
    // handler has to close the dialog itself.
    Bind(wxEVT_BUTTON, &CRestoreDefaultSettingsDialog::OnOK, this, wxID_OK);
}

int CRestoreDefaultSettingsDialog::GetCheckedFlags() const
{
    int flags = 0;
    for (long row = 0; row < m_list->GetItemCount(); ++row)
        if (m_list->IsItemChecked(row))
            flags |= static_cast<int>(m_list->GetItemData(row));
    return flags;
}

void CRestoreDefaultSettingsDialog::OnOK(wxCommandEvent&)
{
    const int flags = GetCheckedFlags();
    // With nothing ticked the dialog just closes: no option is touched and no event is sent.
    if (flags != 0) {
        // The search fields follow the Songs page's list when it applies; the field the
        // list does not show keeps its value.
        const auto searchFields = m_options.SearchFields;
        m_options.SetDefaults(flags);
        m_options.SearchFields = searchFields;
        // The event goes out after the reset, so its receiver finds the defaults already in the
        // options. ProcessEvent runs the handlers before it returns, so they are done before the
        // dialog closes.
        if (m_notify) {
            wxCommandEvent notification(EVT_RESTORE_DEFAULTS, ID_RESTORE_DEFAULTS_MESSAGE);
            notification.SetInt(flags);
            notification.SetExtraLong(0);
            m_notify->GetEventHandler()->ProcessEvent(notification);
        }
    }
    // EndModal is valid only during ShowModal. A dialog shown modeless is hidden instead and stays
    // available to its owner.
    if (IsModal())
        EndModal(wxID_OK);
    else
        Hide();
}

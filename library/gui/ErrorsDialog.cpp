/*
 * Copies the records out of a database exception, lists their sources and shows the description
 * and GUID of the chosen one. Rows are added in record order, so a list index is also an index
 * into the copied records. The constructor shows row 0 itself, and later choices reach ShowRecord
 * through the list's event. A single help handler serves all these dialogs and has to be installed
 * before one is constructed for its Help button to be enabled.
 */
#include "library/gui/ErrorsDialog.h"

#include "library/LibraryMessages.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
// The static is built on first use, so a handler can be installed from start-up code without
// depending on the order in which files initialise their globals.
DialogHelpHandler& HelpHandler()
{
    static DialogHelpHandler handler;
    return handler;
}
} // namespace

void SetErrorsDialogHelp(DialogHelpHandler handler)
{
    HelpHandler() = std::move(handler);
}

CErrorsDialog::CErrorsDialog(const COLEDBException& error, wxWindow* parent)
    : COwnerPlaced(parent, wxID_ANY, "OLE DB Errors", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_records(error.GetErrorRecords())
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "&Source:"), 0, wxLEFT | wxRIGHT | wxTOP, 8);
    m_sources = new wxListBox(this, IDC_SOURCE_LIST, wxDefaultPosition, wxSize(360, 80));
    sizer->Add(m_sources, 0, wxEXPAND | wxALL, 8);
    sizer->Add(new wxStaticText(this, wxID_ANY, "&Description:"), 0, wxLEFT | wxRIGHT, 8);
    m_description = new wxTextCtrl(this, IDC_DESCRIPTION, wxString(), wxDefaultPosition, wxSize(360, 80),
                                   wxTE_MULTILINE | wxTE_READONLY);
    sizer->Add(m_description, 1, wxEXPAND | wxALL, 8);
    sizer->Add(new wxStaticText(this, wxID_ANY, "&GUID:"), 0, wxLEFT | wxRIGHT, 8);
    m_guid = new wxTextCtrl(this, IDC_GUID, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    sizer->Add(m_guid, 0, wxEXPAND | wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, "Close"), 0, wxRIGHT, 8);
    // Without a help book there is nothing to open.
    auto* help = new wxButton(this, wxID_HELP, "Help");
    help->Enable(static_cast<bool>(HelpHandler()));
    help->Bind(wxEVT_BUTTON, [](wxCommandEvent&) {
        if (HelpHandler())
            HelpHandler()(kHelpContext);
    });
    buttons->Add(help);
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(sizer);

    if (m_records.empty()) {
        m_sources->Append(LibraryString(IDS_UNSPECIFIED_ERROR));
    } else {
        for (const CErrorRecord& record : m_records)
            m_sources->Append(record.source);
    }
    // Both branches above leave at least one row, so row 0 exists. Selecting it from code sends no
    // wxEVT_LISTBOX, hence the direct ShowRecord call below.
    m_sources->SetSelection(0);
    ShowRecord(0);
    m_sources->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) { ShowRecord(event.GetSelection()); });
}

void CErrorsDialog::ShowRecord(int index)
{
    m_selection = index;
    if (m_records.empty()) {
        m_description->SetValue(LibraryString(IDS_NO_ERROR_INFORMATION));
        m_guid->SetValue(wxString());
        return;
    }
    // wxNOT_FOUND (-1) or an index past the end leaves the texts as they are; with two records
    // only 0 and 1 get through.
    if (index < 0 || index >= static_cast<int>(m_records.size()))
        return;
    m_description->SetValue(m_records[index].description);
    m_guid->SetValue(m_records[index].guid);
}

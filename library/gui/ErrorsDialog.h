// The "OLE DB Errors" dialog: the error records a failed database call carries, one
// source per line; the selected record's description and GUID below.
#pragma once

#include "base/HelpTopics.h"
#include "library/OleDb.h"
#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>

#include <cstdint>
#include <functional>
#include <vector>

class wxListBox;
class wxTextCtrl;

// Opens the program's help at a context (the dialog's own, as other dialogs' Help
// buttons do); installed at start-up only when a help book exists.
using DialogHelpHandler = std::function<void(uint32_t context)>;
void SetErrorsDialogHelp(DialogHelpHandler handler);

class CErrorsDialog : public COwnerPlaced<wxDialog> {
public:
    // The toolkit takes window ids below 32767 only, so Help is its own help id.
    enum { IDC_SOURCE_LIST = 1007, IDC_DESCRIPTION = 1006, IDC_GUID = 1008 };

    // The help context of the dialog (resource 157), as the framework numbered it.
    static constexpr uint32_t kHelpContext = helptopic::kDatabaseErrors;

    CErrorsDialog(const COLEDBException& error, wxWindow* parent);

    // The record shown in the description and GUID fields.
    void ShowRecord(int index);
    int GetSelection() const { return m_selection; }

private:
    std::vector<CErrorRecord> m_records;
    int m_selection = -1;
    wxListBox* m_sources = nullptr;
    wxTextCtrl* m_description = nullptr;
    wxTextCtrl* m_guid = nullptr;
};

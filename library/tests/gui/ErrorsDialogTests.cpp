#include "library/gui/ErrorsDialog.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

namespace {

// The cast is unchecked: the id must belong to a text control of this dialog.
wxString TextOf(wxDialog& dialog, int id)
{
    return static_cast<wxTextCtrl*>(dialog.FindWindow(id))->GetValue();
}

TEST(ErrorsDialog, ListsEachSourceAndShowsTheSelectedRecord)
{
    const COLEDBException error(1, {CErrorRecord{"SQLite", "no such table: Verses", 0, "{0C733A8B-2A1C-11CE-ADE5-00AA0044773D}", {}},
                                    CErrorRecord{"SQL", "SELECT Text FROM Verses", 0, {}, {}}});
    CErrorsDialog dialog(error, nullptr);
    auto* sources = static_cast<wxListBox*>(dialog.FindWindow(CErrorsDialog::IDC_SOURCE_LIST));
    ASSERT_EQ(sources->GetCount(), 2u);
    EXPECT_EQ(sources->GetString(0), "SQLite");
    EXPECT_EQ(sources->GetSelection(), 0);
    EXPECT_EQ(TextOf(dialog, CErrorsDialog::IDC_DESCRIPTION), "no such table: Verses");
    EXPECT_EQ(TextOf(dialog, CErrorsDialog::IDC_GUID), "{0C733A8B-2A1C-11CE-ADE5-00AA0044773D}");

    // ShowRecord is called directly, and the list selection has to follow it.
    dialog.ShowRecord(1);
    EXPECT_EQ(dialog.GetSelection(), 1);
    EXPECT_EQ(TextOf(dialog, CErrorsDialog::IDC_DESCRIPTION), "SELECT Text FROM Verses");
    // This record has no GUID, so the field must be emptied and not keep the first record's value.
    EXPECT_EQ(TextOf(dialog, CErrorsDialog::IDC_GUID), "");
    EXPECT_EQ(dialog.GetTitle(), "OLE DB Errors");
}

TEST(ErrorsDialog, WithoutRecordsItSaysSo)
{
    CErrorsDialog dialog(COLEDBException(), nullptr);
    auto* sources = static_cast<wxListBox*>(dialog.FindWindow(CErrorsDialog::IDC_SOURCE_LIST));
    ASSERT_EQ(sources->GetCount(), 1u);
    EXPECT_EQ(sources->GetString(0), "Unspecified error");
    EXPECT_EQ(TextOf(dialog, CErrorsDialog::IDC_DESCRIPTION),
              "An error occurred. However, no specific error information was available.");
    EXPECT_EQ(TextOf(dialog, CErrorsDialog::IDC_GUID), "");
}

TEST(ErrorsDialog, HelpOpensTheDialogsContextOnlyWhenThereIsHelp)
{
    {
        CErrorsDialog dialog(COLEDBException(), nullptr);
        EXPECT_FALSE(dialog.FindWindow(wxID_HELP)->IsEnabled());
    }
    std::vector<uint32_t> asked;
    SetErrorsDialogHelp([&asked](uint32_t context) { asked.push_back(context); });
    {
        CErrorsDialog dialog(COLEDBException(), nullptr);
        wxWindow* help = dialog.FindWindow(wxID_HELP);
        ASSERT_TRUE(help->IsEnabled());
        // The click is built by hand and processed at once, so the callback has run when
        // ProcessEvent returns.
        wxCommandEvent click(wxEVT_BUTTON, wxID_HELP);
        click.SetEventObject(help);
        help->GetEventHandler()->ProcessEvent(click);
    }
    // The callback holds a reference to the local vector and must be gone before the test ends.
    SetErrorsDialogHelp(nullptr);
    EXPECT_EQ(asked, std::vector<uint32_t>{0x20000 + 157});
}

} // namespace

// The restore dialog's lists and selection rules, and the connection dialog walked
// through its steps, on libraries made in the test.
#include "library/LibraryFiles.h"
#include "library/OleDb.h"
#include "library/SongLibraryBackup.h"
#include "library/SongLibrarySchema.h"
#include "dialogs/library/RestoreSongLibraryDialog.h"
#include "dialogs/library/SongLibraryConnectionDlg.h"
#include "platform/MessageBox.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/WindowTexts.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include <sys/stat.h>
#include <utime.h>

namespace {

// Writes a file of repeated 'x' bytes, so it has a chosen size and age but is no database. Opening
// with "wb" truncates, which lets a test overwrite a good library with junk. A failed ASSERT here
// returns from this helper, and the calling test carries on.
void Touch(const wxString& file, time_t mtime, size_t size = 10)
{
    FILE* f = std::fopen(file.utf8_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(std::string(size, 'x').data(), 1, size, f);
    std::fclose(f);
    // The time is set after fclose, because writing the buffered bytes would otherwise move the
    // modification time to now.
    struct utimbuf times {mtime, mtime};
    ::utime(file.utf8_str(), &times);
}

// Gives the first column's texts in display order, so one comparison covers both which files are
// listed and how they are sorted.
std::vector<wxString> Rows(wxListCtrl* list)
{
    std::vector<wxString> rows;
    for (long i = 0; i < list->GetItemCount(); ++i) rows.push_back(list->GetItemText(i));
    return rows;
}

// Sends the click straight to the button and returns once the handlers have run; as a command
// event it travels up to the dialog. The id must exist in the dialog, since the pointer is used
// unchecked.
void ClickButton(wxDialog& dialog, int id)
{
    auto* button = static_cast<wxButton*>(dialog.FindWindow(id));
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

class UpkeepDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own temporary folder, so files left by one cannot turn up in
        // another's lists or searches.
        dir = wxString::FromUTF8(testsupport::MakeTempDir("upkeep"));
        MessageBoxTestMode::Enable(true);
        // The record of shown messages is static and outlives a test, so it is emptied both before
        // and after for the counts to start from zero.
        MessageBoxTestMode::Clear();
    }
    void TearDown() override { MessageBoxTestMode::Clear(); }
    wxString dir;
};

} // namespace

TEST_F(UpkeepDialogTest, RestoreListsNewestFirstAndTakesTheChosenListsSelection)
{
    const wxString backups = dir + "/Backup";
    ASSERT_TRUE(wxFileName::Mkdir(backups));
    // The modification times set the expected order: 3000, 2000, 1000 puts 1_3 first and 1_1 last.
    // The sizes differ so that the size column can be checked row by row.
    Touch(backups + "/Songs4-Backup-2026_1_1-1.0.0.db", 1000, 3000);
    Touch(backups + "/Songs4-Backup-2026_1_3-1.0.0.db", 3000, 10);
    Touch(backups + "/Songs4-Backup-2026_1_2-1.0.0.db", 2000, 2000000);
    Touch(backups + "/Songs4-Archive-2026_1_1-1.0.0.db", 500);
    CRestoreSongLibraryDialog dialog(nullptr, backups);
    wxListCtrl* list = dialog.GetList(0);
    EXPECT_EQ(Rows(list), (std::vector<wxString>{"Songs4-Backup-2026_1_3-1.0.0.db", "Songs4-Backup-2026_1_2-1.0.0.db",
                                                 "Songs4-Backup-2026_1_1-1.0.0.db"}));
    // Row 1 is the 2000000-byte file: 2000000 / 1048576 is 1.907, shown as 1.91 MB. Row 2 has 3000
    // bytes, 2.93 KB, shown as a whole 3 KB.
    EXPECT_EQ(list->GetItemText(1, 1), "1.91 MB");
    EXPECT_EQ(list->GetItemText(2, 1), "3 KB");
    EXPECT_EQ(dialog.GetList(1)->GetItemCount(), 1);
    EXPECT_TRUE(dialog.GetArchiveFirst());
    // Sorting by name, then again the other way.
    const long selected = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    // GetNextItem returns -1 when no row is selected, and that must not go on to be used as a row
    // index.
    ASSERT_GE(selected, 0);
    EXPECT_EQ(list->GetItemText(selected), "Songs4-Backup-2026_1_3-1.0.0.db") << "the newest, whatever the folder's order";
    // The names are not cut.
    EXPECT_GE(list->GetColumnWidth(0), list->GetTextExtent("Songs4-Backup-2026_1_3-1.0.0.db").x);
    // The first call sorts ascending, so 1_1 comes to the top; the same call repeated reverses it
    // and brings 1_3 back to row 0.
    dialog.SortList(0, 0);
    EXPECT_EQ(list->GetItemText(0), "Songs4-Backup-2026_1_1-1.0.0.db");
    dialog.SortList(0, 0);
    EXPECT_EQ(list->GetItemText(0), "Songs4-Backup-2026_1_3-1.0.0.db");

    // The archive list chosen with nothing selected in it: a backup row does not count.
    const auto chooseArchives = [&] {
        // SetValue changes the radio button without sending an event, so the event is built and
        // sent by hand to make the dialog notice the new source.
        static_cast<wxRadioButton*>(dialog.FindWindow(CRestoreSongLibraryDialog::IDC_FROM_ARCHIVE))->SetValue(true);
        wxCommandEvent radio(wxEVT_RADIOBUTTON, CRestoreSongLibraryDialog::IDC_FROM_ARCHIVE);
        radio.SetEventObject(dialog.FindWindow(CRestoreSongLibraryDialog::IDC_FROM_ARCHIVE));
        dialog.FindWindow(CRestoreSongLibraryDialog::IDC_FROM_ARCHIVE)->GetEventHandler()->ProcessEvent(radio);
    };
    // A state of 0 under the selected mask clears the selection of the archive row.
    dialog.GetList(1)->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    chooseArchives();
    ASSERT_EQ(dialog.GetSource(), 1);
    // Selects a row in the list that is not the source. OK must still ask for a selection and
    // leave the chosen file empty.
    list->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ClickButton(dialog, wxID_OK);
    // An ASSERT, because the next line reads element 0.
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Please make a selection");
    EXPECT_TRUE(dialog.GetChosenFile().empty());

    // ShowModal blocks, so the choice and the click are queued first and run inside its event
    // loop. The lambda holds the dialog by reference, which is fine because ShowModal returns
    // before the dialog goes out of scope.
    wxTheApp->CallAfter([&] {
        PumpUntil([&] { return dialog.IsModal(); });
        dialog.GetList(1)->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        chooseArchives();
        ClickButton(dialog, wxID_OK);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.GetChosenFile(), backups + "/Songs4-Archive-2026_1_1-1.0.0.db");
}

// Every word of the restore dialog comes from the string tables: built once in English and
// once in Spanish, no shown label stays English.
TEST_F(UpkeepDialogTest, RestoreDialogSpeaksSpanishUnderTheSpanishInterface)
{
    const testsupport::LabelsInBothLanguages labels = testsupport::CompareLanguages([this] {
        CRestoreSongLibraryDialog dialog(nullptr, dir);
        return testsupport::ShownLabels(&dialog);
    });
    // If the Spanish table did not load, both builds would be English and the comparison below
    // would say nothing about the translation.
    ASSERT_TRUE(labels.spanishLoaded);
    // The whole list is compared, order included, so a label added to the dialog or moved in it
    // has to be changed here too.
    EXPECT_EQ(labels.english, (std::vector<wxString>{"Restore Song Library", "Restore from backup:",
                                                     "Restore from archive:",
                                                     "Archive current song library file before overwriting it",
                                                     "Restore", "Cancel"}));
    EXPECT_TRUE(labels.unchanged.empty()) << "still English: " << labels.Unchanged();
}

// Walks a junk file through unable, corrupted and create new, then repeats the walk with backups
// present to reach the restore step instead. The steps are driven by calling OnNext without a
// modal loop, so the result is read from GetReturnCode.
TEST_F(UpkeepDialogTest, ConnectionToACorruptedFileEndsWithANewEmptyLibrary)
{
    const wxString configured = dir + "/data/V4/Song Library/Songs4.db";
    ASSERT_TRUE(wxFileName::Mkdir(dir + "/data/V4/Song Library", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    Touch(configured, 1000, 5000);
    SongLibraryConnectionServices services;
    services.configuredLibraryPath = [&] { return configured; };
    bool backups = false;
    // Captured by reference: changing the variable later changes the answer for the second dialog
    // without touching the services.
    services.hasBackups = [&] { return backups; };
    CSongLibraryConnection dialog(nullptr, services);
    // The path is set before Start, which begins the walk.
    dialog.m_strLibraryPath = configured;
    dialog.Start();
    EXPECT_EQ(dialog.GetStep(), CONNECT_UNABLE);
    EXPECT_FALSE(dialog.FindWindow(CSongLibraryConnection::IDC_DETAILS)->IsShown());
    dialog.OnNext();
    ASSERT_EQ(dialog.GetStep(), CONNECT_CORRUPTED);
    EXPECT_EQ(static_cast<wxStaticText*>(dialog.FindWindow(CSongLibraryConnection::IDC_TITLE))->GetLabel(),
              "Corrupted File");
    EXPECT_TRUE(dialog.FindWindow(CSongLibraryConnection::IDC_DETAILS)->IsShown());
    const wxString details = SongLibraryConnectionDetails(configured);
    EXPECT_TRUE(details.StartsWith("Song Library Connection Failure\r\nCantivo ")) << details;
    EXPECT_NE(details.Find("Library: " + configured + "\r\n"), wxNOT_FOUND);
    dialog.OnNext();
    ASSERT_EQ(dialog.GetStep(), CONNECT_CORRUPTED_CREATE_NEW);
    EXPECT_EQ(static_cast<wxButton*>(dialog.FindWindow(wxID_OK))->GetLabel(), "Finish");
    dialog.OnNext();
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog.m_strLibraryPath, configured);
    EXPECT_EQ(GetSongLibraryFileVersion(configured), 4) << "the empty library opens at the current form";
    // The new library takes the configured path, and a file with .bak added to the name stands
    // beside it.
    EXPECT_TRUE(wxFileExists(configured + ".bak"));

    // With a backup the corrupted file leads to the restore, after the dialog is gone.
    Touch(configured, 1000, 5000);
    backups = true;
    CSongLibraryConnection again(nullptr, services);
    again.m_strLibraryPath = configured;
    again.Start();
    again.OnNext();
    again.OnNext();
    ASSERT_EQ(again.GetStep(), CONNECT_CORRUPTED_RESTORE);
    again.OnNext();
    // The return code is the one for Cancel, so the wish to restore has to be read from
    // RestoreRequested.
    EXPECT_EQ(again.GetReturnCode(), wxID_CANCEL);
    EXPECT_TRUE(again.RestoreRequested());
}

// The configured folder exists but holds no file, which leads to the missing file step rather than
// the corrupted one. The library sits one level below a search folder, so the search has to go
// into subfolders.
TEST_F(UpkeepDialogTest, ConnectionFindsAMovedLibraryAndCopiesItToTheConfiguredPlace)
{
    const wxString configured = dir + "/data/V4/Song Library/Songs4.db";
    ASSERT_TRUE(wxFileName::Mkdir(dir + "/data/V4/Song Library", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(wxFileName::Mkdir(dir + "/tmp/old", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(CreateSongLibraryFile(dir + "/tmp/old/Songs4.db"));
    SongLibraryConnectionServices services;
    services.configuredLibraryPath = [&] { return configured; };
    services.searchFolders = [&] { return std::vector<wxString>{dir + "/data", dir + "/tmp"}; };
    CSongLibraryConnection dialog(nullptr, services);
    dialog.m_strLibraryPath = configured;
    dialog.Start();
    dialog.OnNext();
    ASSERT_EQ(dialog.GetStep(), CONNECT_MISSING_FILE);
    dialog.OnNext();
    ASSERT_EQ(dialog.GetStep(), CONNECT_USE_FOUND);
    ASSERT_EQ(dialog.GetFoundList()->GetItemCount(), 1);
    EXPECT_EQ(dialog.GetFoundList()->GetItemText(0, 3), "v4");
    // The test has selected no row, yet OK is already enabled, so a found library can be accepted
    // at once.
    EXPECT_TRUE(dialog.FindWindow(wxID_OK)->IsEnabled());
    dialog.OnNext();
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(dialog.m_strLibraryPath, configured);
    EXPECT_EQ(GetSongLibraryFileVersion(configured), 4);
    // The found library is copied, not moved: the original is still there afterwards.
    EXPECT_TRUE(wxFileExists(dir + "/tmp/old/Songs4.db"));

    // Nothing found, no backups: a new library is offered. A drive that is gone: Close.
    services.searchFolders = [] { return std::vector<wxString>{}; };
    CSongLibraryConnection none(nullptr, services);
    // The folder in this path does not exist either, but the walk still ends at offering a new
    // library, unlike the /media path below.
    none.m_strLibraryPath = dir + "/gone/Songs4.db";
    none.Start();
    none.OnNext();
    none.OnNext();
    EXPECT_EQ(none.GetStep(), CONNECT_CREATE_NEW);
    CSongLibraryConnection drive(nullptr, services);
    drive.m_strLibraryPath = "/media/nobody-here/STICK/Songs4.db";
    // This walk runs modally because the value ShowModal returns is what is checked. With Cancel
    // hidden, the last OnNext closes the dialog, and the result is still wxID_CANCEL.
    wxTheApp->CallAfter([&] {
        PumpUntil([&] { return drive.IsModal(); });
        drive.OnNext();
        EXPECT_EQ(drive.GetStep(), CONNECT_MISSING_DRIVE);
        EXPECT_FALSE(drive.FindWindow(wxID_CANCEL)->IsShown());
        drive.OnNext();
    });
    EXPECT_EQ(drive.ShowModal(), wxID_CANCEL);
}

// Import mode starts with no path, goes directly to the missing file step and returns the path of
// an earlier library.
TEST_F(UpkeepDialogTest, ImportModeSearchesAndBrowsesForAnEarlierLibrary)
{
    ASSERT_TRUE(wxFileName::Mkdir(dir + "/old"));
    {
        // The session lives in its own block, so it is destroyed before the dialog looks at the
        // files.
        CDbSession s;
        ASSERT_TRUE(CreateDatabaseFile(s, dir + "/old/Songs3.db"));
        ExecuteSql(s, "CREATE TABLE Songs(Record INTEGER PRIMARY KEY, Title TEXT, Cue BLOB)");
        // This database lies outside the searched folder and has no Songs table, so it can be
        // reached by browsing but is not accepted.
        ASSERT_TRUE(CreateDatabaseFile(s, dir + "/pictures.db"));
        ExecuteSql(s, "CREATE TABLE Pictures(Id INTEGER)");
    }
    wxString browsed;
    SongLibraryConnectionServices services;
    services.searchFolders = [&] { return std::vector<wxString>{dir + "/old"}; };
    // Stands in for the file chooser: it reports success with whatever browsed holds at the time
    // of the click.
    services.chooseDatabase = [&](wxWindow*, wxString& chosen) {
        chosen = browsed;
        return true;
    };
    CSongLibraryConnection dialog(nullptr, services);
    dialog.m_bImportMode = true;
    dialog.Start();
    EXPECT_EQ(dialog.GetStep(), CONNECT_MISSING_FILE);
    EXPECT_EQ(static_cast<wxStaticText*>(dialog.FindWindow(CSongLibraryConnection::IDC_TITLE))->GetLabel(),
              "Missing V3 Song Library");
    dialog.OnNext();
    ASSERT_EQ(dialog.GetStep(), CONNECT_USE_FOUND);
    EXPECT_EQ(static_cast<wxButton*>(dialog.FindWindow(CSongLibraryConnection::IDC_DETAILS))->GetLabel(), "Browse");
    // Browse with a database that is no song library: nothing happens.
    browsed = dir + "/pictures.db";
    ClickButton(dialog, CSongLibraryConnection::IDC_DETAILS);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    EXPECT_TRUE(dialog.m_strLibraryPath.empty());
    dialog.GetFoundList()->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    // The button follows the list's selection through events, so they are pumped before its state
    // is read.
    PumpUntil([&] { return !dialog.FindWindow(wxID_OK)->IsEnabled(); });
    EXPECT_FALSE(dialog.FindWindow(wxID_OK)->IsEnabled());
    dialog.GetFoundList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    dialog.OnNext();
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    // The result is the found file's own path, where the walk for a moved library ends with the
    // configured one.
    EXPECT_EQ(dialog.m_strLibraryPath, dir + "/old/Songs3.db");
}

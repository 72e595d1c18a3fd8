// "Fix Song Library Connection": the steps that find out why the song library does not
// open and offer the cure; in import mode, the search for an earlier library to import
// from. "Details" shows the database's error records for the library.
#pragma once

#include "controls/gui/FileDialogs.h"
#include "library/SongLibraryConnection.h"
#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>

#include <functional>
#include <memory>
#include <vector>

class CSortedListCtrl;
class wxButton;
class wxListCtrl;
class wxStaticText;
class wxTextCtrl;

// What the dialog needs of the program; each is optional.
struct SongLibraryConnectionServices {
    // The library file at the configured place, where a found or new library is copied.
    std::function<wxString()> configuredLibraryPath;
    // The folders the search walks.
    std::function<std::vector<wxString>()> searchFolders;
    std::function<bool()> hasBackups;
    // Picks a database file (import mode's Browse); true with the choice.
    std::function<bool(wxWindow* parent, wxString& chosen)> chooseDatabase;
};

class CSongLibraryConnection : public COwnerPlaced<wxDialog> {
public:
    enum {
        IDD = 116,
        IDC_SEPARATOR = 1188,
        IDC_TITLE = 1189,
        IDC_EXPLANATION = 1190,
        IDC_STATUS = 1191,
        IDC_DETAILS = 1193,
        IDC_FOUND_LIST = 1540,
    };
    CSongLibraryConnection(wxWindow* parent, SongLibraryConnectionServices services);
    ~CSongLibraryConnection() override;

    wxString m_strLibraryPath;
    bool m_bImportMode = false;

    // Enters the first step; ShowModal does it on its own.
    void Start();
    int ShowModal() override;
    int GetStep() const { return m_step; }
    // The dialog ended so that the restore runs now (steps 5 and 11).
    bool RestoreRequested() const { return m_restoreRequested; }
    // For display checks (texts, count, selection); the rows' data is read through the
    // sorted list's own members.
    wxListCtrl* GetFoundList() const;
    // What OK does in the current step.
    void OnNext();

    // Puts the empty library at the configured place; the library path follows.
    bool CreateEmptyLibrary();
    bool ReplaceLibraryFile(const wxString& source);

private:
    void SetStep(int step);
    void Search();
    void OnDetails();
    void EndWith(int result);

    SongLibraryConnectionServices m_services;
    int m_step = 0;
    bool m_started = false;
    bool m_restoreRequested = false;
    wxStaticText* m_title = nullptr;
    wxStaticText* m_explanation = nullptr;
    wxStaticText* m_status = nullptr;
    CSortedListCtrl* m_list = nullptr;
    wxButton* m_ok = nullptr;
    wxButton* m_cancel = nullptr;
    wxButton* m_details = nullptr;
    std::vector<std::unique_ptr<CFileData>> m_rows;
};

// "Details": the connection failure of the library path with the database's own words.
class CSongLibraryConnectionDetailsDlg : public COwnerPlaced<wxDialog> {
public:
    enum { IDD = 25795, IDC_TEXT = 2139 };
    CSongLibraryConnectionDetailsDlg(wxWindow* parent, const wxString& libraryPath);
    wxString GetText() const;

private:
    wxTextCtrl* m_text = nullptr;
};

// The file chooser of database files ("songs3.mdb" offered), a class of its own.
class CSelectDatabaseDialog : public CSelectFileDialog {
public:
    CSelectDatabaseDialog(wxString* folder, wxWindow* parent);
};

// The text the details window shows.
wxString SongLibraryConnectionDetails(const wxString& libraryPath);

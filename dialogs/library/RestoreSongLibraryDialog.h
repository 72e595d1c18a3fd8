// "Restore Song Library": the backups and the archives of the backup folder in two
// lists; the user picks one and whether the current library is archived first.
#pragma once

#include "model/ScriptProperties.h"
#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>

#include <memory>
#include <vector>

class CSortedListCtrl;
class wxCheckBox;
class wxListCtrl;
class wxRadioButton;

class CRestoreSongLibraryDialog : public COwnerPlaced<wxDialog> {
public:
    enum {
        IDD = 23006,
        IDC_BACKUP_LIST = 2098,
        IDC_ARCHIVE_LIST = 2099,
        IDC_FROM_BACKUP = 2100,
        IDC_FROM_ARCHIVE = 2101,
        IDC_ARCHIVE_FIRST = 2103,
    };
    CRestoreSongLibraryDialog(wxWindow* parent, const wxString& backupFolder);

    // Set when the dialog ended with Restore.
    const wxString& GetChosenFile() const { return m_chosenFile; }
    bool GetArchiveFirst() const { return m_archiveFirst != 0; }
    int GetSource() const { return m_source; }

    // For display checks (texts, count, selection); the rows' data is read through the
    // sorted list's own members.
    wxListCtrl* GetList(int source) const;
    // As a click on the column's header.
    void SortList(int source, int column);

private:
    void FillList(CSortedListCtrl* list, bool archive);
    CSortedListCtrl* SourceList(int source) const;
    void SetSource(int source);
    void OnRestore(wxCommandEvent& event);

    CSortedListCtrl* m_backups = nullptr;
    CSortedListCtrl* m_archives = nullptr;
    int m_source = 0;
    int m_archiveFirst = 1;
    wxString m_chosenFile;
    wxString m_folder;
    wxRadioButton* m_fromBackup = nullptr;
    wxRadioButton* m_fromArchive = nullptr;
    wxCheckBox* m_archiveBox = nullptr;
    std::vector<std::unique_ptr<CFileData>> m_rows;
};

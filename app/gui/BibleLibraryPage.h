// The Bible Library page: the Bible folder, the BookBacks folder and the installed Bible
// versions with a check box each. A view only: the Song Library page fills it, keeps
// the folders and answers its three requests (choose either folder, read the list again).
#pragma once

#include "app/gui/SettingsPage.h"

#include <vector>

class CBibleDescArray;
class wxListCtrl;
class wxListEvent;
class wxStaticText;
class wxTextCtrl;

enum : int {
    IDD_BIBLE_LIBRARY_PAGE = 60058,
    IDC_BIBLES_INFO = 60061,
    IDC_BIBLES_COUNT = 1120,
    IDC_BIBLES_FOLDER = 60060,
    IDC_BIBLES_BOOKBACKS = 60062,
    IDC_BIBLES_FOLDER_BROWSE = 60063,
    IDC_BIBLES_BOOKBACKS_BROWSE = 60064,
    IDC_BIBLES_LIST = 60065,
    IDC_BIBLES_REFRESH = 60066,
};

class CPageSettingsBibles : public CSettingsPage {
public:
    explicit CPageSettingsBibles(wxWindow* parent);

    // The two folder boxes; loading clears their modified state.
    void SetFolders(const wxString& bibleFolder, const wxString& bookBackFolder);
    void SetBibleFolderText(const wxString& folder);
    void SetBookBackFolderText(const wxString& folder);
    wxString GetBibleFolderText() const;
    wxString GetBookBackFolderText() const;

    // Shows the versions (name, checked when available) and remembers the list, whose
    // size the count line reports.
    void ShowVersions(const CBibleDescArray& versions);
    int GetRowCount() const;
    wxString GetRowPath(int row) const;
    bool IsRowChecked(int row) const;
    void SetVersionList(const CBibleDescArray* versions) { m_versions = versions; }
    // Counts the checked rows into the count line (while a version list is known).
    void UpdateCountLine();
    wxListCtrl* GetList() const { return m_list; }

private:
    void OnListCheck(wxListEvent& event);
    void OnFolderText(wxCommandEvent& event);
    void UpdateFolderTip(wxTextCtrl* edit);

    const CBibleDescArray* m_versions = nullptr;
    wxStaticText* m_count = nullptr;
    wxTextCtrl* m_folder = nullptr;
    wxTextCtrl* m_bookBacks = nullptr;
    wxListCtrl* m_list = nullptr;
    std::vector<wxString> m_rowPaths;
};

// "%2d Bibles in library; %2d available".
wxString FormatBibleCount(int total, int available);

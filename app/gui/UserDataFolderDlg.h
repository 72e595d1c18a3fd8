// The dialog that chooses the user data folder: every candidate folder with what it
// holds, a Browse button for another "My Canta" folder, and Select.
#pragma once

#include "app/UserDataFolder.h"
#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>

#include <functional>
#include <memory>
#include <vector>

class wxListCtrl;
class wxListEvent;
class wxButton;

class CChangeMyCantaDialog : public COwnerPlaced<wxDialog> {
public:
    enum : int { IDD = 25811, IDC_PROMPT = 1190, IDC_FOLDER_LIST = 1540, IDC_SEPARATOR = 1188, IDC_BROWSE = 1193 };

    CChangeMyCantaDialog(wxWindow* parent, const wxString& currentFolder, const wxString& defaultFolder,
                         const std::vector<MountedVolume>& volumes);
    ~CChangeMyCantaDialog() override;

    // The copy of the selected row made by Select.
    const CMyCantaContents& GetChosen() const { return m_chosen; }

    void AddFolder(const wxString& folder, const wxString& status);
    void OnBrowse();
    void OnSelect();
    // Sorts by the column; a second click on the same column reverses the order.
    void SortByColumn(int column);

    wxListCtrl* GetFolderList() const { return m_list; }
    wxButton* GetSelectButton() const { return m_select; }
    // The row's contents in the list's present order.
    const CMyCantaContents& GetRow(long row) const;
    // Where Browse asks for a folder ("" when cancelled); tests answer it themselves.
    std::function<wxString()> browseFolder;

private:
    void FillList(const wxString& currentFolder, const wxString& defaultFolder, const std::vector<MountedVolume>& volumes);
    void AddRow(std::unique_ptr<CMyCantaContents> contents);
    void SelectRow(long row);
    void UpdateSelectButton();

    wxListCtrl* m_list = nullptr;
    wxButton* m_select = nullptr;
    std::vector<std::unique_ptr<CMyCantaContents>> m_rows;
    CMyCantaContents m_chosen;
    int m_sortColumn = -1;
    int m_sortOrder = 0;
};

// Once the program is asked to end, start-up shows no more dialogs of its own: the
// folder check keeps the folder and the start page counts as closed.
void SetStartupDialogsClosed(bool closed);
bool AreStartupDialogsClosed();

// Start-up's check of the user data folder: the dialog when Shift is held or a part is
// missing, and the choice applied to the options and the song library path.
void InstallUserDataFolderCheck();

// The installer's part of --prepare-settings: lays out the user data folder that the
// settings name (the default one for new settings). False with the reason on failure.
bool PrepareUserDataFolder(wxString* error = nullptr);

// The two dialogs of the workspaces: Save Workspace (a name) and Delete Workspace (a
// choice of the listed workspaces).
#pragma once

#include "controls/gui/BaseDialog.h"

class CWorkspaceList;
class wxChoice;
class wxTextCtrl;

class CWorkspaceSaveDialog : public CBaseDialog {
public:
    enum { IDD = 642, IDC_NAME = 2152 };

    CWorkspaceSaveDialog(const wxString& userFolder, wxWindow* parent);

    wxString GetName() const;
    void SetName(const wxString& name);
    // The checks of the Save button: a name with a forbidden character is refused
    // (message 844); an existing one asks to be replaced (845). True to close.
    bool CheckName();

private:
    wxString m_userFolder;
    wxTextCtrl* m_name = nullptr;
};

class CWorkspaceDeleteDialog : public CBaseDialog {
public:
    enum { IDD = 641, IDC_LIST = 2151 };

    CWorkspaceDeleteDialog(CWorkspaceList* list, const wxString& userFolder, wxWindow* parent);

    // Fills the list with the workspaces and chooses the first.
    void FillList();
    const wxString& GetChosenName() const { return m_name; }
    int GetChosenIndex() const { return m_index; }
    void Choose(int index);
    // OK: asks (843) and deletes the chosen workspace; true when it was deleted.
    bool ConfirmDelete();

private:
    CWorkspaceList* m_list;
    wxString m_userFolder;
    wxString m_name;
    int m_index = -1;
    wxChoice* m_choice = nullptr;
};

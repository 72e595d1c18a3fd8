// "Edit with...": picks the outside program that edits files of one extension, from the
// applications the desktop offers for it (with their icons and names) or any program
// file the operator browses to. The result is an editor entry, "command<TAB>name".
#pragma once

#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>

#include <functional>

class wxTreeCtrl;
struct DesktopApp;

class COpenWithDlg : public COwnerPlaced<wxDialog> {
public:
    enum : int { IDD = 22992, IDC_PROGRAMS = 1001, IDC_BROWSE = 1002, IDC_PROMPT = 1984 };

    COpenWithDlg(const wxString& extension, wxWindow* parent);

    // After OK: the entry and its display name; empty after Cancel.
    const wxString& GetCommand() const { return m_strCommand; }
    const wxString& GetProgramName() const { return m_strProgramName; }
    wxTreeCtrl* GetProgramTree() const { return m_treePrograms; }

    // "animation", "graphic", "video", "sound", "text" for swf, jpg, avi, wav and txt;
    // any other extension itself; lower case.
    static wxString GetKindWordForExtension(const wxString& extension);

    // The program chooser of "Browse..." (initial file name in, chosen path out; false
    // when cancelled). Tests install their own; an empty one restores the file dialog.
    using ProgramChooser = std::function<bool(wxWindow* parent, wxString& path)>;
    static void SetProgramChooser(ProgramChooser chooser);

    // The buttons' work, callable by tests without clicking.
    void DoOK();
    void DoBrowse();

private:
    void FillProgramList();
    void AddProgram(const DesktopApp& app);

    wxTreeCtrl* m_treePrograms = nullptr;
    wxString m_strExtension;
    wxString m_strCommand;
    wxString m_strProgramName;
};

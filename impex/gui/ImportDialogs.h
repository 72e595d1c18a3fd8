// The dialogs that lead to a song import or export: the source (or destination) kind
// "Import Songs", the library, folder or files of that kind, and the import options
// before the run. All of them work on one CImportExportEngine, whose IsImport tells the
// direction; Back returns to the previous dialog and Cancel ends them all.
#pragma once

#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>

#include <functional>

class CIconButton;
class CSPFileDialog;
class CImportExportEngine;
class CStaticLink;
class wxButton;
class wxListBox;
class wxListCtrl;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

// What the dialogs need of the rest of the program; the application installs it.
struct ImpexDialogHooks {
    // The program's folder browser: true with the chosen folder.
    std::function<bool(wxWindow* parent, const wxString& start, wxString& chosen)> browseFolder;
    // The song selector over the engine ("Select Songs"): 1 when it ended with OK.
    std::function<int(CImportExportEngine& engine, wxWindow* parent)> runSongSelector;
    // The Song Group Manager: true when the groups changed.
    std::function<bool(wxWindow* parent)> runSongGroupManager;
    // A page of the program's help book; null without a help book.
    std::function<void(const wxString& page)> openHelpPage;
    // The Help command, over the context the import run set; null without a help book.
    std::function<void()> showHelp;
};
void SetImpexDialogHooks(ImpexDialogHooks hooks);
const ImpexDialogHooks& GetImpexDialogHooks();
// A dialog's Help button: the Help command while there is one, else disabled.
void BindImpexHelpButton(wxButton* help);

// Results of the dialogs of the chain.
enum : int { IMPEX_END_OK = 1, IMPEX_END_CANCEL = 2, IMPEX_END_BACK = 4 };

// "Import Songs" (or "Export Songs"): the kind of the source or destination.
class CDBImportDlg : public COwnerPlaced<wxDialog> {
public:
    enum : int { IDD = 151, IDC_CAPTION = 1106, IDC_KINDS = 1100 };

    // The engine stays the caller's.
    CDBImportDlg(CImportExportEngine* engine, wxWindow* parent = nullptr);

    // Next: runs the path dialog; its OK or Cancel ends this dialog, Back shows it again.
    void OnOK();
    int GetSelectedKind() const { return m_selectedKind; }
    wxListBox* GetKindList() const { return m_list; }
    // Selects the row of the list as a click does.
    void SelectRow(int row);

private:
    CImportExportEngine* m_engine;
    wxListBox* m_list = nullptr;
    wxButton* m_next = nullptr;
    int m_selectedKind = 0;
};

// The library, folder or files of the chosen kind; then the next step of the chain.
class CImpexPathDialog : public COwnerPlaced<wxDialog> {
public:
    enum : int {
        IDD = 428, IDC_CAPTION = 1086, IDC_PATH = 1027, IDC_BROWSE = 1072, IDC_HINT = 8980, IDC_LINK = 1110,
        IDC_BACK = 4,
    };

    CImpexPathDialog(CImportExportEngine* engine, wxWindow* parent = nullptr);

    // Set by a caller that runs OnOK without showing the dialog.
    bool m_automatic = false;

    // Next: checks a chosen library and runs the next step (options, or the export).
    void OnOK();
    void OnBrowse();
    void OnPathChanged();
    // What the browse dialogs do with their choice: a library file (false, with 834, when
    // it is the open library itself), a list of song files, a folder.
    bool ChooseLibraryFile(const wxString& path);
    void ChooseFiles(const wxArrayString& paths);
    void ChooseFolder(const wxString& folder);
    void ChooseTarget(const wxString& path);

    wxString GetCaptionText() const;
    wxString GetHintText() const;
    wxString GetPathText() const;
    wxButton* GetNextButton() const { return m_next; }
    wxButton* GetBackButton() const { return m_back; }
    CStaticLink* GetLink() const { return m_link; }

private:
    void SetTexts();
    void WrapHint();
    void EndChain(int result);
    // The chooser of the kind, starting in the folder (the last folder used when empty).
    void Browse(const wxString& folder);
    // Takes the typed path as the choice; false when the dialog stays (a folder, whose
    // chooser was shown, or a file that is not there).
    bool ApplyTypedPath();
    wxString LastFolder() const;
    void RememberFolder(const CSPFileDialog& dialog);

    CImportExportEngine* m_engine;
    CIconButton* m_browse = nullptr;
    wxStaticText* m_caption = nullptr;
    wxButton* m_next = nullptr;
    wxButton* m_back = nullptr;
    wxTextCtrl* m_edit = nullptr;
    wxStaticText* m_hint = nullptr;
    CStaticLink* m_link = nullptr;
    // The path field was typed into since the last choice.
    bool m_typed = false;
};

// The Servadex folder to propose: the stored one, else the first "SD" folder holding
// both tables on a mounted volume, else "SD" in the home folder.
wxString FindServadexFolder();

// "Import Songs" options: how duplicates are treated and the groups of the new songs;
// then the import run. Built without a window (Create not called), it imports with the
// default choices.
class CImportCVDataDlg : public COwnerPlaced<wxDialog> {
public:
    enum : int {
        IDD = 408, IDC_IMPORT_ALL = 1070, IDC_SKIP_DUPLICATES = 1055, IDC_BY_TITLE = 1072, IDC_BY_TITLE_AND_ID = 1073,
        IDC_GROUPS = 1815, IDC_ADD_GROUP = 1890, IDC_REMOVE_GROUP = 1891, IDC_BACK = 4,
    };

    explicit CImportCVDataDlg(CImportExportEngine* engine);
    // Makes the window.
    bool Create(wxWindow* parent);
    bool HasWindow() const { return m_created; }

    // Writes the choices into the engine and runs the import with its status dialog;
    // with showResults the result list follows. A dialog with a window hides while the
    // run lasts and ends with 1.
    void RunImport(bool showResults);
    void RunImportWithFlag() { RunImport(true); }

    // Set by the path dialog in automatic mode.
    bool m_hideBack = false;

    wxListCtrl* GetGroupList() const { return m_groups; }
    wxRadioButton* GetRadio(int id) const;
    CIconButton* GetAddGroupButton() const { return m_add; }
    // Enables "+" while the song library can be written.
    void UpdateAddGroupButton();

private:
    void OnRadio(int id);
    void OnAddGroup();

    CImportExportEngine* m_engine;
    bool m_created = false;
    wxListCtrl* m_groups = nullptr;
    CIconButton* m_add = nullptr;
    wxButton* m_back = nullptr;
};

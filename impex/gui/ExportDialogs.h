// The dialogs of a song export: which songs go to a library ("Export to Database") or a
// text file ("Export to Text File"), the prompt for a song that the target library has
// already, and the "Export Status" progress of ten songs or more.
#pragma once

#include "impex/SongExport.h"
#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>

#include <functional>

class CImportExportEngine;
class wxButton;
class wxCheckBox;
class wxGauge;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

// The scope choice both export dialogs share: "Current song", "All songs", "Selected
// songs:" with the count and Select.
class CExportScopeDialog : public COwnerPlaced<wxDialog> {
public:
    enum : int {
        IDC_COUNT = 1000, IDC_CURRENT = 1050, IDC_ALL = 1051, IDC_SELECTED = 1052, IDC_SELECT = 1069,
    };

    int GetScope() const { return m_scope; }
    int GetSelectedCount() const { return m_selectedCount; }
    wxButton* GetExportButton() const { return m_export; }
    wxButton* GetSelectButton() const { return m_select; }
    wxRadioButton* GetRadio(int id) const;
    // The radio buttons as a click does.
    void ChooseScope(int scope);
    // Select: the song selector over the engine.
    void OnSelect();

protected:
    CExportScopeDialog(CImportExportEngine* engine, wxWindow* parent, const wxString& title);
    // Adds the scope group (and, for the text export, the options below it) and the buttons.
    void Build(wxSizer* extra);
    virtual void OnExport();

    CImportExportEngine* m_engine;
    wxButton* m_export = nullptr;
    wxButton* m_select = nullptr;
    wxTextCtrl* m_count = nullptr;
    int m_scope = 1;
    bool m_hideForSelector = false;   // Select hides the dialog while the selector runs
    int m_selectedCount = 0;
};

// "Export to Database".
class CDBExportDlg : public CExportScopeDialog {
public:
    enum : int { IDD = 148 };
    CDBExportDlg(CImportExportEngine* engine, wxWindow* parent = nullptr);
};

// "Export to Text File".
class CExportTextDlg : public CExportScopeDialog {
public:
    enum : int { IDD = 145, IDC_VERSION1 = 1054, IDC_UNICODE = 2091 };
    CExportTextDlg(CImportExportEngine* engine, wxWindow* parent = nullptr);

    void SetSaveAsUnicode(bool on);
    bool GetSaveAsUnicode() const;
    wxCheckBox* GetVersion1Box() const { return m_version1; }

protected:
    void OnExport() override;

private:
    wxCheckBox* m_version1 = nullptr;
    wxCheckBox* m_unicode = nullptr;
};

// The prompt for a song that the target library has already: ends with one of
// DuplicateAnswerId; Escape and the close box mean "Skip Song".
class CDialogExportDublicate : public COwnerPlaced<wxDialog> {
public:
    enum : int {
        IDD = 516, IDC_NAME = 1117, IDC_OVERWRITE = 1112, IDC_OVERWRITE_ALL = 1113, IDC_CHANGE_ID = 1114,
        IDC_CHANGE_ALL = 1115, IDC_SKIP = 1116, IDC_SKIP_ALL = 1118,
    };
    CDialogExportDublicate(const wxString& name, wxWindow* parent = nullptr);
    wxString GetSongName() const;
};

// "Export Status": writes the songs one by one with a progress bar; Cancel stops after
// the current song.
class CExportStatus : public COwnerPlaced<wxDialog> {
public:
    enum : int { IDD = 149, IDC_STATUS = 1066, IDC_PROGRESS = 1067 };
    CExportStatus(CImportExportEngine* engine, int count, bool writeText, std::function<void(int)> writeSong,
                  wxWindow* parent = nullptr);

    bool IsStopped() const { return m_stop; }
    void OnCancel();
    wxGauge* GetProgressBar() const { return m_progress; }
    wxString GetStatusText() const;

private:
    void RunExport();

    CImportExportEngine* m_engine;
    bool m_writeText;
    int m_count;
    bool m_startPending = true;
    bool m_stop = false;
    bool m_running = false;
    std::function<void(int)> m_writeSong;
    wxStaticText* m_status = nullptr;
    wxGauge* m_progress = nullptr;
};

// The windows of an export: the prompt, the status dialog, the result list, the error
// records and the wait cursor.
class CExportWindows : public CExportUi {
public:
    explicit CExportWindows(wxWindow* parent) : m_parent(parent) {}
    int AskDuplicate(const wxString& name) override;
    void RunWithStatus(CImportExportEngine& engine, int count, bool writeText,
                       const std::function<void(int index)>& writeSong) override;
    void ShowResults(CImportExportEngine& engine) override;
    void ShowErrors(const COLEDBException& error) override;
    void BeginWait() override;
    void EndWait() override;

private:
    wxWindow* m_parent;
};

// The program's open and save dialogs: our own modal dialog around the toolkit's file
// chooser, so that its buttons and caption come from the string tables (Spanish with
// the standard-dialog translation on) and its patterns match without regard to case.
// The chooser never starts in the process's current directory; after an open dialog of
// a file kind the current directory is the script folder.
#pragma once

#include "platform/gui/DialogOwner.h"

#include <wx/arrstr.h>
#include <wx/dialog.h>

#include <functional>
#include <vector>

class wxButton;
class wxFileCtrl;

// Flags of the open and save dialogs (the values the program has always passed).
enum : long {
    OFN_READONLY = 0x1,
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_HIDEREADONLY = 0x4,
    OFN_ALLOWMULTISELECT = 0x200,
    OFN_FILEMUSTEXIST = 0x1000,
    OFN_CREATEPROMPT = 0x2000,
    OFN_EXPLORER = 0x80000,
    OFN_ENABLESIZING = 0x800000,
};

// The folders the dialogs fall back on, which only the application knows.
struct FileDialogFolders {
    // The application's script folder: where a dialog without a folder starts.
    std::function<wxString()> scriptFolder;
    // The folder the last save prompt chose, read and written by the save prompts.
    std::function<wxString()> lastSaveFolder;
    std::function<void(const wxString&)> setLastSaveFolder;
};
void SetFileDialogFolders(FileDialogFolders folders);
const FileDialogFolders& GetFileDialogFolders();

// "*.jpg;*.JPEG" as the chooser's patterns that ignore case ("*.[jJ][pP][gG]").
wxString MakeCaseInsensitivePatterns(const wxString& patterns);

class CSPFileDialog : public COwnerPlaced<wxDialog> {
public:
    // The arguments the framework's file dialog takes: open or save, the default
    // extension (without dot), the initial file name, the flags, the filter text
    // ("description|patterns|...||") and the parent.
    CSPFileDialog(bool openFileDialog, const wxString& defaultExt = wxString(), const wxString& fileName = wxString(),
                  long flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const wxString& filter = wxString(),
                  wxWindow* parent = nullptr);

    // Before DoModal: the caption, the starting folder and the 1-based filter to open on.
    void SetDialogTitle(const wxString& title) { m_title = title; }
    void SetInitialFolder(const wxString& folder) { m_initialFolder = folder; }
    void SetInitialFilterIndex(int index) { m_initialFilter = index; }
    void SetDefaultExtension(const wxString& ext) { m_defaultExt = ext; }
    long GetFlags() const { return m_flags; }
    void SetFlags(long flags) { m_flags = flags; }

    // wxID_OK or wxID_CANCEL.
    virtual int DoModal();

    // After OK: the chosen path (the first of several), all chosen paths, the folder the
    // chooser shows, and the 1-based index of the chosen filter.
    wxString GetPathName() const { return m_paths.empty() ? wxString() : m_paths[0]; }
    const wxArrayString& GetPathNames() const { return m_paths; }
    wxString GetFolderPath() const { return m_folder; }
    int GetFilterIndex() const { return m_filterIndex; }
    // The entries of the filter text ("description|patterns").
    const std::vector<wxString>& GetFilterEntries() const { return m_entries; }

    // The window parts, for the caller's changes and for the tests.
    wxFileCtrl* GetFileCtrl() const { return m_fileCtrl; }
    wxButton* GetOkButton() const { return m_okButton; }
    wxButton* GetCancelButton() const { return m_cancelButton; }

protected:
    // Runs once the controls exist, before the dialog shows: the Spanish relabelling.
    virtual void OnInitDone();
    // The OK button: checks the names and keeps the result; false keeps the dialog open.
    virtual bool AcceptSelection();

    bool m_openFileDialog;
    long m_flags;
    wxString m_defaultExt;
    wxString m_fileName;
    wxString m_title;
    wxString m_initialFolder;
    int m_initialFilter = 1;
    std::vector<wxString> m_entries;

    wxArrayString m_paths;
    wxString m_folder;
    int m_filterIndex = 1;

    wxFileCtrl* m_fileCtrl = nullptr;
    wxButton* m_okButton = nullptr;
    wxButton* m_cancelButton = nullptr;

private:
    void BuildControls();
    void OnOk();
    // The chooser's place to type a path takes the keys as the dialog shows.
    void GiveLocationTheKeys();
};

// The open dialog of one file kind (the kind is the id of its title string): it offers
// the kind's filters, opens on the kind's own entry, starts in the caller's folder and
// writes the chosen folder back into it.
class CSelectFileDialog : public CSPFileDialog {
public:
    CSelectFileDialog(const wxString& fileName, unsigned kindId, wxString* folder, bool multiSelect = false,
                      wxWindow* parent = nullptr);

    int DoModal() override;
    unsigned GetKindId() const { return m_kindId; }

protected:
    void OnInitDone() override;

    unsigned m_kindId;
    wxString* m_pstrFolder;
    wxString m_strTitle;
};

// Opens scripts; the application's script folder itself is the folder, so the folder the
// user chose becomes the new script folder.
class CSelectScriptDialog : public CSelectFileDialog {
public:
    CSelectScriptDialog(const wxString& fileName, wxString* scriptFolder, wxWindow* parent = nullptr);
};

// Picks a program: only executable files are offered (there is no ".exe" here).
class CSelectExeDialog : public CSelectFileDialog {
public:
    CSelectExeDialog(const wxString& fileName, wxString* folder, wxWindow* parent = nullptr);

protected:
    bool AcceptSelection() override;
};

// The save prompts. filters[0] (the "all" entry of a list) is not offered; *format is
// the export format code, which chooses the filter to open on and receives the chosen
// one. A name typed without extension gets the chosen filter's. True on OK.
bool PromptForSaveFile(wxString& fileName, unsigned titleId, long extraFlags, const wxString* filters, int count,
                       int* format, wxWindow* parent = nullptr);
// The text list (rich text, Word, HTML, text, Unicode text).
bool PromptForSaveTextFile(wxString& fileName, unsigned titleId, long extraFlags, int* format,
                           wxWindow* parent = nullptr);
// The single entry "JPEG - JFIF Compliant".
bool PromptForSaveImageFile(wxString& fileName, unsigned titleId, long extraFlags, int* format,
                            wxWindow* parent = nullptr);

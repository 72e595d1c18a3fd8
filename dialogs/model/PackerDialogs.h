// The packer's windows: the missing-media warning, the wizard with its introduction and
// presentation-folder pages, the existing-folder question, the progress dialog that
// runs the worker, and the completion dialog.
#pragma once

#include "controls/gui/BaseDialog.h"
#include "model/Packer.h"

#include <wx/wizard.h>

#include <memory>
#include <thread>

class wxGauge;
class wxRadioButton;
class wxTextCtrl;

// Posted by the worker to the progress dialog: its progress (int position, extra long
// range) and its end.
wxDECLARE_EVENT(EVT_PACKER_PROGRESS, wxThreadEvent);
wxDECLARE_EVENT(EVT_PACKER_DONE, wxThreadEvent);

// "Warning": cues with missing media. Choice 0 find them first, 1 go on.
class CPackerWarningDialog : public CBaseDialog {
public:
    explicit CPackerWarningDialog(wxWindow* parent);
    int GetChoice() const;
    void SetChoice(int choice);

private:
    wxRadioButton* m_choices[2] = {};
};

// "Existing Presentation Folder". withholdReplaceAll hides the third choice; root
// words the question for a root folder.
class CPackerExistingFolderDialog : public CBaseDialog {
public:
    CPackerExistingFolderDialog(wxWindow* parent, const wxString& folder, bool root, bool withholdReplaceAll);
    int GetChoice() const;
    void SetChoice(int choice);
    bool IsReplaceAllOffered() const;
    wxString GetQuestion() const { return m_question; }

private:
    wxString m_question;
    wxRadioButton* m_choices[3] = {};
};

class CPackerIntroductionDialog : public wxWizardPageSimple {
public:
    explicit CPackerIntroductionDialog(wxWizard* parent);
};

class CPackerPresentationFolder : public wxWizardPageSimple {
public:
    CPackerPresentationFolder(wxWizard* parent, PackerJob& job, const CScriptDoc& script);
    // Finish: false keeps the page open.
    bool TransferDataFromWindow() override;
    wxTextCtrl* GetFolderEdit() const { return m_folder; }
    wxTextCtrl* GetScriptEdit() const { return m_script; }

private:
    void OnBrowse();

    PackerJob& m_job;
    const CScriptDoc& m_scriptDoc;
    wxTextCtrl* m_folder = nullptr;
    wxTextCtrl* m_script = nullptr;
    bool m_goingBack = false;   // while the wizard handles its Back button
};

// "Packing...": runs the worker and closes once it has ended, with OK when it finished
// and Cancel when it was cancelled.
class CPackerProgressDialog : public CBaseDialog {
public:
    CPackerProgressDialog(wxWindow* parent, std::shared_ptr<PackerJob> job);
    ~CPackerProgressDialog() override;
    int ShowModal() override;
    void OnCancel();
    wxGauge* GetGauge() const { return m_gauge; }

private:
    void OnDone();

    std::shared_ptr<PackerJob> m_job;
    std::thread m_worker;
    wxGauge* m_gauge = nullptr;
    wxButton* m_cancel = nullptr;
};

// "Packing Complete".
class CPackerComplete : public CBaseDialog {
public:
    CPackerComplete(wxWindow* parent, const wxString& text);
    wxTextCtrl* GetText() const { return m_text; }

private:
    wxTextCtrl* m_text = nullptr;
};

// Counts the cues with missing media and, when there are any, asks; false when the
// user chose to find the missing media first.
bool CheckMissingMediaForPacking(wxWindow* parent, const CScriptDoc& script);
// The whole run: wizard, progress, missing-media check, completion text.
void RunPackerWizard(wxWindow* parent, const CScriptDoc& script);
// The script view's pack command.
void PackPresentation(wxWindow* parent, const CScriptDoc& script);

// The folders whose whole contents are never replaced (home, user data, program).
std::vector<wxString> ProtectedPackerFolders();

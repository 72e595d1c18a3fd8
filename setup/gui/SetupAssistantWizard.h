// The set-up assistant's wizard: six pages on the program's wizard sheet, the feature
// pages with their check boxes, the summary, the progress dialog of the run and the
// start-up question.
#pragma once

#include "controls/gui/PropertySheet.h"
#include "setup/SetupAssistantFeatures.h"
#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <atomic>
#include <functional>
#include <memory>

class wxCheckBox;
class wxGauge;
class wxRadioButton;
class wxStaticText;
class wxTreeCtrl;
class wxTreeEvent;
class CLauncherDispProperties;
class CExtendedDispFeature;

// The wizard sheet; owns every feature registered until the run takes them over.
class CLauncherWizard : public CSPPropertySheet {
public:
    CLauncherWizard(wxWindow* parent = nullptr);
    // Registers a feature under a page title; returns it (the sheet owns it).
    ILauncherFeature* AddFeature(const wxString& title, std::unique_ptr<ILauncherFeature> feature);
    const FeatureRegistry& GetRegistry() const { return m_registry; }
    // Shows the wizard modally and, after Finish, applies the selected features while the
    // progress dialog shows them. True exactly when the wizard ended with Finish.
    bool RunFeatures();
    // The run after Finish (also for tests): hands the registry to a worker and shows
    // the progress dialog until the worker has ended.
    void ApplyRegisteredFeatures();

private:
    FeatureRegistry m_registry;
};

// Base of the six pages.
class CLauncherPage : public wxPanel, public IWizardPage {
public:
    CLauncherPage(CLauncherWizard* sheet, unsigned buttons = PSWIZB_BACK | PSWIZB_NEXT);
    void SetButtons(unsigned buttons) { m_buttons = buttons; }
    unsigned GetButtons() const { return m_buttons; }
    void SetSkip(bool skip) { m_skip = skip; }
    bool GetSkip() const { return m_skip; }
    void SetTitleFont(wxWindow* control);
    // First activation initialises the page (its features are made then); a page with
    // its skip flag refuses, and the sheet passes on in the direction of travel.
    bool OnSetActive() override;
    bool IsInitialised() const { return m_initialised; }

protected:
    virtual void OnInitPage() {}
    CLauncherWizard* Sheet() const { return m_sheet; }
    // The page's text column: a bold title and the controls below it.
    wxBoxSizer* MakeColumn();

private:
    CLauncherWizard* m_sheet;
    unsigned m_buttons;
    wxFont m_titleFont;
    bool m_skip = false;
    bool m_initialised = false;
};

class CLauncherWelcome : public CLauncherPage {
public:
    explicit CLauncherWelcome(CLauncherWizard* sheet);

protected:
    void OnInitPage() override;
};

// A page of up to six features with check boxes and a description panel.
class CLauncherFeaturePage : public CLauncherPage {
public:
    static constexpr int kMaxFeatures = 6;
    CLauncherFeaturePage(CLauncherWizard* sheet, unsigned descriptionId, unsigned groupId);
    virtual wxString GetPageTitle() const = 0;
    // Registers the feature; an available one also gets the next free check box.
    void AddFeature(std::unique_ptr<ILauncherFeature> feature);
    int OnWizardNext() override;
    wxCheckBox* GetCheckBox(int index) const { return m_boxes[index]; }
    wxStaticText* GetDescriptionPanel() const { return m_panel; }

protected:
    void OnInitPage() override;
    virtual void AddFeatures() = 0;

private:
    unsigned m_descriptionId, m_groupId;
    wxStaticText* m_description = nullptr;
    wxStaticText* m_panel = nullptr;
    wxCheckBox* m_boxes[kMaxFeatures] = {};
    ILauncherFeature* m_bound[kMaxFeatures] = {};
    int m_next = 0;
};

class CLauncherUpgrade : public CLauncherFeaturePage {
public:
    explicit CLauncherUpgrade(CLauncherWizard* sheet);
    wxString GetPageTitle() const override { return UpdatingPageTitle(); }

protected:
    void AddFeatures() override;
};

class CLauncherWindowsOptions : public CLauncherFeaturePage {
public:
    explicit CLauncherWindowsOptions(CLauncherWizard* sheet);
    wxString GetPageTitle() const override { return WindowsOptionsPageTitle(); }

protected:
    void AddFeatures() override;
};

// Page 3: turn on the extended desktop, edit the display settings on the next page, or
// leave the displays alone.
class CExtendedDesktop : public CLauncherPage {
public:
    CExtendedDesktop(CLauncherWizard* sheet, CLauncherPage* displayProperties);
    int OnWizardNext() override;
    wxRadioButton* GetTurnOn() const { return m_turnOn; }
    wxRadioButton* GetEditMyself() const { return m_editMyself; }
    wxRadioButton* GetDontChange() const { return m_dontChange; }

protected:
    void OnInitPage() override;

private:
    CLauncherPage* m_displayProperties;
    ILauncherFeature* m_feature = nullptr;
    wxRadioButton* m_turnOn = nullptr;
    wxRadioButton* m_editMyself = nullptr;
    wxRadioButton* m_dontChange = nullptr;
};

class CLauncherSummary : public CLauncherPage {
public:
    explicit CLauncherSummary(CLauncherWizard* sheet);
    bool OnSetActive() override;
    wxTreeCtrl* GetTree() const { return m_tree; }
    wxStaticText* GetDescriptionPanel() const { return m_panel; }

protected:
    void OnInitPage() override;

private:
    void OnSelectionChanged(wxTreeEvent& event);
    wxTreeCtrl* m_tree = nullptr;
    wxStaticText* m_panel = nullptr;
};

// The progress dialog of the run: a bar, the feature in process and Cancel.
class CFeatureProgressDlg : public COwnerPlaced<wxDialog>, public IFeatureProgressSink {
public:
    static constexpr int WM_FEATURE_PROGRESS = 8024;
    CFeatureProgressDlg();
    ~CFeatureProgressDlg() override;
    const std::shared_ptr<CFeatureProgress>& GetProgress() const { return m_progress; }
    // The worker's end, watched by the dialog's timer.
    void SetWorkerDone(const std::atomic<bool>* done) { m_workerDone = done; }
    // Worker thread.
    void SetTotal(int total) override { m_total.store(total); }
    void FeatureStarted(int index, const wxString& name) override;

    wxGauge* GetBar() const { return m_bar; }
    wxStaticText* GetStatus() const { return m_status; }

private:
    void OnProgress(wxThreadEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnCancel(wxCommandEvent& event);

    std::shared_ptr<CFeatureProgress> m_progress;
    std::atomic<int> m_total{0};
    const std::atomic<bool>* m_workerDone = nullptr;
    wxGauge* m_bar = nullptr;
    wxStaticText* m_status = nullptr;
    wxTimer m_timer;
};

// Dialog 272: run the assistant or open the program, with "Don't ask me again".
class CSetupAssistAlertDialog : public COwnerPlaced<wxDialog> {
public:
    explicit CSetupAssistAlertDialog(wxWindow* parent = nullptr);
    // IDOK for "Run Cantivo Setup Assistant", IDCANCEL for "Open Cantivo".
    int DoModal();
    wxCheckBox* GetDontAsk() const { return m_dontAsk; }
    void Press(int buttonId);
    // Escape or the close box: IDCANCEL, the check box left unread.
    void Dismiss();

private:
    void Finish(int result);
    wxCheckBox* m_dontAsk = nullptr;
};

// The sheet's six pages in order, each with its buttons.
void AddSetupAssistantPages(CLauncherWizard& sheet);
// Builds the sheet and its pages, runs them; true when the wizard ended with Finish.
bool RunSetupAssistant();
// At start-up (prompt true) asks first unless the question was silenced; a finished run
// silences it for good. True when the wizard ended with Finish.
bool RunSetupAssistantPrompted(bool prompt);

// Runs a job on the user-interface thread and waits for it (dialogs a feature needs
// while it runs on the worker).
void CallOnUserInterfaceThread(const std::function<void()>& job);

// Progress displays of long operations, and the last page of the slide import wizard.
//
// CProgress: a small modeless dialog with a Stop button. The toolkit has one user-
// interface thread, so the dialog lives there: each SetProgress updates it and lets
// only paint and the dialog's own input through (the other windows are disabled while
// it runs), so Stop answers at once. Updates from worker threads are queued to the
// user-interface thread and never waited for.
//
// CProgressWnd: a modal progress window in the caller's loop, with Cancel and Escape;
// it lets input and paint through when the caller steps it.
#pragma once

#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>
#include <wx/panel.h>

#include <atomic>
#include <functional>
#include <memory>

class wxButton;
class wxGauge;
class wxStaticText;
class wxWindowDisabler;

// The text format of a progress dialog filled with the percentage and then the position
// (its integer conversions in order; "%%" is a percent sign).
wxString FormatProgressText(const wxString& format, int percent, int position);
// position * 100 / total rounded to the nearest; 0 for a total of 0.
int ProgressPercent(int position, int total);

// The toolkit draws its progress bar as a thin line whatever height the window has; this
// bar is drawn as tall as a progress bar of its own (its best height follows).
void GiveGaugeBarHeight(wxGauge* gauge);

class CProgressDialog : public COwnerPlaced<wxDialog> {
public:
    CProgressDialog(wxWindow* parent, const wxString& title, const wxString& textFormat, bool canStop,
                    std::atomic<bool>* pbContinue);

    // Shows the position out of the total.
    void ShowPosition(int position, int total);
    bool IsCancelled() const { return m_bCancelled; }

    wxButton* GetStopButton() const { return m_stop; }
    wxGauge* GetGauge() const { return m_gauge; }
    wxStaticText* GetTextLine() const { return m_text; }

private:
    void OnStop();

    std::atomic<bool>* m_pbContinue;
    wxString m_strTextFormat;
    bool m_bCanStop;
    std::atomic<bool> m_bCancelled{false};
    wxButton* m_stop = nullptr;
    wxGauge* m_gauge = nullptr;
    wxStaticText* m_text = nullptr;
};

class CProgress {
public:
    // The text format is string textId. Call on the user-interface thread.
    CProgress(const wxString& title, unsigned textId, bool canStop, wxWindow* parent = nullptr);
    virtual ~CProgress();
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;

    // Nothing after a stop. Once Stop was pressed, closes the dialog and sends nothing
    // further. From another thread the update is queued.
    void SetProgress(int position, int total);
    bool CanContinue() const { return m_shared->continueFlag; }

    // The dialog while it is up, else null.
    CProgressDialog* GetDialog() const { return m_shared->dialog; }

private:
    struct Shared {
        CProgressDialog* dialog = nullptr;
        std::atomic<bool> continueFlag{true};
        std::atomic<bool> stopped{false};
        std::unique_ptr<wxWindowDisabler> disabler;
        long long lastYieldMs = 0;
        int lastPercent = -1;
    };
    static void Update(const std::shared_ptr<Shared>& shared, int position, int total);
    static void Close(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> m_shared;
};

class CProgressWnd {
public:
    enum { IDC_CANCEL = 10, IDC_TEXT = 11, IDC_PROGRESS = 12 };

    CProgressWnd() = default;
    virtual ~CProgressWnd();
    CProgressWnd(const CProgressWnd&) = delete;
    CProgressWnd& operator=(const CProgressWnd&) = delete;

    // Makes the window when needed, disables the application's main window and becomes
    // modal; false when the window cannot be made.
    bool GoModal(const wxString& title = "Progress", bool smooth = false);
    bool Create(wxWindow* parent, const wxString& title, bool smooth = false);
    void SetRange(int lower, int upper, int step = 1);
    // The previous position. The caption shows the percentage and changes only when the
    // whole percentage does.
    int SetPos(int position);
    int StepIt();
    void SetText(const wxString& text);
    template <class... Args>
    void SetTextFormat(const wxString& format, Args... args)
    {
        SetText(wxString::Format(format, args...));
    }
    // Lets waiting input and paint through; Escape cancels only when asked to.
    void PeekAndPump(bool cancelOnEscape = true);
    void OnCancel();
    void DestroyWindow();

    bool Cancelled() const { return m_bCancelled; }
    bool IsModal() const { return m_bModal; }
    wxWindow* GetWindow() const { return m_wnd; }
    wxButton* GetCancelButton() const { return m_cancel; }
    wxGauge* GetGauge() const { return m_gauge; }
    wxStaticText* GetTextLine() const { return m_text; }

private:
    void SetWindowSize(int lines, int width = 590);
    void OnWindowGone();

    wxWindow* m_wnd = nullptr;
    wxStaticText* m_text = nullptr;
    wxGauge* m_gauge = nullptr;
    wxButton* m_cancel = nullptr;
    wxWindow* m_disabledMain = nullptr;
    wxString m_strTitle;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nStep = 1;
    int m_nPos = 0;
    int m_nPercent = 0;
    int m_nLines = 1;
    bool m_bCancelled = false;
    bool m_bModal = false;
    bool m_escapeCancels = false;
};

// ---------------------------------------------------------------- slide import

// A page of the slide import wizard. The wizard tells the page when it becomes active
// and carries out its navigation requests (-1 starts the import again).
class CSlideImportPage : public wxPanel {
public:
    CSlideImportPage(wxWindow* wizard, unsigned templateId);
    unsigned GetTemplateId() const { return m_templateId; }
    wxWindow* GetWizardWindow() const { return GetParent(); }
    virtual bool OnSetActive() { return true; }
    void SetNavigator(std::function<void(int request)> navigator) { m_navigator = std::move(navigator); }
    void Navigate(int request);
    // The wizard shows the page for a step (2: the page before the current one).
    void SetBackNavigator(std::function<void(int step)> back) { m_back = std::move(back); }
    void NavigateBack(int step);
    // Called each time the wizard shows the page.
    virtual void OnActivatePage() { OnSetActive(); }

private:
    unsigned m_templateId;
    std::function<void(int)> m_navigator;
    std::function<void(int)> m_back;
};

// What the import did: the number of slides and where they went.
struct SlideImportOutcome {
    int importedSlides = 0;
    wxString targetName;
};

// The last page: how many slides were imported and where; "Import More Slides" starts
// again, "OK" closes the wizard.
class CResultDialog : public CSlideImportPage {
public:
    enum { IDC_IMPORT_MORE = 1, IDC_OK = 2, IDC_RESULT_LABEL = 1047, IDC_RESULT_TEXT = 2183 };
    CResultDialog(wxWindow* wizard, std::function<SlideImportOutcome()> outcome);
    bool OnSetActive() override;
    wxStaticText* GetResultText() const { return m_result; }

private:
    std::function<SlideImportOutcome()> m_outcome;
    wxStaticText* m_label = nullptr;
    wxStaticText* m_result = nullptr;
};

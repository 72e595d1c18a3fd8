// The "Import Status" dialog: runs one song import with a progress bar and Cancel, and
// shows the result lists at the end when asked to.
#pragma once

#include "controls/gui/BaseDialog.h"
#include "impex/ImportRun.h"

#include <chrono>
#include <functional>
#include <memory>

class CIconButton;
class CImportExportEngine;
class wxGauge;

class CImpexExec : public CBaseDialog {
public:
    enum : int { IDD = 409, IDC_PROGRESS = 1067 };

    // The engine stays the caller's and must outlive the dialog.
    CImpexExec(CImportExportEngine* engine, bool showResults, wxWindow* parent = nullptr);
    ~CImpexExec() override;

    // Runs the whole import: 2 after a run, 3 when the source cannot be opened or counted.
    // With one source file and no result display the run happens without the dialog.
    int DoModal();

    // Sets the stop flag; the current song is finished and the run ends.
    void OnCancel();
    bool IsStopped() const;
    bool IsHidden() const { return m_hidden; }
    wxGauge* GetProgressBar() const { return m_progress; }
    CIconButton* GetCancelButton() const { return m_cancel; }

    // Called once with each result dialog just before it shows (tests close it there).
    static void SetResultDialogHook(std::function<void(wxDialog&)> hook);
    // Called after each song or file, before waiting input is dispatched (tests).
    static void SetProgressHook(std::function<void(CImpexExec&)> hook);

private:
    class CDialogRun;
    void RunImport();
    void OnPaint(wxPaintEvent& event);
    void DispatchMessages();

    CImportExportEngine* m_engine;
    std::unique_ptr<CDialogRun> m_run;
    CIconButton* m_cancel = nullptr;
    wxGauge* m_progress = nullptr;
    bool m_runPending = false;
    bool m_showResults;
    bool m_hidden = false;
    std::chrono::steady_clock::time_point m_lastDispatch;
};

/*
 * Connects the presentation services, the slide show layer and the progress display to the
 * application. Start-up looks for the office program and stores the mode found, the helper then
 * prepares the live show in the background, and the exit service shuts both down. While a show
 * runs, its hooks post events and commands back to the main window and route keys to the
 * operator's handlers.
 */
#include "app/gui/WiringSlideShow.h"

#include "app/AppOptions.h"
#include "app/OutsideEditors.h"
#include "app/Services.h"
#include "app/gui/QuilletApp.h"
#include "controls/gui/ProgressDisplays.h"
#include "firing/FireNotify.h"
#include "platform/OfficeConverter.h"
#include "media/office/ImpressShow.h"
#include "media/office/PowerPointCues.h"
#include "output/gui/SlideShowLayer.h"

#include <wx/app.h>
#include <wx/utils.h>

namespace {

// Adapts the program's progress display to the interface the slide code calls, passing each call
// straight on.
class CSlideProgressDialog : public ISlideProgress {
public:
    CSlideProgressDialog(const wxString& title, unsigned textId) : m_progress(title, textId, true) {}
    void SetProgress(int position, int total) override { m_progress.SetProgress(position, total); }
    bool CanContinue() const override { return m_progress.CanContinue(); }

private:
    CProgress m_progress;
};

CQuilletApp* App()
{
    return dynamic_cast<CQuilletApp*>(wxTheApp);
}

// The configured presentation editor, else LibreOffice Impress.
bool StartPresentationEditor(const wxString& path)
{
    const wxString program = GetEditorProgram(GetAppOptions(), EditorKind::Slideshow);
    // A configured editor is final: if it does not start, the result is false and no office
    // program is tried.
    if (!program.empty())
        return CallService(GetAppServices().ShellOpenWithProgram, program, path) == ServiceStatus::Done;
    std::string office = GetPowerPointProgram();
    if (office.empty())
        office = FindOfficeProgram();
    if (office.empty())
        return false;
    const wxString impress = wxString::FromUTF8(office);
    // The list holds bare pointers into impress and path, so both strings must stay unchanged
    // until wxExecute has returned.
    std::vector<const wchar_t*> argv{impress.wc_str(), L"--impress"};
    if (!path.empty())
        argv.push_back(path.wc_str());
    // wxExecute finds the end of the arguments by this null entry.
    argv.push_back(nullptr);
    // The asynchronous start does not wait for the editor; it gives a process id, or 0 when
    // nothing could be started.
    return wxExecute(argv.data(), wxEXEC_ASYNC) > 0;
}

} // namespace

void InstallSlideShowConnections()
{
    CAppServices& services = GetAppServices();
    services.ReadPowerPointVersion = [](int& majorVersion) {
        // The stored mode stands until the converter is looked for.
        SetPowerPointMode(GetAppOptions().SlideshowEngine);
        const bool found = ConnectPowerPoint();
        // Read back after the connection attempt, so the option keeps the mode the attempt settled
        // on rather than the one set above.
        GetAppOptions().SlideshowEngine = GetPowerPointMode();
        // Every version test of the show takes its newest branch with LibreOffice.
        majorVersion = found ? kPowerPointBranchVersion : 0;
        return found ? ServiceStatus::Done : ServiceStatus::Failed;
    };
    services.StartPowerPointHelper = [] {
        StartPowerPointHelper();
        // The live show's office profile, so the first show starts sooner.
        CImpressShow::Get().PrepareInBackground();
        return ServiceStatus::Done;
    };
    services.NotifyPowerPointHelperOfExit = [] {
        // The live show is closed before the helper is told of the exit.
        ShutdownLiveSlideShow();
        NotifyPowerPointHelperOfExit();
        return ServiceStatus::Done;
    };
    SetSlideProgressFactory([](const wxString& title, unsigned textId) -> std::unique_ptr<ISlideProgress> {
        // wxWidgets windows may be made only on the main thread, so a worker gets no progress
        // object and must cope with null.
        if (!wxTheApp || !wxIsMainThread())
            return nullptr;
        return std::make_unique<CSlideProgressDialog>(title, textId);
    });
    SetPowerPointEditorStarter(&StartPresentationEditor);

    SlideShowHooks hooks;
    hooks.postAdvanceDue = [](wxEvtHandler* target, int32_t code) { PostAdvanceDue(target, code); };
    hooks.postSlideChanged = [](wxEvtHandler* target, int32_t slide, long extra) {
        PostSlideChanged(target, slide, extra);
    };
    hooks.postMainCommand = [](int commandId) {
        if (CQuilletApp* app = App())
            app->PostCommandToMainWindow(commandId);
    };
    hooks.handleAppKey = [](wxKeyEvent& event) {
        // Keys on the show act as the operator's: Escape goes to the script view's
        // typed cue number, the others to the application's function keys.
        CQuilletApp* app = App();
        if (!app) {
            // Skipping lets the normal key handling go on when there is no application to take the
            // key.
            event.Skip();
            return;
        }
        if (event.GetKeyCode() == WXK_ESCAPE) {
            IScriptViewCommands* view = app->CommandHooks().scriptView ? app->CommandHooks().scriptView() : nullptr;
            if (view)
                view->OnTypeAheadKey(WXK_ESCAPE);
            // Escape ends here without a skip, even when no script view took it, so it never
            // reaches the function keys.
            return;
        }
        app->TranslateFunctionKey(event);
    };
    hooks.hideCursor = [] { return GetAppOptions().HideCursor != 0; };
    hooks.requestEscapeHotKey = [] {
        if (CQuilletApp* app = App())
            app->EnableEscapeHotKey(true, 1);
    };
    hooks.activateControlWindow = [] {
        if (CQuilletApp* app = App())
            app->ActivateControlWindow();
    };
    // The hooks are gathered in a local and handed over at once, so the show layer gets the full
    // set in one step.
    SetSlideShowHooks(std::move(hooks));
}

#include "frame/gui/ScriptChecksView.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "frame/ScriptChecks.h"
#include "frame/gui/ReportControl.h"
#include "frame/gui/ReportView.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kCheckMediaFiles = 32982;
constexpr int kRepaginateTextCues = 33409;

std::unique_ptr<CScriptChecks> g_checks;
std::function<void(CScriptChecks&)> g_configure;
// Passes of a view that went while they ran: kept until they have ended.
std::vector<std::unique_ptr<CScriptChecks>> g_retired;
// What waits for the running passes to end.
std::vector<std::function<void()>> g_heldBack;

void RunHeldBack()
{
    // A pass begun meanwhile runs this again when it ends.
    if (ScriptPassRunning())
        return;
    g_retired.clear();
    std::vector<std::function<void()>> actions;
    actions.swap(g_heldBack);
    for (const auto& action : actions)
        action();
}

} // namespace

bool ScriptPassRunning()
{
    return (g_checks && g_checks->Busy()) ||
           std::any_of(g_retired.begin(), g_retired.end(), [](const auto& checks) { return checks->Busy(); });
}

void RunWhenScriptPassesEnded(std::function<void()> action)
{
    if (!ScriptPassRunning()) {
        action();
        return;
    }
    if (g_checks)
        g_checks->RequestStop();
    g_heldBack.push_back(std::move(action));
}

void SetScriptChecksConfigurer(std::function<void(CScriptChecks&)> configure)
{
    g_configure = std::move(configure);
}

CScriptChecks* GetScriptChecks()
{
    return CReportView::GetScriptView() ? g_checks.get() : nullptr;
}

namespace {
// The passes of a view that goes: a running one stops at its next box and is freed after.
void RetireChecks()
{
    if (!g_checks)
        return;
    g_checks->Abandon();
    if (g_checks->Busy())
        g_retired.push_back(std::move(g_checks));
    g_checks.reset();
}
} // namespace

void InstallScriptChecks(CReportView& view)
{
    RetireChecks();
    g_checks = std::make_unique<CScriptChecks>(view.Core(), view.Editing());
    CScriptChecks* checks = g_checks.get();
    ScriptCheckHooks& hooks = checks->Hooks();
    hooks.messageBox = [](const wxString& text, unsigned type) { return ShowMessageBox(text, type); };
    // After the pass has unwound: the main loop runs what it held back.
    hooks.passesEnded = [] {
        if ((!g_heldBack.empty() || !g_retired.empty()) && wxTheApp)
            wxTheApp->CallAfter([] { RunHeldBack(); });
    };
    CReportControl* report = view.GetReportControl();
    hooks.rowsRebuilt = [report] {
        if (report)
            report->RefreshRows();
    };
    if (g_configure)
        g_configure(*checks);
    if (report)
        report->Bind(wxEVT_DESTROY, [checks, report](wxWindowDestroyEvent& event) {
            event.Skip();
            if (event.GetEventObject() == report && g_checks.get() == checks)
                RetireChecks();
        });
    view.Bind(wxEVT_MENU, [checks](wxCommandEvent&) {
        wxBusyCursor wait;
        checks->CheckMissingMedia();
    }, MapCommandId(kCheckMediaFiles));
    view.Bind(wxEVT_MENU, [checks](wxCommandEvent&) {
        wxBusyCursor wait;
        checks->RepaginateTextCues();
    }, MapCommandId(kRepaginateTextCues));
    view.Bind(wxEVT_UPDATE_UI, [checks](wxUpdateUIEvent& event) { event.Enable(checks->CanRepaginateTextCues()); },
              MapCommandId(kRepaginateTextCues));
}

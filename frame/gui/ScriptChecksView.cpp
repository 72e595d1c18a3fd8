#include "frame/gui/ScriptChecksView.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "frame/ScriptChecks.h"
#include "frame/gui/ReportControl.h"
#include "frame/gui/ReportView.h"

#include <wx/utils.h>

#include <memory>

namespace {

constexpr int kCheckMediaFiles = 32982;

std::unique_ptr<CScriptChecks> g_checks;
std::function<void(CScriptChecks&)> g_configure;

} // namespace

void SetScriptChecksConfigurer(std::function<void(CScriptChecks&)> configure)
{
    g_configure = std::move(configure);
}

CScriptChecks* GetScriptChecks()
{
    return CReportView::GetScriptView() ? g_checks.get() : nullptr;
}

void InstallScriptChecks(CReportView& view)
{
    g_checks = std::make_unique<CScriptChecks>(view.Core(), view.Editing());
    CScriptChecks* checks = g_checks.get();
    ScriptCheckHooks& hooks = checks->Hooks();
    hooks.messageBox = [](const wxString& text, unsigned type) { return ShowMessageBox(text, type); };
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
                g_checks.reset();
        });
    view.Bind(wxEVT_MENU, [checks](wxCommandEvent&) {
        wxBusyCursor wait;
        checks->CheckMissingMedia();
    }, MapCommandId(kCheckMediaFiles));
}

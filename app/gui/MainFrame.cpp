#include "app/gui/MainFrame.h"

#include "app/AppOptions.h"
#include "app/AppSettings.h"
#include "app/FiringEntry.h"
#include "app/ProfileAccess.h"
#include "app/gui/QuilletApp.h"
#include "base/GlobalHelpers.h"
#include "frame/gui/FrameHooks.h"
#include "output/MonitorConfig.h"

namespace {

// The application profile as the main window reads it: switched to the registry (or
// to the settings file) for each call and back.
template <class Switch>
class CSwitchedProfile : public IFrameProfile {
public:
    wxString GetString(const wxString& section, const wxString& key, const wxString& defaultValue) override
    {
        Switch use;
        return GetAppProfile().GetProfileString(section, key, defaultValue);
    }
    int GetInt(const wxString& section, const wxString& key, int defaultValue) override
    {
        Switch use;
        return GetAppProfile().GetProfileInt(section, key, defaultValue);
    }
    bool GetBinary(const wxString& section, const wxString& key, std::vector<uint8_t>& data) override
    {
        Switch use;
        return GetAppProfile().GetProfileBinary(section, key, data);
    }
    bool WriteString(const wxString& section, const wxString& key, const wxString& value) override
    {
        Switch use;
        return GetAppProfile().WriteProfileString(section, key, value);
    }
    bool WriteInt(const wxString& section, const wxString& key, int value) override
    {
        Switch use;
        return GetAppProfile().WriteProfileInt(section, key, value);
    }
    bool WriteBinary(const wxString& section, const wxString& key, const std::vector<uint8_t>& data) override
    {
        Switch use;
        return GetAppProfile().WriteProfileBinary(section, key, data.data(), data.size());
    }
};

CSwitchedProfile<CRegistryInitializer> g_registryProfile;
CSwitchedProfile<CIniFileInitializer> g_settingsProfile;

} // namespace

void InstallMainWindowHooks(CQuilletApp& app)
{
    CFrameHooks& hooks = GetFrameHooks();
    hooks.registry = &g_registryProfile;
    hooks.settings = &g_settingsProfile;
    hooks.savedFrameRect = [] {
        const AppRect& r = GetAppSettings().FrameRect;
        return r.IsEmpty() ? wxRect() : wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    };
    hooks.savedMaximized = [] { return GetAppSettings().Maximized != 0; };
    hooks.storeFramePlacement = [](const wxRect& normal, bool maximized) {
        CAppSettings& settings = GetAppSettings();
        settings.Maximized = maximized ? 1 : 0;
        if (!normal.IsEmpty())
            settings.FrameRect = {normal.x, normal.y, normal.GetRight() + 1, normal.GetBottom() + 1};
    };
    hooks.controlDisplayRect = [] {
        const CMonitorInfo* monitor = TheMonitorConfig().GetMonitorByRole(ROLE_CONTROL);
        if (!monitor)
            return wxRect();
        const MonitorRect& r = monitor->m_rcMonitor;
        return wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    };
    hooks.options = [] {
        const CAppOptions& options = GetAppOptions();
        const CAppSettings& settings = GetAppSettings();
        CFrameOptions o;
        o.EnableAutoScroll = settings.EnableAutoScroll != 0;
        o.FullViewMode = settings.FullViewMode != 0;
        o.ScrollFired = options.ScrollFired;
        o.UseMouseAsRemote = options.UseMouseAsRemote != 0;
        o.PlayBackMode = options.PlayBackMode;
        o.EnableCueFire = options.EnableCueFire != 0;
        o.EnableCueProperties = options.EnableCueProperties != 0;
        o.ShowStatusBar = g_settingsProfile.GetInt("Options", "StatusBar", 1) != 0;
        return o;
    };
    hooks.setFullViewMode = [](bool full) { GetAppSettings().FullViewMode = full ? 1 : 0; };
    hooks.leavePlaybackMode = [&app] { app.LeavePlaybackMode(); };
    hooks.enableEscapeHotKey = [&app](bool enable, unsigned request) { app.EnableEscapeHotKey(enable, request); };
    hooks.logoBlackBars = [](int commandId) { GetFiringEntry().OnLogoBlackBars(commandId); };
    hooks.stopAll = [] { GetFiringEntry().StopAndClearOutput(); };
    hooks.clearOutput = [] { GetFiringEntry().FireItem(nullptr, 0, nullptr, 0, 0, 0); };
    hooks.isStarted = [&app] { return app.IsStarted(); };
    hooks.productTitle = wxString::Format("%s %d", LoadResString(57344), CANTIVO_VERSION_MAJOR);
}

wxIMPLEMENT_DYNAMIC_CLASS(CReportView, wxView);

bool CReportView::OnCreate(wxDocument* doc, long flags)
{
    if (!wxView::OnCreate(doc, flags))
        return false;
    SetFrame(wxGetApp().GetMainFrame());
    return true;
}

void CReportView::OnDraw(wxDC*) {}

bool CReportView::OnClose(bool deleteWindow)
{
    if (!wxView::OnClose(deleteWindow))
        return false;
    Activate(false);
    return true;
}

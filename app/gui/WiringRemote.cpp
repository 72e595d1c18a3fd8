#include "app/gui/WiringRemote.h"

#include "app/AppOptions.h"
#include "app/PasswordHash.h"
#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "app/gui/QuilletApp.h"
#include "frame/Discovery.h"
#include "frame/RemoteScript.h"
#include "frame/gui/ReportControl.h"
#include "frame/gui/ReportView.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "online/RemoteCertificate.h"
#include "online/RemoteServer.h"
#include "output/ItemSnapshot.h"
#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"
#include "output/gui/StageDisplayManager.h"
#include "platform/SpecialFolders.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/timer.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>

namespace {

CRemoteServer g_server;
wxString g_startError;
std::unique_ptr<wxTimer> g_discoveryTimer;
// The cue-type pictures, made on the user-interface thread before the server starts and
// only read by the workers afterwards.
std::shared_ptr<const std::array<std::string, 18>> g_cueTypePictures;

void LogProblem(const wxString& text)
{
    std::fprintf(stderr, "%s\n", text.utf8_string().c_str());
    wxLogDebug("%s", text);
}

wxString ServerFolder()
{
    const wxString folder = GetRemoteServerFolder();
    if (folder.empty() || !CreateFolderPath(folder))
        return wxString();
    return folder;
}

std::shared_ptr<const std::array<std::string, 18>> MakeCueTypePictures()
{
    auto pictures = std::make_shared<std::array<std::string, 18>>();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    const CReportIcons icons(24);
    for (int n = 0; n < 18; ++n) {
        wxImage picture(48, 48);
        picture.SetRGB(wxRect(0, 0, 48, 48), 255, 255, 255);
        const wxBitmap& icon = icons.Get(n);
        if (icon.IsOk()) {
            wxImage image = icon.ConvertToImage();
            if (image.HasAlpha() || image.HasMask()) {
                // Flatten onto the white background.
                wxBitmap canvas(picture);
                wxMemoryDC dc(canvas);
                dc.DrawBitmap(icon, 0, 0, true);
                dc.SelectObject(wxNullBitmap);
                picture = canvas.ConvertToImage();
            } else {
                picture.Paste(image, 0, 0);
            }
        }
        picture.SetOption(wxIMAGE_OPTION_QUALITY, 90);
        wxMemoryOutputStream out;
        if (picture.SaveFile(out, wxBITMAP_TYPE_JPEG)) {
            std::string& bytes = (*pictures)[n];
            bytes.resize(out.GetSize());
            out.CopyTo(bytes.data(), bytes.size());
        }
    }
    return pictures;
}

// On the user-interface thread: writes the preview of a cue page at 400 x 300 under a
// temporary name and renames it; false at once when there is no such cue or page.
bool MakePreviewNow(int32_t cue, int32_t page)
{
    CReportView* view = CReportView::GetScriptView();
    CMainScriptDoc* document = view ? view->Core().GetDocument() : nullptr;
    CMainItem* item = document ? document->FindItem(cue, true) : nullptr;
    if (!item || !item->IsMediaItem())
        return false;
    auto* media = static_cast<CMediaItem*>(item);
    if (page < 0 || page >= std::max(1, media->Slides.GetSize()))
        return false;
    const wxString path = GetCuePreviewImagePath(cue, page);
    if (path.empty())
        return false;
    try {
        CItemSnapshot snapshot(*media);
        CThumbFileRequest file;
        file.m_nUniqueNumber = cue;
        file.m_nSlide = page;
        file.m_strPath = path + wxS(".new");
        DrawThumbnailRequest(snapshot, 400, 300, page, &file);
        if (!file.m_nDone || !wxRenameFile(file.m_strPath, path, true)) {
            wxRemoveFile(file.m_strPath);
            return false;
        }
        return true;
    } catch (const std::exception& error) {
        LogProblem(wxString::Format("Remote preview %d_%d not made: %s", cue, page, error.what()));
        return false;
    }
}

RemoteRequestHooks MakeHooks(const wxString& folder)
{
    RemoteRequestHooks hooks;
    hooks.folder = folder;
    hooks.scriptLock = &TheRemoteScript().FilesLock();
    hooks.screenLock = &TheRemoteScript().ScreenLock();
    hooks.stageLock = &TheStageDisplayManager().GetSnapshotLock();
    // Only queued: the view carries it out on its own turn, if it still exists then.
    hooks.postFire = [](int32_t command, int32_t cue, int32_t page) {
        const CueFireRequest request = command < 0 ? CueFireRequest::ForCommand(command) : CueFireRequest::ForCue(cue, page);
        if (wxTheApp)
            wxTheApp->CallAfter([request] {
                if (CReportView* view = CReportView::GetScriptView(); view && view->GetReportControl())
                    PostFireCueRequest(view->GetReportControl(), request);
            });
    };
    hooks.state = [] {
        const RemoteViewState state = TheRemoteScript().GetState();
        return RemoteState{state.cue, state.page, state.stamp.utf8_string()};
    };
    hooks.makePreview = [](int32_t cue, int32_t page) {
        if (!wxTheApp)
            return;
        auto done = std::make_shared<std::promise<bool>>();
        std::future<bool> made = done->get_future();
        wxTheApp->CallAfter([done, cue, page] { done->set_value(MakePreviewNow(cue, page)); });
        made.wait_for(std::chrono::seconds(4));
    };
    hooks.cueTypePicture = [pictures = g_cueTypePictures](int type) {
        return pictures && type >= 0 && type < 18 ? (*pictures)[type] : std::string();
    };
    return hooks;
}

// The live output's snapshot goes under the screen lock, with its stamp and the live cue
// in the remote state.
void AttachLiveOutput()
{
    CMonitorWnd* output = TheOutputWindows().GetMonitorWindow();
    if (!output)
        return;
    CMonitorHooks& hooks = output->Hooks();
    hooks.remoteFilesLock = [] { return &TheRemoteScript().ScreenLock(); };
    hooks.setScreenStamp = [](const wxString& stamp) { TheRemoteScript().SetScreenStamp(stamp); };
    if (!hooks.publishLiveCue)
        hooks.publishLiveCue = [](int32_t number, int32_t page) { TheRemoteScript().SetLiveCue(number, page); };
}

std::string HostName()
{
    char name[129] = {};
    return gethostname(name, 128) == 0 ? std::string(name) : std::string();
}

} // namespace

wxString GetRemoteCertificatePath()
{
    const wxString folder = GetUserAppDataFolder();
    return folder.empty() ? wxString() : folder + wxS("/Velmora/Cantivo/remote-server.pem");
}

void StopRemoteServer()
{
    TheDiscoveryResponder().CloseDiscoverySocket();
    g_server.Stop();
}

void StartRemoteServer()
{
    if (g_server.IsRunning())
        StopRemoteServer();
    // A server switched off has no failure to show any more.
    g_startError.clear();
    const CAppOptions& options = GetAppOptions();
    if (!options.ServerOn)
        return;
    RemoteServerOptions serverOptions;
    serverOptions.port = options.Port;
    serverOptions.ssl = options.SSL != 0;
    if (serverOptions.ssl) {
        serverOptions.certificatePath = GetRemoteCertificatePath();
        wxString error;
        if (serverOptions.certificatePath.empty() ||
            !CreateFolderPath(wxFileName(serverOptions.certificatePath).GetPath()) ||
            !EnsureRemoteCertificate(serverOptions.certificatePath, HostName(), LocalIpv4Addresses(), &error))
            g_startError = error.empty() ? wxString("no folder for the certificate") : error;
    }
    if (!g_cueTypePictures)
        g_cueTypePictures = MakeCueTypePictures();
    const wxString folder = ServerFolder();
    RemoteServerConfig config;
    config.presenterOn = options.Presenter != 0;
    config.presenterPassword = options.PresenterPassword;
    config.viewerPassword = options.ViewerPassword;
    config.ssl = serverOptions.ssl;
    config.checkPassword = &CheckPassword;
    AttachLiveOutput();
    if (g_startError.empty() && g_server.Start(serverOptions, std::move(config), MakeHooks(folder), &g_startError)) {
        if (TheDiscoveryResponder().StartDiscoveryListener()) {
            if (!g_discoveryTimer) {
                g_discoveryTimer = std::make_unique<wxTimer>();
                g_discoveryTimer->Bind(wxEVT_TIMER, [](wxTimerEvent&) { TheDiscoveryResponder().PollDiscoverySocket(); });
            }
            if (!g_discoveryTimer->IsRunning())
                g_discoveryTimer->Start(CDiscoveryResponder::kTimerMs);
        }
    } else {
        LogProblem(wxString::Format("The remote server did not start on port %d: %s", options.Port, g_startError));
    }
    if (CReportView* view = CReportView::GetScriptView())
        view->RebuildRows();
}

bool IsRemoteServerRunning() { return g_server.IsRunning(); }

wxString GetRemoteServerStartError() { return g_startError; }

void InstallRemoteControl()
{
    RemoteScriptSettings settings;
    settings.serverOn = [] { return GetAppOptions().ServerOn != 0; };
    settings.folder = &ServerFolder;
    TheRemoteScript().SetSettings(std::move(settings));
    TheDiscoveryResponder().SetWebPort([] { return GetAppOptions().Port; });
    TheDiscoveryResponder().SetBeforeStartBox([] {
        if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp))
            app->HideSplash();
    });

    CAppServices& services = GetAppServices();
    services.StartRemoteServer = [] {
        StartRemoteServer();
        return ServiceStatus::Done;
    };
    services.StopRemoteServer = [] {
        StopRemoteServer();
        g_discoveryTimer.reset();
        return ServiceStatus::Done;
    };
    // A script document left unwritten while a client read the old one.
    if (wxTheApp)
        wxTheApp->Bind(wxEVT_IDLE, [](wxIdleEvent& event) {
            event.Skip();
            if (TheRemoteScript().IsWritePending() && !TheRemoteScript().RetryPendingWrite())
                event.RequestMore();
        });
}

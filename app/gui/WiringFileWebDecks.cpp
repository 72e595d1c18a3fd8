// The file deck (pane 5015) and the web deck (pane 5018) in the program: their pane
// classes, what they ask of the output, the previews, the play box and the desktop, and
// the application's calls back into them (preview links, Clear History).
#include "app/gui/WiringFileWebDecks.h"

#include "app/AppOptions.h"
#include "app/FiringEntry.h"
#include "app/ImportServices.h"
#include "app/OutsidePrograms.h"
#include "app/ApplicationServices.h"
#include "app/ProfileAccess.h"
#include "app/RecentLists.h"
#include "app/gui/GlobalHelpersGui.h"
#include "app/gui/OutsideProgramsGui.h"
#include "app/gui/QuilletApp.h"
#include "app/gui/SettingsDlg.h"
#include "app/gui/WiringDecks.h"
#include "app/gui/WiringMediaDialog.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "decks/gui/FileDeck.h"
#include "decks/gui/WebDeck.h"
#include "firing/FiringHost.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/PlayBox.h"
#include "media/ThumbnailCache.h"
#include "model/Item.h"
#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"
#include "output/gui/PreviewEngine.h"
#include "output/gui/PreviewWnd.h"
#include "output/gui/WebLayer.h"
#include "platform/gui/WebSnapshot.h"
#include "platform/gui/WebView.h"

#include <wx/app.h>
#include <wx/aui/framemanager.h>
#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <gio/gio.h>

namespace {

// Fills the service tables of the file deck and the web deck with callbacks into the output, the
// previews, the play box and the desktop, and registers a factory for each pane class. Main frame,
// pane and monitor pointers are not kept: they are looked up again at each call and tested for
// null, so the callbacks can be installed before those windows exist. Calls in the other
// direction, from the application into the decks, go through hooks that run the handler found
// there first and then the deck. Each table is filled before its pane class is registered, so a
// pane never starts with an empty table.
CMainFrame* MainFrame()
{
    return dynamic_cast<CMainFrame*>(GetMainFrameWindow());
}

// Null when there is no main frame, when the pane has not been made, or when the pane under that
// id has another class. Callers must test the result each time and not store it, because the pane
// can go away.
CFileDeck* FileDeck()
{
    CMainFrame* frame = MainFrame();
    auto* pane = frame ? dynamic_cast<CPaneBrowsel*>(frame->GetPane(PaneFiles)) : nullptr;
    return pane ? pane->GetDeck() : nullptr;
}

CPartWebDeck* WebDeck()
{
    CMainFrame* frame = MainFrame();
    auto* pane = frame ? dynamic_cast<CPaneWebDeck*>(frame->GetPane(PaneWeb)) : nullptr;
    return pane ? pane->GetDeck() : nullptr;
}

// The first argument is ignored; it is there so that one function fits the refreshPreviews slot of
// both decks.
void RefreshPreviews(int, int sourceId, wxWindow* deck)
{
    CPreviewChange change;
    change.Mask = 6;
    change.SourceId = sourceId;
    change.Owner = deck;
    RefreshPreviewEnginesForItem(change);
}

void ShowDeckHelp(int context)
{
    if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp))
        app->WinHelp(static_cast<uint32_t>(context), 0);
}

void CloseDeckPane(int paneId)
{
    if (CMainFrame* frame = MainFrame())
        frame->ClosePane(paneId);
}

int Ask(const wxString& text, unsigned type)
{
    return ShowMessageBox(text, type);
}

// The play box of the file pane, hosted by a strip of its own.
class CDeckPlayBoxStrip : public wxPanel, public CPlayBoxHost {
public:
    explicit CDeckPlayBoxStrip(wxWindow* parent) : wxPanel(parent, wxID_ANY)
    {
        // The play box must be attached before the next line asks for its size. Only the height is
        // fixed; the width of -1 leaves the sizer free to stretch the strip.
        AttachPlayBox(this);
        SetMinSize(wxSize(-1, GetPlayBoxSize().y));
        Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
            // Skipping lets the panel's default size handling run as well; without it this handler
            // would swallow the event.
            event.Skip();
            wxRect rect(GetClientSize());
            PositionPlayBox(rect, true);
        });
    }
};

// The application's view of the file deck as a preview-linked deck.
class CFileDeckLink : public IPreviewLinkDeck {
public:
    void SetPreviewLink(bool on) override
    {
        // The deck is looked up here, so the link object can outlive the pane; with no file deck
        // the call does nothing.
        if (CFileDeck* deck = FileDeck())
            deck->SetPreviewLink(on);
    }
};

// A program entry of the open-with menu started with the file.
void RunWithFile(const wxString& entry, const wxString& path)
{
    const wxString command = GetEditorCommand(entry);
    // Unix splitting honours quotes, so a quoted program path with spaces stays one argument. An
    // empty command gives no arguments and nothing is started.
    wxArrayString args = wxCmdLineParser::ConvertStringToArgs(command, wxCMD_LINE_SPLIT_UNIX);
    if (args.empty())
        return;
    bool placed = false;
    // Only an argument that equals a field code is replaced, and as a whole, so a path with spaces
    // needs no quoting. For example "viewer --new %f" with "/a b.pdf" becomes three arguments:
    // viewer, --new, /a b.pdf.
    for (wxString& arg : args)
        for (const char* code : {"%f", "%F", "%u", "%U"})
            if (arg == code) {
                arg = path;
                placed = true;
            }
    // A command without a field code gets the path as its last argument: "viewer" becomes viewer,
    // /a b.pdf.
    if (!placed)
        args.Add(path);
    // These pointers refer to the strings in args, so args must stay alive and unchanged until
    // wxExecute has been called.
    std::vector<const wchar_t*> argv;
    for (const wxString& arg : args)
        argv.push_back(arg.wc_str());
    // wxExecute finds the end of the argument array by this null.
    argv.push_back(nullptr);
    wxExecute(argv.data(), wxEXEC_ASYNC);
}

// The desktop's file manager over D-Bus: whether it offers the properties call, and
// the call itself.
bool FileManagerOffersProperties()
{
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return false;
    // NameHasOwner asks the bus itself whether the name is held at this moment; it does not start
    // the service. The call blocks for at most 500 ms.
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner",
                                                  g_variant_new("(s)", "org.freedesktop.FileManager1"),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 500, nullptr, nullptr);
    // Stays FALSE when the call fails or times out, so no answer counts as not offered.
    gboolean owned = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    // Drops only the reference taken above; the session connection is shared within the process.
    g_object_unref(bus);
    return owned;
}

bool ShowItemProperties(const wxString& path)
{
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return false;
    const std::string uri = wxFileName::FileNameToURL(wxFileName(path)).utf8_string();
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&uris, "s", uri.c_str());
    // Blocks the caller for up to two seconds. g_variant_new consumes the builder and the call
    // takes over the floating parameters, so neither is freed here.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItemProperties", g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (reply)
        g_variant_unref(reply);
    g_object_unref(bus);
    // Only the pointer is compared, the reply itself is already released. True means that the file
    // manager answered without an error.
    return reply != nullptr;
}

bool MoveToTrash(const wxString& path)
{
    GFile* file = g_file_new_for_path(path.utf8_string().c_str());
    GError* error = nullptr;
    // On failure the file stays where it is: the user sees GLib's message and the caller gets
    // false. There is no fallback to deleting it for good.
    const bool done = g_file_trash(file, nullptr, &error);
    if (error) {
        ShowMessageBox(wxString::FromUTF8(error->message), MB_OK | MB_ICONERROR);
        g_error_free(error);
    }
    g_object_unref(file);
    return done;
}

void InstallFileDeck()
{
    FileDeckServices& services = GetFileDeckServices();
    services.profile = []() -> IProfileValues* { return &GetAppProfile(); };
    services.userDataFolder = [] { return LiveUserDataFolder(GetAppOptions()); };
    services.makePlayBox = [](wxWindow* parent) -> wxWindow* { return new CDeckPlayBoxStrip(parent); };
    services.pointPlayBox = [](wxWindow* strip) {
        // The strip comes back as a plain wxWindow, so the cast checks that it is the kind made by
        // makePlayBox before its play box is used.
        if (auto* host = dynamic_cast<CDeckPlayBoxStrip*>(strip))
            if (CPlayBox* box = host->GetPlayBox())
                box->SetMediaSource(kFileDeckOwner, 0, nullptr);
    };
    services.refreshPreviews = &RefreshPreviews;
    services.fire = [](CMainItem* item, wxWindow* deck) {
        GetFiringHost().FireItem(item, 0, deck ? deck->GetEventHandler() : nullptr, 0, 0, kFileDeckOwner);
    };
    services.showBackground = [](CMainItem* item) {
        if (CMonitorWnd* monitor = TheOutputWindows().GetMonitorWindow())
            monitor->ShowItemBackground(item, kFileDeckOwner);
    };
    services.releaseBackground = [] {
        CMonitorWnd* monitor = TheOutputWindows().GetMonitorWindow();
        // Uses the same owner code as showBackground, which ties the release to this deck's
        // override. False without a monitor window.
        return monitor && monitor->ClearBackgroundOverride(kFileDeckOwner);
    };
    services.openScript = [](const wxString& path) {
        if (CMainFrame* frame = MainFrame())
            frame->PostOpenScript(path, 8);
    };
    services.openWith = [](const wxString& path, const wxPoint& point, wxWindow* owner) {
        wxString entry;
        // The menu is chosen by the extension alone ("pdf" for "notes.pdf") and fills entry;
        // nothing runs unless it returns true.
        if (ShowOpenWithMenu(wxFileName(path).GetExt(), entry, point.x, point.y, owner))
            RunWithFile(entry, path);
    };
    services.importSlides = [](const wxString& path) { RunSlideImport(path); };
    services.canShowProperties = [] {
        // The bus is asked once, on the first call, and the answer is kept for the rest of the
        // run, which spares later calls the wait.
        static const bool offered = FileManagerOffersProperties();
        return offered;
    };
    services.showProperties = &ShowItemProperties;
    services.moveToTrash = &MoveToTrash;
    services.ask = &Ask;
    services.setPaneTitle = [](int paneId, const wxString& title) {
        if (CMainFrame* frame = MainFrame())
            frame->SetPaneTitle(paneId, title);
    };
    services.help = &ShowDeckHelp;
    services.closePane = &CloseDeckPane;

    // The factory runs for each pane made, so a newly made pane is also registered among the
    // active decks.
    RegisterPaneClass(PaneFiles, PaneFiles, [](wxWindow* parent, int paneId) -> wxWindow* {
        auto* pane = new CPaneBrowsel(parent, paneId);
        RegisterDeckPaneWindow(pane);
        return pane;
    });
}

void InstallWebDeck()
{
    WebDeckServices& services = GetWebDeckServices();
    services.profile = []() -> IProfileValues* { return &GetAppProfile(); };
    services.history = [] { return &GetRecentValueList(MRU_BROWSERHISTORY); };
    services.refreshPreviews = &RefreshPreviews;
    services.fire = [](CMainItem* item, wxWindow* deck) {
        GetFiringHost().FireItem(item, 0, deck ? deck->GetEventHandler() : nullptr, 0, 0, kWebDeckOwner);
    };
    services.hasPreviewEngine = [] { return GetCurrentPreviewEngine() != nullptr; };
    services.showInPreview = [](CMainItem* item, wxWindow* deck) {
        CPreviewEngine* engine = GetCurrentPreviewEngine();
        // False tells the deck that nothing was shown, either for want of a current engine or
        // because its child is not a CPreview.
        auto* preview = engine ? dynamic_cast<CPreview*>(engine->GetChild()) : nullptr;
        if (!preview)
            return false;
        preview->ShowItem(item, deck, 1, 0, 0, 0, kWebDeckOwner);
        return true;
    };
    services.previewStandsInForOutput = [] {
        CPreviewEngine* engine = GetCurrentPreviewEngine();
        return engine && engine->IsStandInForOutput();
    };
    services.outputBrowser = []() -> CWebView* {
        CMonitorWnd* monitor = TheOutputWindows().GetMonitorWindow();
        return monitor ? FindWebBrowser(monitor) : nullptr;
    };
    // The page's thumbnail is the engine's own picture of it.
    services.saveThumbnail = [](const wxString& address, CWebView* browser) {
        // Static, so that the object outlives this call if the picture arrives later; all requests
        // share it.
        static CWebSnapshot snapshot;
        // The address is captured by value, as the caller's string may be gone when the callback
        // runs. A failed picture saves nothing.
        snapshot.Take(browser, [address](const wxImage& image) {
            if (image.IsOk())
                SaveThumbnailImage(address, kWebThumbnailKey, PictureOfImage(image), false);
        });
    };
    services.ask = &Ask;
    services.help = &ShowDeckHelp;
    services.closePane = &CloseDeckPane;

    RegisterPaneClass(PaneWeb, PaneWeb, [](wxWindow* parent, int paneId) -> wxWindow* {
        auto* pane = new CPaneWebDeck(parent, paneId);
        RegisterDeckPaneWindow(pane);
        return pane;
    });
}

// Each call wraps what others installed (as the other decks do), so a reset of the hooks
// between two installs loses nothing.
void InstallApplicationCalls()
{
    // The source is set only if the application object already exists. It hands out the static
    // link while there is a file deck and null otherwise, so the application can tell the two
    // apart.
    if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp)) {
        static CFileDeckLink link;
        app->SetFileDeckLinkSource([]() -> IPreviewLinkDeck* { return FileDeck() ? &link : nullptr; });
    }
    // After every fire the file deck's Normal stops blinking; Logo, Black, Bars and
    // Stop All release its background.
    CFiringEntryHooks& firing = GetFiringEntry().Hooks();
    // The capture copies the earlier handler before the assignment replaces it. The earlier
    // handler gets the origin and runs first; the deck's timer then stops whatever the origin was.
    firing.stopDeckPreviewTimers = [others = firing.stopDeckPreviewTimers](int origin) {
        if (others)
            others(origin);
        if (CFileDeck* deck = FileDeck())
            deck->StopPreviewTimer();
    };
    // Chained in the same way: the flag is passed on to the earlier handler, but the file deck
    // releases its link for every value.
    firing.releasePreviewLinks = [others = firing.releasePreviewLinks](int flag) {
        if (others)
            others(flag);
        if (CFileDeck* deck = FileDeck())
            deck->ReleasePreviewLink();
    };
    // Clear History empties the web deck's addresses as well.
    SettingsHooks& settings = GetSettingsHooks();
    settings.clearDeckHistories = [others = settings.clearDeckHistories] {
        if (others)
            others();
        // Reaches the deck only while the web pane exists.
        if (CPartWebDeck* deck = WebDeck())
            deck->ClearRecentUrls(false);
    };
}

} // namespace

void InstallFileAndWebDecks()
{
    InstallFileDeck();
    InstallWebDeck();
    InstallApplicationCalls();
}

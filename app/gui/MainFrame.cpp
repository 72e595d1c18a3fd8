/*
 * Connects the main window and the script view to the application by filling tables of callbacks,
 * so that the window code can ask for settings, placement, firing and output through them. The
 * callbacks run long after they are installed; those that need settings, monitors or the script
 * view look them up at the time of the call and so see later changes. In the other direction, the
 * application's commands reach the script view through one adapter without state, given out only
 * while a view exists. A watch on capture devices is started as well and posts its news back to
 * the application's event loop.
 */
#include "app/gui/MainFrame.h"

#include "app/AppOptions.h"
#include "app/AppSettings.h"
#include "app/BuiltInItems.h"
#include "app/FiringEntry.h"
#include "app/ProfileAccess.h"
#include "app/gui/CustomizeSheet.h"
#include "app/gui/QuilletApp.h"
#include "app/gui/ScriptAppearancePage.h"
#include "app/gui/WiringCueProperties.h"
#include "app/gui/WiringMediaDialog.h"
#include "base/GlobalHelpers.h"
#include "decks/BibleVersions.h"
#include "library/SongLibrary.h"
#include "library/SongLoadSave.h"
#include "model/LyricItem.h"
#include "library/OleDb.h"
#include "media/CaptureDeviceWatch.h"
#include "media/DeviceNotice.h"
#include "media/MediaEnvironment.h"
#include "frame/gui/FrameHooks.h"
#include "frame/ReportRows.h"
#include "frame/gui/ReportControl.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/gui/QuilletDoc.h"
#include "output/MonitorConfig.h"
#include "output/gui/OutputWindows.h"

#include <wx/log.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <utility>

namespace {

// The application profile as the main window reads it: switched to the registry (or
// to the settings file) for each call and back.
template <class Switch>
class CSwitchedProfile : public IFrameProfile {
public:
    wxString GetString(const wxString& section, const wxString& key, const wxString& defaultValue) override
    {
        // The switch is a local object, so it is still in force while the return value is made and
        // ends on the way out. The other accessors follow the same pattern; without this local the
        // call would go to whichever store the profile was using at the time.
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
        // The elements are single bytes, so size() is the byte count. An empty vector gives a size
        // of 0, and its data() may be null.
        return GetAppProfile().WriteProfileBinary(section, key, data.data(), data.size());
    }
};

// Both objects go through the one application profile and differ just in the switch type. They are
// globals because the hooks keep their addresses for the rest of the run.
CSwitchedProfile<CRegistryInitializer> g_registryProfile;
CSwitchedProfile<CIniFileInitializer> g_settingsProfile;

// The script view as the application's commands see it.
class CScriptViewCommands : public IScriptViewCommands {
public:
    // Null when there is no script view, and the methods of this class use the result unchecked.
    // They rely on GetScriptViewCommands, which gives out the object only while a view exists, so
    // a caller should ask for it anew and not keep the pointer.
    static CReportView* View() { return CReportView::GetScriptView(); }

    int GetCueCount() const override
    {
        const CMainScriptDoc* doc = View()->Core().GetDocument();
        // A view without a document counts as having no cues.
        return doc ? doc->Cues.GetSize() : 0;
    }
    bool HasRows() const override { return View()->Core().Rows().GetRowCount() > 0; }
    // The application's own, which follow the script's and are dropped by Stop All and by
    // a Time Trigger window that closes.
    int GetCurrentCueIndex() const override
    {
        // The view's own index is just the input: the firing entry has the last word on which cue
        // is current. Code that asks the view directly can therefore get a different answer.
        return GetFiringEntry().CurrentCueIndex(View()->Core().GetCurrentCueIndex(nullptr));
    }
    int GetCurrentPageIndex() const override
    {
        // Stays -1 if the view does not fill in a page, and the firing entry then gets that value.
        // The cue index the call returns is not needed here.
        int page = -1;
        View()->Core().GetCurrentCueIndex(&page);
        return GetFiringEntry().CurrentCuePage(page);
    }
    unsigned GetSelectionState() const override { return View()->Core().GetSelectionState(false); }
    bool CanFireFocusedCue() const override
    {
        const CItem* entry = View()->Core().GetFocusedCue();
        // With no focused cue the answer is false and CanFire is not asked.
        return entry && entry->CanFire();
    }
    bool IsScriptLocked() const override
    {
        const CMainScriptDoc* doc = View()->Core().GetDocument();
        return doc && doc->Locked != 0;
    }
    bool CueArrayHasMediaCueInUse(int cueType) const override
    {
        // Looks at the selected rows, not at the whole cue array. Both tests must hold for the
        // same item, so an item with the right type number that is not a media item does not
        // count.
        return AnySelected([cueType](const CItem* item) { return item->IsMediaItem() && item->GetCueType() == cueType; });
    }
    bool SelectionHasPictureMediaCue() const override
    {
        // One matching item is enough, whatever else is selected: media items of types 1 and 8
        // together give true, one of type 1 alone gives false.
        return AnySelected([](const CItem* item) {
            const int type = item->GetCueType();
            return item->IsMediaItem() && (type == 2 || type == 3 || type == 8);
        });
    }
    bool SelectionHasTextItem() const override
    {
        return AnySelected([](const CItem* item) { return item->IsTextItem(); });
    }
    bool SelectionIsOnlyTextCues() const override
    {
        const CReportRows& rows = View()->Core().Rows();
        const std::vector<int> selected = rows.GetSelectedRowIndexes();
        // The test for an empty selection is needed because all_of is true for an empty range. A
        // selected row that carries no item makes the answer false.
        return !selected.empty() && std::all_of(selected.begin(), selected.end(), [&](int index) {
            const CItem* item = rows.GetRowAt(index)->GetItem();
            return item && item->IsTextItem();
        });
    }
    // Both picture questions share one test, so a change to the types accepted above changes this
    // answer too.
    bool SelectionHasPictureContent() const override { return SelectionHasPictureMediaCue(); }

    void FireNextCue() override { View()->FireNextCue(); }
    void FireRelativeCue(int) override { View()->FireRelativeCue(); }
    void OnPlaySelected() override { View()->OnPlaySelected(); }
    void OnTypeAheadKey(int key) override { View()->OnTypeAheadKey(key, false); }
    void SetMouseCapture(bool capture) override { View()->SetMouseCapture(capture); }
    void RunCommand(int commandId) override
    {
        CReportView* view = View();
        switch (commandId) {
        case ID_FULL_SCRIPT: view->ShowThumbnailColumn(); return;
        case ID_COMPACT_SCRIPT: view->HideThumbnailColumn(); return;
        case ID_EXPAND_ALL: view->Core().ApplyToDocumentCues(true); return;
        case ID_COLLAPSE_ALL: view->Core().ApplyToDocumentCues(false); return;
        case 57642: view->Core().SelectAll(); return;
        // An id without a case of its own is handed on unchanged as the kind of cue to select. A
        // new view command therefore needs its case above, or it ends up here.
        default: view->Core().SelectCuesOfType(commandId); return;
        }
    }

private:
    template <class Test>
    static bool AnySelected(Test test)
    {
        // Stops at the first selected row whose item passes. Rows without an item are passed over,
        // so the test never receives a null pointer, and an empty selection gives false.
        const CReportRows& rows = View()->Core().Rows();
        for (int index : rows.GetSelectedRowIndexes())
            if (const CItem* item = rows.GetRowAt(index)->GetItem(); item && test(item))
                return true;
        return false;
    }
};

CScriptViewCommands g_scriptViewCommands;

// Cameras and capture cards plugged in or out: the application's capture list is read
// again (the Video Feed command and the options' device list follow it). A sound input
// plugged in or out is told to the open live-input selectors, which list them afresh.
// The watch starts once the main window is up: its device providers load with the media
// library, which starts on a thread of its own while the window is made.
void StartCaptureDeviceWatch(CQuilletApp& app)
{
    // Runs for the whole program; the process's end takes it down.
    static auto* watch = new CCaptureDeviceWatch;
    // The variable's value does not matter: if it is set at all, no watch is started.
    if (watch->IsRunning() || wxGetEnv("CANTIVO_FAKE_CAPTURE_DEVICES", nullptr))
        return;
    app.CallAfter([&app] {
        // Asked a second time because two calls can both pass the first test before either queued
        // start has run; the later one then finds the watch running and leaves it alone.
        if (watch->IsRunning())
            return;
        watch->Start([&app](bool video, bool added, const wxString&) {
            // The watch's callback does no work itself but queues it for the application's event
            // loop. The two flags are captured by value because the callback's arguments are gone
            // by the time the queued part runs.
            app.CallAfter([&app, video, added] {
                // Sound inputs are finished here. For video the added flag is not used: the whole
                // list is read again, whether a device came or went.
                if (!video) {
                    AnnounceDeviceNotice(kDeviceNoticeSoundInput, added);
                    return;
                }
                wxBusyCursor wait;
                app.RefreshCaptureDevices();
            });
        });
    });
}


} // namespace

IScriptViewCommands* GetScriptViewCommands()
{
    // The adapter holds no state and finds the view at each call, so the one global object serves
    // whichever view is present.
    return CReportView::GetScriptView() ? &g_scriptViewCommands : nullptr;
}

// Many of the hooks capture app by reference, so it has to outlive them. The hooks are assigned,
// not added to a list: a second call would replace them.
void InstallMainWindowHooks(CQuilletApp& app)
{
    CFrameHooks& hooks = GetFrameHooks();
    hooks.registry = &g_registryProfile;
    hooks.settings = &g_settingsProfile;
    hooks.savedFrameRect = [] {
        const AppRect& r = GetAppSettings().FrameRect;
        // The saved rectangle holds edges, while wxRect wants a position and a size. An empty one
        // is passed on as an empty wxRect.
        return r.IsEmpty() ? wxRect() : wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    };
    hooks.savedMaximized = [] { return GetAppSettings().Maximized != 0; };
    hooks.storeFramePlacement = [](const wxRect& normal, bool maximized) {
        CAppSettings& settings = GetAppSettings();
        settings.Maximized = maximized ? 1 : 0;
        // An empty rectangle leaves the saved place as it was, and just the maximised state is
        // recorded. GetRight() is the last column inside the rectangle, hence the + 1: x 100 and
        // width 800 give 899, stored as 900, and savedFrameRect gets 900 - 100 = 800 back.
        if (!normal.IsEmpty())
            settings.FrameRect = {normal.x, normal.y, normal.GetRight() + 1, normal.GetBottom() + 1};
    };
    hooks.controlDisplayRect = [] {
        const CMonitorInfo* monitor = TheMonitorConfig().GetMonitorByRole(ROLE_CONTROL);
        // Without a monitor in the control role the caller gets an empty rectangle. Otherwise
        // edges become a size again: left 1920 and right 3840 give a width of 1920.
        if (!monitor)
            return wxRect();
        const MonitorRect& r = monitor->m_rcMonitor;
        return wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    };
    hooks.options = [] {
        // Each call builds a fresh copy from the options, the settings and the monitor
        // configuration. A copy already taken does not follow later changes, so the window has to
        // ask again.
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
        o.EnableClickToEdit = options.EnableClickToEdit != 0;
        // Read from the settings profile directly, not from the two objects above. A missing entry
        // counts as 1, so the status bar shows by default.
        o.ShowStatusBar = g_settingsProfile.GetInt("Options", "StatusBar", 1) != 0;
        o.RemoteControlDevice = options.RemouteControlDevice;
        o.DurationApart = options.DurationApart;
        o.SetScriptFocus = options.SetScriptFocus != 0;
        o.HighlightChorusNames = options.HighlightChorusNames != 0;
        o.HighlightChorusNamesColor = options.HighlightChorusNamesColor;
        o.ScriptFontFace = GetFaceName(options.ScriptFont);
        if (o.ScriptFontFace.empty())
            o.ScriptFontFace = "Arial";
        // yHeight is in twips, 20 to the point: 240 gives 12 points. A height below 20 would
        // divide down to 0, so the result is held at 1 or more.
        o.ScriptFontPoints = std::max(1, options.ScriptFont.yHeight / 20);
        o.ScriptFontBold = (options.ScriptFont.dwEffects & CFE_BOLD) != 0;
        o.ScriptFontItalic = (options.ScriptFont.dwEffects & CFE_ITALIC) != 0;
        o.ScriptFontUnderline = (options.ScriptFont.dwEffects & CFE_UNDERLINE) != 0;
        o.ScriptFontStrikeout = (options.ScriptFont.dwEffects & CFE_STRIKEOUT) != 0;
        o.ScriptFontColor = options.ScriptFont.crTextColor;
        o.DisplayMode = TheMonitorConfig().GetDisplayMode();
        return o;
    };
    hooks.setFullViewMode = [](bool full) { GetAppSettings().FullViewMode = full ? 1 : 0; };
    hooks.leavePlaybackMode = [&app] { app.LeavePlaybackMode(); };
    hooks.enableEscapeHotKey = [&app](bool enable, unsigned request) { app.EnableEscapeHotKey(enable, request); };
    hooks.logoBlackBars = [](int commandId) { GetFiringEntry().OnLogoBlackBars(commandId); };
    hooks.stopAll = [] { GetFiringEntry().StopAndClearOutput(); };
    hooks.resetCurrentCue = [] { GetFiringEntry().DropCurrentCue(true); };
    hooks.customizeBars = [](ICustomizeBars& bars) { RunCustomizeSheet(bars); };
    // Clearing is a firing like any other, with a null item, and so takes another route than
    // stopAll above.
    hooks.clearOutput = [] { GetFiringEntry().FireItem(nullptr, 0, nullptr, 0, 0, 0); };
    hooks.destroyOutputWindows = [] { TheOutputWindows().DestroyWindows(); };
    hooks.holdProfileSaves = [&app] { app.HoldProfileSaves(); };
    hooks.isStarted = [&app] { return app.IsStarted(); };
    hooks.updateSongLibraryRecord = [](CLyricItem& song) { UpdateSongLibraryRecord(song); };
    // A library song changed: a temporary cue of it brings every lyric cue of the song
    // up to date.
    hooks.songRecordChanged = [&app](int32_t record) {
        CLyricItem song;
        try {
            // If the record cannot be loaded, by a false result or by an exception, the function
            // ends before the update and the cues stay as they are. The exception is also logged,
            // and does not reach the caller.
            if (!LoadFromCueRecord(song, record))
                return;
        } catch (const COLEDBException& error) {
            wxLogError("The changed song (record %d) could not be read: %s", record, error.what());
            return;
        }
        app.UpdateSongEverywhere(&song, 0, nullptr);
    };
    // With "MinimizeDisplay" the output goes while the main window is minimised and
    // comes back at its place when it is restored; the cover follows the output.
    hooks.frameIconized = [](bool minimized) {
        // Remembers between calls that it was this hook that hid the output. If the output was
        // already hidden when the main window was minimised, the flag stays false and restoring
        // does not bring the output up.
        static bool hiddenByMinimize = false;
        COutputWindows& windows = TheOutputWindows();
        wxFrame* output = windows.GetOutputFrame();
        if (minimized) {
            if (TheMonitorConfig().GetDisplayMode() != 0 && GetAppOptions().MinimizeDisplay && output &&
                output->IsShown()) {
                output->Hide();
                hiddenByMinimize = true;
            }
        } else if (hiddenByMinimize) {
            // Cleared before the window is looked at, so that an output destroyed in the meantime
            // does not leave the flag set for a later restore.
            hiddenByMinimize = false;
            if (output)
                output->Show();
        }
        // The keyed message goes with the minimised main window in every case and comes
        // back with it while the message is still up.
        if (minimized)
            windows.GetNotik().ShowLayer(false);
        else if (GetFiringEntry().IsNotikShown())
            windows.GetNotik().ShowLayer(true);
        // Comes last, when the output has already been hidden or shown, because the cover takes
        // its cue from the output window.
        windows.GetCover().FollowOutputWindow(minimized ? 1 : 0);
    };
    hooks.frameResized = [] { TheOutputWindows().GetCover().FollowOutputWindow(0); };
    hooks.frameActivated = [] {
        // Acts in display mode 1 alone, with an output window that is showing and not set to stay
        // on top. The GDK window is tested as well, since GTK returns null for a widget that is
        // not yet realized.
        wxFrame* output = TheOutputWindows().GetOutputFrame();
        if (TheMonitorConfig().GetDisplayMode() != 1 || !output || !output->IsShown() ||
            GetAppOptions().MonitorAlwaysOnTop != 0)
            return;
        // Raised without taking the activation from the main window.
        if (GdkWindow* window = gtk_widget_get_window(output->GetHandle()))
            gdk_window_raise(window);
    };
    hooks.insertBuiltInCue = [](int slot, int insertCommand) {
        CBuiltInItems* items = GetBuiltInItems();
        if (!items)
            return;
        // The command may make no item, one or several. The first goes to the unique_ptr and the
        // others are deleted: of three items made, made[1] and made[2] go.
        CMainItemArray made;
        CreateItemForCommand(insertCommand, made, false);
        std::unique_ptr<CMainItem> cue(made.IsEmpty() ? nullptr : static_cast<CMainItem*>(made[0]));
        for (int i = 1; i < made.GetSize(); ++i)
            delete made[i];
        // The array's pointers now belong to the unique_ptr or have been deleted, so they are
        // dropped before anything can use them through the array.
        made.RemoveAll();
        // The slots hold media cues only: a cue of any other class is not taken.
        if (auto* media = dynamic_cast<CMediaItem*>(cue.get())) {
            // Ownership passes from one unique_ptr to the other; without the release both would
            // delete the same cue. When the cast fails, cue keeps the item and deletes it at the
            // end.
            cue.release();
            items->SetPanicItem(slot, std::unique_ptr<CMediaItem>(media));
            OpenNewPanicCueInCueBox(slot);
        }
    };
    hooks.insertAvailable = [](int commandId) {
        // Decides by command id whether an insert command can be offered. An id without a case is
        // available, so a command that depends on something installed needs a case here.
        switch (commandId) {
        case 32773: return IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_OPEN);
        case 32775: {
            const auto versions = GetBibleVersions();
            // Neither a missing list nor an empty one makes the command available.
            return versions && !versions->empty();
        }
        case 33052: return IsSlideshowEngineUsable(GetAppOptions());
        case 33358: return IsVideoDvdInsertAvailable();
        case 33357: {
            const CDeviceInfoArray& devices = GetAppOptions().CaptureDevices;
            // The list can hold devices that are not plugged in, so its length says nothing; one
            // present device is enough.
            return std::any_of(devices.begin(), devices.end(), [](const CDeviceInfo& d) { return d.m_bPresent; });
        }
        default: return true;
        }
    };
    StartCaptureDeviceWatch(app);
    hooks.displayChanged = [] { TheMonitorConfig().Refresh(); };
    hooks.slideImportAvailable = [&app] {
        // Looked up at each call, so the check may be set after this hook. An unset function has
        // to be tested first, because calling an empty std::function throws.
        const std::function<bool()>& installed = app.CommandHooks().powerPointInstalled;
        return installed && installed();
    };
    // Returns the earlier value, so a caller can switch the option for a while and put it back:
    // setting 0 over 1 returns 1.
    hooks.exchangeSynchronize = [](int value) { return std::exchange(GetAppOptions().Synchronize, value); };
    hooks.openScriptFile = [&app](const wxString& path) { app.OpenOrInsertFile(path, 0); };
    // Hands out the address of the setting itself, so what is written through it changes the
    // setting.
    hooks.lastScriptFolder = [] { return &GetAppSettings().CurrentScriptFolder; };
    CMyDocManager::InstallSaveNamePrompt();
    // Formatted once, at installation, unlike the values that the callbacks look up anew.
    hooks.productTitle = wxString::Format("%s %d", LoadResString(57344), CANTIVO_VERSION_MAJOR);

    app.CommandHooks().scriptView = &GetScriptViewCommands;
    app.CommandHooks().selectPlaybackCombo = [&app](int mode) {
        // The frame is looked up at each call because this hook is installed before the main
        // window is made.
        if (app.GetMainFrame())
            app.GetMainFrame()->SelectPlaybackMode(mode);
    };
    app.SetScriptViewWindowSource([] {
        return CReportView::GetScriptView() ? CReportView::GetScriptView()->GetViewWindow() : nullptr;
    });
    // The Script Pane settings page reaches the script view's columns.
    ScriptViewHooks& settings = GetScriptViewHooks();
    // These hooks fetch the view each time and do nothing without one, so the settings page works
    // with no script open.
    settings.viewExists = [] { return CReportView::GetScriptView() != nullptr; };
    settings.showCueFireColumn = [](bool show) {
        if (CReportView* view = CReportView::GetScriptView()) {
            // The core is told first, then the control rereads its columns; in the other order it
            // would show the old set. The control can be missing, and then just the core changes.
            view->Core().ShowCueFireColumn(show);
            if (view->GetReportControl())
                view->GetReportControl()->RefreshColumns();
        }
    };
    settings.showCuePropertiesColumn = [](bool show) {
        if (CReportView* view = CReportView::GetScriptView()) {
            view->Core().ShowCuePropertiesColumn(show);
            if (view->GetReportControl())
                view->GetReportControl()->RefreshColumns();
        }
    };
    settings.applyFont = [] {
        if (CReportView* view = CReportView::GetScriptView())
            view->ApplyFont();
    };
    CFiringEntryHooks& firing = GetFiringEntry().Hooks();
    firing.focusScriptView = [] {
        // The focus goes to the control's body, which needs both a view and its control to exist.
        if (CReportView* view = CReportView::GetScriptView(); view && view->GetReportControl())
            view->GetReportControl()->GetBody()->SetFocus();
    };
    firing.dropScriptFiredMark = [] {
        if (CReportView* view = CReportView::GetScriptView()) {
            view->Core().GetCurrentFireCue();
            if (view->GetReportControl())
                view->GetReportControl()->RefreshRows();
        }
    };
}

#include "app/Wiring.h"

#include "app/AppOptions.h"
#include "app/FiringEntry.h"
#include "base/Globals.h"
#include "base/IdleStepRunner.h"
#include "app/OptionsStorage.h"
#include "app/OutsideEditors.h"
#include "app/ProfileAccess.h"
#include "app/ApplicationServices.h"
#include "app/Services.h"
#include "app/Startup.h"
#include "app/WiringFileKinds.h"
#include "app/WiringPictures.h"
#include "app/WiringTemplates.h"
#include "decks/BibleCue.h"
#include "decks/BibleDatabase.h"
#include "decks/BiblePassage.h"
#include "decks/BibleVersions.h"
#include "decks/PassageParser.h"
#include "editor/TextControl.h"
#include "firing/ScriptFireManager.h"
#include "library/LyricArchive.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "library/SongLoadSave.h"
#include "library/SongSearch.h"
#include "media/MediaEnvironment.h"
#include "model/BibleItem.h"
#include "model/Item.h"
#include "model/MediaItem.h"
#include "model/MediaLocation.h"
#include "model/TextItem.h"
#include "model/TextLayout.h"
#include "model/Verse.h"
#include "output/MonitorConfig.h"
#include "platform/FilePrefetch.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <wx/app.h>
#include <wx/thread.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

// ---------------------------------------------------------------- shared state

struct WiringState {
    std::mutex lock;
    // The main output starts at the size every part assumes without being told.
    int outputWidth = 800;
    int outputHeight = 600;
    SubsystemWindowParts windowParts;
};

WiringState& State()
{
    static WiringState state;
    return state;
}

int DpiOf(const std::function<int()>& source)
{
    const int dpi = source ? source() : 0;
    return dpi > 0 ? dpi : 96;
}

// ---------------------------------------------------------------- Bible cue

wxString InstalledBibleAbbreviation(const wxString& versionName)
{
    const auto versions = GetBibleVersions();
    const int index = versions->FindAvailableByName(versionName);
    return index < 0 ? wxString() : (*versions)[static_cast<size_t>(index)].abbreviation;
}

void RefreshBibleVersionList()
{
    const CProfileFile profile(GetSettingsIniPath());
    LoadBibleVersions(GetAppOptions().BiblesLibraryFolder, profile, "Bibles");
}

// ---------------------------------------------------------------- rich text

// Slide texts are read back through the text control, so plain text matches what the
// pages show. The shared control belongs to the user-interface thread; another thread
// reads through a control of its own.
CTextControl& ConversionControl()
{
    if (wxThread::IsMain())
        return GetSharedTextControl();
    thread_local std::unique_ptr<CTextControl> own;
    if (!own) {
        own = std::make_unique<CTextControl>();
        own->Create(true, false);
    }
    return *own;
}

wxString TextControlRichTextToPlain(const wxString& rtf, int32_t lastBreak, int32_t firstBlank)
{
    CTextControl& control = ConversionControl();
    // Margins would wrap nothing here, but the caller's page keeps its own.
    const PageMargins margins = control.GetPageMargins();
    control.SetPageMargins(PageMargins{});
    control.AddText(rtf, false, lastBreak != 0, 0, firstBlank != 0);
    wxString plain = control.GetText(FileTypeWideText, false);
    control.SetPageMargins(margins);
    return plain;
}

// ---------------------------------------------------------------- song library

// What the song and Bible searches read: the song library and the available Bible versions.
std::vector<std::string> SearchFiles()
{
    std::vector<std::string> files;
    if (TheSongLibrary().SongLibrarySession.IsOpen())
        files.push_back(TheSongLibrary().SongLibraryPath.utf8_string());
    if (const auto versions = GetBibleVersions())
        for (const CBibleDesc& version : *versions)
            if (version.available)
                files.push_back(version.path.utf8_string());
    return files;
}

// ---------------------------------------------------------------- song searches readied when idle

// The first lyric search after the library opened is readied a short step at a time while
// the program is idle, as the cue box prepares its first opening.
struct SongSearchReadying {
    size_t step = 0;
    CIdleStepRunner runner{[this] {
        return ReadySongSearchesStep(TheSongLibrary().SongLibrarySession, step++) ? IdleStep::More : IdleStep::Done;
    }};
};

// Starts the readying over, for the library just opened.
void ReadySongSearchesWhenIdle()
{
    if (!wxTheApp)
        return;
    static SongSearchReadying readying;
    readying.step = 0;
    readying.runner.Start();
}

void InstallSongLibraryConnections(const SubsystemWindowParts& windowParts)
{
    InstallLyricLibraryHooks();
    SetLibraryErrorsHandler(&ShowDatabaseErrorRecords);

    SongLibraryServices services;
    services.ShowBusy = windowParts.showBusy;
    services.SongRecordChanged = windowParts.songRecordChanged;
    services.SongTimeChanged = windowParts.songTimeChanged;
    InstallCueTemplateConnections(services);
    SetSongLibraryServices(std::move(services));

    CAppServices& app = GetAppServices();
    app.OpenSongLibrary = [](const wxString& path) {
        CSongLibraryState& library = TheSongLibrary();
        library.SongLibraryPath = path;
        // At start-up the library opens without error boxes; the caller offers another file.
        UpgradeSongLibrarySchema(false);
        if (!library.SongLibrarySession.IsOpen())
            return ServiceStatus::Failed;
        // An old library is converted into a file beside it, which is the library from now on.
        SongLibraryPath = library.SongLibraryPath;
        // The first lyric search should not wait for its statements and the index's records:
        // they are readied while the program is idle, long before a word is typed.
        if (wxTheApp)
            wxTheApp->CallAfter([] { ReadySongSearchesWhenIdle(); });
        return ServiceStatus::Done;
    };
    app.CloseSongLibrary = [] {
        TheSongLibrary().Close();
        return ServiceStatus::Done;
    };
    app.PrefetchSearchFiles = [] {
        PrefetchFiles(SearchFiles());
        return ServiceStatus::Done;
    };
}

} // namespace

// ---------------------------------------------------------------- public

void SetMainOutputSizeForSubsystems(int width, int height)
{
    // A size without area keeps the last good one: every reader divides by it.
    if (width <= 0 || height <= 0)
        return;
    int dpi = 96;
    {
        WiringState& state = State();
        std::lock_guard guard(state.lock);
        state.outputWidth = width;
        state.outputHeight = height;
        dpi = DpiOf(state.windowParts.outputDpi);
    }
    SetMainOutputSize(width, height);
    SetMainOutputMetrics(width, height, dpi, dpi);
}

std::pair<int, int> GetMainOutputSizeForSubsystems()
{
    WiringState& state = State();
    std::lock_guard guard(state.lock);
    return {state.outputWidth, state.outputHeight};
}

wxString FormatDatabaseErrorRecords(const COLEDBException& error)
{
    const std::vector<CErrorRecord>& records = error.GetErrorRecords();
    if (records.empty())
        return StringTable::Load(32833) + "\n\n" +
               StringTable::Load(32832);
    wxString text;
    for (const CErrorRecord& r : records) {
        if (!text.empty())
            text += "\n\n";
        text += "Source: " + r.source + "\nDescription: " + r.description;
        if (!r.guid.empty())
            text += "\nGUID: " + r.guid;
    }
    return text;
}

void ShowDatabaseErrorRecords(const COLEDBException& error)
{
    std::function<void(const COLEDBException&)> dialog;
    {
        WiringState& state = State();
        std::lock_guard guard(state.lock);
        dialog = state.windowParts.showDatabaseErrors;
    }
    // Test runs answer message boxes themselves; a dialog would wait for a user.
    if (dialog && !MessageBoxTestMode::IsEnabled()) {
        if (!wxThread::IsMain() && wxTheApp)
            wxTheApp->CallAfter([dialog, error] { dialog(error); });
        else
            dialog(error);
        return;
    }
    MessageBoxRequest request;
    request.text = FormatDatabaseErrorRecords(error);
    request.caption = "OLE DB Errors";
    request.type = MB_OK | MB_ICONERROR;
    // Boxes are shown on the user-interface thread only.
    if (!wxThread::IsMain() && wxTheApp) {
        wxTheApp->CallAfter([request] { PlatformMessageBox(request); });
        return;
    }
    PlatformMessageBox(request);
}

void InstallSubsystemConnections(SubsystemWindowParts windowParts)
{
    {
        WiringState& state = State();
        std::lock_guard guard(state.lock);
        state.windowParts = windowParts;
    }
    SetIdleInputWaits(windowParts.inputWaits);

    InstallSongLibraryConnections(windowParts);

    SetBiblePassageLoader(&LoadBibleCuePassage);
    SetBibleAbbreviationLookup(&InstalledBibleAbbreviation);
    SetBibleDatabaseErrorHandler(&ShowDatabaseErrorRecords);
    GetOptionsStorageHooks().RefreshBibleVersions = &RefreshBibleVersionList;
    SetReferenceCompleter(&CompleteBibleReference);
    InstallScriptFireManagers();
    InstallFiringEntry();
    InstallFileKinds();
    InstallPictureConnections();
    InstallScreenCopyService(GetAppServices());

    CTextControl::SetMainOutputSizeProvider([] { return GetMainOutputSizeForSubsystems(); });
    SetRichTextToPlainConverter(&TextControlRichTextToPlain);
    SetBookBackFinder([](const IMediaOwner* item, const CMediaData& data) {
        const wxString& parent = GetAppOptions().BookBacksParentFolder;
        return FindBookbackFile(data, item, parent, [&parent] { return LoadPlaceholderFolders(parent); });
    });
}

void ApplyOptionsToSubsystems()
{
    const CAppOptions& options = GetAppOptions();
    TheSongLibrary().SetLocked(options.LockSongLibrary != 0);
    // The cues colour and skip themselves from the model's copy of these options.
    CueListColors& colors = GetCueListColors();
    for (int t = 0; t < CueTypeCount && t < kCueTypeCount; ++t) {
        colors.CueColor[t] = options.CueColor[t];
        colors.CueSkip[t] = options.CueSkip[t];
    }
    colors.SkippedCueColor = options.SkippedCueColor;
    colors.FaultCueColor = options.FaultCueColor;
    colors.FiredCueColor = options.FiredCueColor;
    // The timed-advance overrides of media cues, by advance category.
    AdvanceOverrideOptions& overrides = GetAdvanceOverrideOptions();
    overrides.ApplyTo[0] = options.ApplyToManualCues;
    overrides.ApplyTo[1] = options.ApplyToTimedCues;
    overrides.ApplyTo[2] = options.ApplyToEndOfCues;
    overrides.ApplyTo[3] = options.ApplyToImmediate;
    overrides.CuesDuration = options.CuesDuration;
    // The main output has the shape of the monitor that shows it; the stored size stands
    // in only while no monitor has that role (the settings file may keep an old one, and
    // text laid out or judged by it would be taken for another shape's).
    if (const CMonitorInfo* main = TheMonitorConfig().GetMonitorByRole(ROLE_MAIN))
        SetMainOutputSizeForSubsystems(main->m_rcMonitor.Width(), main->m_rcMonitor.Height());
    else
        SetMainOutputSizeForSubsystems(options.MainDisplayCx, options.MainDisplayCy);
    ApplyPictureOptions(options);

    std::function<int()> controlDpi;
    {
        WiringState& state = State();
        std::lock_guard guard(state.lock);
        controlDpi = state.windowParts.controlDisplayDpi;
    }
    GetSharedTextControl().SetControlDisplayDpi(DpiOf(controlDpi));

    std::function<void(const CAppOptions&)> applyWindowOptions;
    {
        WiringState& state = State();
        std::lock_guard guard(state.lock);
        applyWindowOptions = state.windowParts.applyWindowOptions;
    }
    if (applyWindowOptions)
        applyWindowOptions(options);
}

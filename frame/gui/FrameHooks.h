// What the main window and the script view need of the application, installed by it at
// start-up: the profile stores, the window placement, the options they read, and the
// application's firing and playback-mode routines. Until something is installed the
// windows keep their values in memory and the routines do nothing.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class CLyricItem;
class CMainItem;
class ICustomizeBars;
class CReportView;
class wxWindow;
struct CPreviewSourceKey;

// A profile store by section and key: the registry or the settings file.
class IFrameProfile {
public:
    virtual ~IFrameProfile() = default;
    virtual wxString GetString(const wxString& section, const wxString& key, const wxString& defaultValue) = 0;
    virtual int GetInt(const wxString& section, const wxString& key, int defaultValue) = 0;
    // False (data emptied) when the value is absent or not binary.
    virtual bool GetBinary(const wxString& section, const wxString& key, std::vector<uint8_t>& data) = 0;
    virtual bool WriteString(const wxString& section, const wxString& key, const wxString& value) = 0;
    virtual bool WriteInt(const wxString& section, const wxString& key, int value) = 0;
    virtual bool WriteBinary(const wxString& section, const wxString& key, const std::vector<uint8_t>& data) = 0;
};

// A profile kept in memory (tests, and the default until the application installs its own).
class CMemoryFrameProfile : public IFrameProfile {
public:
    wxString GetString(const wxString& section, const wxString& key, const wxString& defaultValue) override;
    int GetInt(const wxString& section, const wxString& key, int defaultValue) override;
    bool GetBinary(const wxString& section, const wxString& key, std::vector<uint8_t>& data) override;
    bool WriteString(const wxString& section, const wxString& key, const wxString& value) override;
    bool WriteInt(const wxString& section, const wxString& key, int value) override;
    bool WriteBinary(const wxString& section, const wxString& key, const std::vector<uint8_t>& data) override;
    void Clear() { m_strings.clear(); m_binaries.clear(); }

private:
    static wxString Key(const wxString& section, const wxString& key) { return section.Lower() + "\n" + key.Lower(); }
    std::map<wxString, wxString> m_strings;
    std::map<wxString, std::vector<uint8_t>> m_binaries;
};

// The options the windows read, as the application holds them at the moment.
struct CFrameOptions {
    bool EnableAutoScroll = true;     // "Scripts"/"EnableAutoScroll"
    int ScrollFired = 2;              // 0, or the scroll mode 1-3
    bool UseMouseAsRemote = false;
    int PlayBackMode = 0;             // 5: slide show
    bool EnableCueFire = true;
    bool EnableCueProperties = true;
    bool EnableClickToEdit = true;    // "Scripts"/"EnableClickToEdit": a second click renames
    bool FullViewMode = true;
    bool ShowStatusBar = true;        // "Options"/"StatusBar"
    int RemoteControlDevice = 0;      // "RemoteControl"/"RemouteControlDevice": the remote's key pair
    int DurationApart = 500;          // "Scripts"/"DurationApart": ms between two remote presses
    bool SetScriptFocus = false;      // "Scripts"/"SetScriptFocus": the view takes the focus under the mouse
    bool HighlightChorusNames = false;           // "Script"/"HighlightChorusNames"
    uint32_t HighlightChorusNamesColor = 0xFF0000;   // "Script"/"HighlightChorusNamesColor", 0x00BBGGRR
    // "Script Font": face, height in points, bold and italic, colour (0x00BBGGRR).
    wxString ScriptFontFace = "Arial";
    int ScriptFontPoints = 12;
    bool ScriptFontBold = false;
    bool ScriptFontItalic = false;
    bool ScriptFontUnderline = false;
    bool ScriptFontStrikeout = false;
    uint32_t ScriptFontColor = 0;
    int DisplayMode = 0;              // the output display mode (1: output on the control display)
};

struct CFrameHooks {
    // The registry side of the profile (layouts, command bars) and the settings file.
    IFrameProfile* registry = nullptr;
    IFrameProfile* settings = nullptr;
    // The window placement kept by the application: normal rectangle (empty: none) and
    // the maximised flag; stored back when the window goes.
    std::function<wxRect()> savedFrameRect;
    std::function<bool()> savedMaximized;
    std::function<void(const wxRect& normal, bool maximized)> storeFramePlacement;
    // The control display's rectangle (monitor role 1); the first screen when absent.
    std::function<wxRect()> controlDisplayRect;
    std::function<CFrameOptions()> options;
    std::function<void(bool full)> setFullViewMode;
    // The application's play mode change (the play bar's combo, 0-5).
    std::function<void(int mode)> setPlaybackMode;
    std::function<void()> leavePlaybackMode;
    // Requester bits of the Escape hot key; the script view's mouse mode uses 4.
    std::function<void(bool enable, unsigned request)> enableEscapeHotKey;
    // Logo, Black, Bars by their panic-button menu ids (226, 225, 224) and Stop All.
    std::function<void(int commandId)> logoBlackBars;
    std::function<void()> stopAll;
    // A Time Trigger window closed: the application's current cue index becomes -1 and the
    // flag beside it 0.
    std::function<void()> resetCurrentCue;
    // The customize sheet over a window's bars other than the main window's (returns
    // when the sheet closes).
    std::function<void(ICustomizeBars& bars)> customizeBars;
    // Preview engines showing a source redraw its item.
    std::function<void(const CPreviewSourceKey& key)> refreshPreviewEngines;
    // Closing: the cue properties box may refuse (false), the save-all step may refuse.
    std::function<bool()> closeCueBox;
    // Top-level windows that come back onto the control display with the main window
    // (the cue properties box); null entries are skipped.
    std::function<std::vector<wxWindow*>()> followingWindows;
    // A panic button's slot (0 Logo, 1 Black, 2 Bars) gets a new cue made as the insert
    // command of that kind makes it.
    std::function<void(int slot, int insertCommand)> insertBuiltInCue;
    // Further conditions of the script's insert commands (song library, Bibles, capture
    // device, slide-show engine); without it every insert is allowed.
    std::function<bool(int commandId)> insertAvailable;
    // The displays changed: the monitor configuration is read again.
    std::function<void()> displayChanged;
    // Slides can be imported from presentations (the File menu's Import popup).
    std::function<bool()> slideImportAvailable;
    // File Open hands the chosen script to the application.
    std::function<void(const wxString& path)> openScriptFile;
    // The folder the script file dialog starts in, updated after every confirmed choice.
    std::function<wxString*()> lastScriptFolder;
    std::function<bool()> saveAll;
    // The output is cleared as the window closes; the output windows go with it.
    std::function<void()> clearOutput;
    std::function<void()> destroyOutputWindows;
    // Once the close can no longer be refused: the settings the window and its panes
    // store as they go are held by the application and written together at its end.
    std::function<void()> holdProfileSaves;
    // True once the application finished starting; the saving steps of the window's
    // destruction need it.
    std::function<bool()> isStarted;
    // A lyric cue's texts changed in the script: its song-library record follows.
    std::function<void(CLyricItem& song)> updateSongLibraryRecord;
    // A song of the library changed (its record id): the application's song-change pass.
    std::function<void(int32_t songRecordId)> songRecordChanged;
    // The main window was minimised (true) or restored: the output windows follow.
    std::function<void(bool minimized)> frameIconized;
    // The main window moved or changed size: the cover follows the output window.
    std::function<void()> frameResized;
    // The main window became active: in display mode 1 the output goes back over it
    // unless it stays on top by itself.
    std::function<void()> frameActivated;
    // Sets "SettingsText"/"Synchronize" and returns the value it had: the panes made
    // again by a re-layout must not update the script's lyric cues.
    std::function<int(int value)> exchangeSynchronize;
    // Opens a built-in item in the cue properties box (command id, index).
    std::function<void(int commandId, int index)> editBuiltInCue;
    // The song sources changed: the cue properties box hears it first (0x592 with no flags).
    std::function<void()> songSourcesChangedForCueBox;
    // Edit Cue of a cue pane: the cue editor opens the pane's cue with the pane as its
    // source (the pane takes the edited copy back through EVT_UPDATE_CUE_FROM_COPY).
    std::function<bool(wxWindow* pane, CMainItem& cue)> editPaneCue;
    // A script view was made: the application connects its cue editor.
    std::function<void(CReportView& view)> scriptViewCreated;
    // A layout about to be applied names a pane the window does not have: the application
    // makes the panes it makes on demand (the audio decks), window and all, and says so.
    std::function<bool(int paneId)> createRestoredPane;
    // The Simple and Standard layout commands close those decks first.
    std::function<void()> closeDecksOnDemand;
    // The product name with its major version for the title ("Cantivo 4").
    wxString productTitle = "Cantivo 4";
};

CFrameHooks& GetFrameHooks();
// The stores in effect: the installed ones, else one shared memory store each.
IFrameProfile& FrameRegistry();
IFrameProfile& FrameSettings();
CFrameOptions GetFrameOptions();

// The program-wide options record: folders, screens and output windows, the look of
// the script, control options, song library options, outside editors and the
// remote-control server. Bulk operations take a word of option-group flags.
#pragma once

#include "editor/FormatRecords.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

enum : int {
    OPTGROUP_FILES = 0x01,
    OPTGROUP_DISPLAY = 0x02,
    OPTGROUP_APPEARANCE = 0x04,
    OPTGROUP_CONTROL = 0x08,
    OPTGROUP_TEXT = 0x10,
    OPTGROUP_PICTURES = 0x20,
    OPTGROUP_REMOTES = 0x40,
    OPTGROUP_FOLDERS = 0x80,
    OPTGROUP_ALL = -1,
};

constexpr int CueTypeCount = 18;

class IMediaLayerOwner;

// One video capture device known to the program.
struct CDeviceInfo {
    wxString m_strFriendlyName;
    bool m_bPresent = false;
    // The output or preview window that plays the device; none while it is free.
    IMediaLayerOwner* m_pOwner = nullptr;
};

// The video capture devices known to the program. Entries stay where they are while
// devices are added, so a media layer may hold the address of an entry's owner.
class CDeviceInfoArray : public std::deque<CDeviceInfo> {
public:
    using std::deque<CDeviceInfo>::deque;

    // The name of the first present device; empty when none is.
    wxString GetFirstPresentName() const;
    // The position of the device of exactly that name (letter case counts); -1 when absent.
    int FindByName(const wxString& name) const;
    // The window that plays the named device; none when it is free or not listed.
    IMediaLayerOwner* GetValue(const wxString& name) const;
    // True when the named device is played by a window other than the given one.
    bool HasDifferentValue(const wxString& name, const IMediaLayerOwner* owner) const;
};

// Browse folders per media kind, in the order the record keeps them.
enum BrowseFolderKind { FolderTexts, FolderSounds, FolderVideos, FolderGraphics, FolderAnimations,
                        FolderSlideshows, BrowseFolderCount };

class CAppOptions {
public:
    CAppOptions();
    CAppOptions(const CAppOptions& other);
    CAppOptions& operator=(const CAppOptions&) = delete;
    ~CAppOptions() = default;

    void CopyGroups(const CAppOptions& source, int flags);
    void SetDefaults(int flags);
    void Load(int flags);
    void Save(int flags);
    wxString GetSongLibraryPath() const;

    // Group 0x01
    int ShowStartPage = 1;
    int FirstRun = 1;
    int OpenType = 1;
    wxString DefaultPath;
    wxString TemplatesFolder;
    wxString MyCantaFolder;
    int ManualSearch = 0;
    int IncludeOtherDrives = 1;
    int PromptBeforeReplace = 0;
    wxString DictFileName;
    wxString CustomDictFileName;
    // Group 0x08 switches that suppress questions
    int DoNotShowApplyDefaultStyleDialog = 0;
    int DoNotShowApplyTemplateDialog = 0;
    int DoNotShowSongDeckUpdatesDialog = 0;
    // Group 0x02
    int ReduceForTV_MD = 0;
    int ReducePercent_MD = 95;
    int OverlaySizeCx = 800;
    int OverlaySizeCy = 600;
    int DisableAeroGlass = 1;
    int HideCursor = 1;
    int MouseMode = 1;
    int ShowCursorCursorOverAnimationAndWeb = 1;
    int OverlayDisplayLayoutX = 1;
    int OverlayDisplayLayoutY = 1;
    int OverlayFullScreen = 0;
    int AdjustOverlayMatchScript = 0;
    int MonitorAlwaysOnTop = 1;
    int MinimizeDisplay = 1;
    int ControlHideOptions = 1;
    int MainHideOptions = 1;
    int MainEnable = 1;
    int WebPages = 1;
    int MainDisplayCx = 800;
    int MainDisplayCy = 600;
    int StageHideOptions = 1;
    int StageEnable = 0;
    int HideCursorSD = 1;
    int MonitorAlwaysOnTopSD = 1;
    int MinimizeDisplaySD = 1;
    int ReduceForTV_SD = 0;
    int ReducePercent_SD = 95;
    int StageDisplayCx = 800;
    int StageDisplayCy = 600;
    std::array<int, 9> MonitorRole{1, 2, 4, 0, 0, 0, 0, 0, 0};
    // Group 0x04
    std::array<uint32_t, CueTypeCount> CueColor{};
    std::array<int, CueTypeCount> CueSkip{};
    int ApplyToManualCues = 1;
    int ApplyToTimedCues = 0;
    int ApplyToEndOfCues = 0;
    int ApplyToImmediate = 0;
    int ScrollFired = 2;
    uint32_t SkippedCueColor = 0xC0C0C0;
    uint32_t FaultCueColor = 0x808080;
    uint32_t FiredCueColor = 0x00FFFF;
    CHARFORMAT2W ScriptFont;
    int HighlightChorusNames = 1;
    uint32_t HighlightChorusNamesColor = 0xFF0000;
    int CuesDuration = 5;
    int RemouteControlDevice = 0;
    int DurationApart = 500;
    int UseMouseAsRemote = 0;
    int EnableCueProperties = 1;
    int EnableCueFire = 1;
    int EnableClickToEdit = 1;
    int PlayBackMode = 0;
    int SetScriptFocus = 1;
    // Group 0x08
    int FlashGrabMode = 0;
    wxArrayString BrokenSWF;
    int AutoOpenCueProperties = 0;
    int ShowContentPageTooltip = 1;
    int WarnIfLibBackupDisable = 1;
    int WarnDeleteStageText = 1;
    int WarnDownloadSongSelectSong = 1;
    int ClickToFire = 0;
    // Group 0x10
    int Synchronize = 1;
    int LockSongLibrary = 0;
    wxString CCLI_License;
    wxString BiblesLibraryFolder;
    int AllowConnect = 0;
    int RecentListMaxLength = 5;
    int FlashWindowWhenMessageRecive = 1;
    wxString AccountID;
    wxString ServerURL;
    int UseLayeredTextOverVideo = 0;
    int ShowSongWizardIntroduction = 1;
    int UseWizardForNewSongs = 1;
    int AutoBackUpSongLibraryOnClose = 1;
    int AutoBackUpSongVersion = 3;
    wxString SongBackupPath;
    int FontStylization = 1;
    wxString BookBacksParentFolder;
    wxString BookMapsParentFolder;
    wxString BookbackName;
    wxString BookmapName;
    int IncludeLogosBibles = 0;
    std::array<int, 8> SearchFields{1, 1, 0, 0, 0, 0, 0, 0};
    // Group 0x80 (browse folders, read and written with group 0x10)
    std::array<wxString, BrowseFolderCount> CurrentFolder;
    // Group 0x20
    wxString CustomTextEditor;
    wxString WebEditor;
    int SlideshowEngine = 0;
    wxString GraphicsEditor;
    wxString AnimationEditor;
    wxString VideoEditor;
    wxString SlideshowEditor;
    wxString PDFEditor;
    int Disable_DVD_Verification = 0;
    wxString SoundEditor;
    // Outside every group
    CDeviceInfoArray CaptureDevices;
    // Group 0x08: fade times in tenths of a second
    std::array<int, 6> FadeTimes{30, 30, 30, 30, 30, 30};
    // Group 0x40
    int ServerOn = 0;
    int Presenter = 0;
    wxString PresenterPassword;
    wxString ViewerPassword;
    int SSL = 0;
    int Port = 8080;
};

// Names of the fade-time keys, in the order of CAppOptions::FadeTimes.
extern const char* const FadeTimeKeyNames[6];

// The live options record of the application.
CAppOptions& GetAppOptions();
// The live record's user data folder; `fallback`'s while the live record is being built.
wxString LiveUserDataFolder(const CAppOptions& fallback);

// Searches `array` for `text` (exact) from the position after `start`; the position or -1.
int FindStringFrom(const wxArrayString& array, const wxString& text, int start);

// Slide shows can be played unless the slide-show engine value says neither the
// presentation program nor its viewer could be started (2).
bool IsSlideshowEngineUsable(const CAppOptions& options);

// True when a listed capture device of that name (any letter case) is present.
bool IsCaptureDevicePresent(const CDeviceInfoArray& devices, const wxString& name);

/*
 * Builds, resets and copies the program-wide options record, and answers small questions about
 * capture devices and slide shows. GetAppOptions holds one static record that the constructor
 * fills through SetDefaults; SetDefaults and CopyGroups both take a word of group flags and handle
 * the selected groups one after another. Several folder options are built from MyCantaFolder, so a
 * reset handles the file group before the groups that derive paths from it. While the static
 * record is being built, LiveUserDataFolder falls back to the record it is given.
 */
#include "app/AppOptions.h"

#include "app/OptionsStorage.h"
#include "app/OutsidePrograms.h"
#include "app/ProfileAccess.h"
#include "app/ApplicationServices.h"
#include "app/SettingsPagesRules.h"
#include "base/GlobalHelpers.h"
#include "library/LibraryFileNames.h"

#include <wx/filename.h>

// Position i names the stored value of FadeTimes[i], so reordering these strings would attach
// saved times to other fades, and rewording one would lose the time saved under the old key.
const char* const FadeTimeKeyNames[6] = {"Playback bar: In", "Playback bar: Out", "Sonel player 1: In",
                                         "Sonel player 1: Out", "Sonel player 2: In", "Sonel player 2: Out"};

namespace {
// Indexed by BrowseFolderKind and used as the last part of a folder path, so the order must follow
// that enum; FolderSlideshows maps to Shows.
const char* const kBrowseFolderNames[BrowseFolderCount] = {"Texts", "Sounds", "Videos", "Graphics",
                                                           "Animations", "Shows"};
// Default size of an output window when the monitor configuration knows no better.
constexpr int kDefaultDisplayCx = 800;
constexpr int kDefaultDisplayCy = 600;

// OPTGROUP_ALL is -1, which has all bits set, so it selects every group, while 0 selects none. A
// word of 0x12 selects the display (0x02) and text (0x10) groups.
bool Selected(int flags, int group) { return (flags & group) != 0; }
} // namespace

namespace {
// The live record once it exists; while it is being built it is not yet reachable.
const CAppOptions* g_liveOptions = nullptr;
} // namespace

// The pointer is set only once the record's constructor has returned. Code that runs inside that
// constructor must not call this function, since entering the initialisation of a local static
// again from within itself is undefined behaviour; it uses LiveUserDataFolder instead.
CAppOptions& GetAppOptions()
{
    static CAppOptions options;
    g_liveOptions = &options;
    return options;
}

// Tests the pointer instead of calling GetAppOptions, because SetDefaults gets here during
// construction of the live record. For a separate copy the live record's folder wins over the
// copy's own, even when the two differ.
wxString LiveUserDataFolder(const CAppOptions& fallback)
{
    return g_liveOptions ? g_liveOptions->MyCantaFolder : fallback.MyCantaFolder;
}

CAppOptions::CAppOptions()
{
    InitDefaultCharFormat(ScriptFont);
    SetDefaults(OPTGROUP_ALL);
}

// The members first take their initialisers from the class, then the grouped ones are overwritten.
// CaptureDevices belongs to no group, so a copy starts with an empty device list and without
// pointers to the windows that play devices.
CAppOptions::CAppOptions(const CAppOptions& other)
{
    InitDefaultCharFormat(ScriptFont);
    CopyGroups(other, OPTGROUP_ALL);
}

// Joins by plain concatenation, so MyCantaFolder has to end in a separator; LoadAppSettings adds
// one after loading the options and before it asks for this path.
wxString CAppOptions::GetSongLibraryPath() const
{
    return MyCantaFolder + "V4/Song Library/" + kSongLibraryFileName;
}

// Resets the selected groups and leaves the others as they are. A group that builds paths uses
// what MyCantaFolder holds at that moment: with the file group selected this is the default folder
// set first, and with OPTGROUP_TEXT alone it is the record's current folder.
void CAppOptions::SetDefaults(int flags)
{
    CIniFileInitializer ini(true);
    if (Selected(flags, OPTGROUP_FILES)) {
        ShowStartPage = 1;
        OpenType = 1;
        MyCantaFolder = GetDefaultUserDataFolder();
        // The Windows program also tried "C:\My Canta" and "D:\My Canta"; there are no
        // drive letters here, so the default folder stands.
        TemplatesFolder = MyCantaFolder + "V4/Plugins/Cue Templates/";
        ManualSearch = 0;
        IncludeOtherDrives = 1;
        PromptBeforeReplace = 0;
        // The interface language's dictionary of the dictionary folder, else none; the
        // profile supplies the chosen name again on the next load.
        DictFileName = DefaultDictionaryFile(GetDictionariesFolder(FolderWithSeparator(MyCantaFolder)),
                                             GetProgramLanguage());
        CustomDictFileName = "custom.dic";
    }
    if (Selected(flags, OPTGROUP_DISPLAY)) {
        ReduceForTV_MD = 0;
        ReducePercent_MD = 95;
        OverlaySizeCx = MainDisplayCx = StageDisplayCx = kDefaultDisplayCx;
        OverlaySizeCy = MainDisplayCy = StageDisplayCy = kDefaultDisplayCy;
        DisableAeroGlass = 1;
        HideCursor = 1;
        MouseMode = 1;
        ShowCursorCursorOverAnimationAndWeb = 1;
        OverlayDisplayLayoutX = 1;
        OverlayDisplayLayoutY = 1;
        OverlayFullScreen = 0;
        AdjustOverlayMatchScript = 0;
        MonitorAlwaysOnTop = 1;
        MinimizeDisplay = 1;
        ControlHideOptions = 1;
        MainHideOptions = 1;
        MainEnable = 1;
        WebPages = 1;
        StageHideOptions = 1;
        StageEnable = 0;
        HideCursorSD = 1;
        MonitorAlwaysOnTopSD = 1;
        MinimizeDisplaySD = 1;
        ReduceForTV_SD = 0;
        ReducePercent_SD = 95;
        MonitorRole = {1, 2, 4, 0, 0, 0, 0, 0, 0};
    }
    if (Selected(flags, OPTGROUP_APPEARANCE)) {
        for (int t = 0; t < CueTypeCount; ++t)
            CueColor[t] = t == 7 ? 0xFFCC00 : t == 6 ? 0x0099FF : 0xFFFFFF;
        CueSkip.fill(0);
        CueSkip[6] = CueSkip[7] = 1;
        ApplyToManualCues = 1;
        ApplyToTimedCues = ApplyToEndOfCues = ApplyToImmediate = 0;
        ScrollFired = 2;
        SkippedCueColor = 0xC0C0C0;
        FaultCueColor = 0x808080;
        FiredCueColor = 0x00FFFF;
        InitDefaultCharFormat(ScriptFont);
        SetFaceName(ScriptFont, "Arial");
        // A CHARFORMAT2 height is in twips, twentieths of a point, so 240 is a 12 point font.
        ScriptFont.yHeight = 240;
        ScriptFont.crTextColor = 0;
        ScriptFont.dwMask = 0xFFFFFFFF;
        HighlightChorusNames = 1;
        HighlightChorusNamesColor = 0xFF0000;
        CuesDuration = 5;
        RemouteControlDevice = 0;
        DurationApart = 500;
        UseMouseAsRemote = 0;
        EnableCueProperties = 1;
        EnableCueFire = 1;
        EnableClickToEdit = 1;
        SetScriptFocus = 1;
    }
    if (Selected(flags, OPTGROUP_CONTROL)) {
        DoNotShowApplyDefaultStyleDialog = DoNotShowApplyTemplateDialog = DoNotShowSongDeckUpdatesDialog = 0;
        FlashGrabMode = 0;
        // Emptied first, so that repeated resets do not pile up duplicates and entries added since
        // are dropped.
        BrokenSWF.clear();
        BrokenSWF.push_back("Scriptel_Bible_Browser.swf");
        BrokenSWF.push_back("human_wisdom.swf");
        AutoOpenCueProperties = 0;
        ShowContentPageTooltip = 1;
        WarnIfLibBackupDisable = 1;
        WarnDeleteStageText = 1;
        WarnDownloadSongSelectSong = 1;
        ClickToFire = 0;
        // The unit is a tenth of a second, so each of the six fades lasts 30 / 10 = 3 seconds.
        FadeTimes.fill(30);
    }
    if (Selected(flags, OPTGROUP_TEXT)) {
        // The sync account, the licence number and the BookMap folder and name are
        // not reset: they are the user's, not defaults.
        Synchronize = 1;
        LockSongLibrary = 0;
        BiblesLibraryFolder = MyCantaFolder + "V4/Bible Library/";
        UseLayeredTextOverVideo = 0;
        ShowSongWizardIntroduction = 1;
        UseWizardForNewSongs = 1;
        AutoBackUpSongLibraryOnClose = 1;
        AutoBackUpSongVersion = 3;
        // When a separate copy of the options is reset, this path follows the live record's
        // folder, while the Bible and bookback folders around it follow the copy's own
        // MyCantaFolder.
        SongBackupPath = LiveUserDataFolder(*this) + "V4/Song Library/Backup";
        FontStylization = 1;
        BookBacksParentFolder = MyCantaFolder + "Cantable Library/Bookbacks/";
        BookbackName = "PageShots";
        SearchFields = {1, 1, 0, 0, 0, 0, 0, 0};
    }
    if (Selected(flags, OPTGROUP_PICTURES)) {
        CustomTextEditor.clear();
        WebEditor.clear();
        GraphicsEditor.clear();
        AnimationEditor.clear();
        VideoEditor.clear();
        PDFEditor.clear();
        SoundEditor.clear();
        SlideshowEditor = GetDefaultSlideshowEditor();
        Disable_DVD_Verification = 0;
    }
    if (Selected(flags, OPTGROUP_FOLDERS)) {
        for (int k = 0; k < BrowseFolderCount; ++k)
            CurrentFolder[k] = MyCantaFolder + "Cantable Library/Velmora/" + kBrowseFolderNames[k];
        PlayBackMode = 0;
    }
    if (Selected(flags, OPTGROUP_REMOTES)) {
        ServerOn = 0;
        Presenter = 0;
        PresenterPassword.clear();
        ViewerPassword.clear();
        SSL = 0;
        Port = 8080;   // port 80 needs privileges here; a stored port is kept
    }
}

// Copies field by field, and a field missing from its group here silently keeps the target's old
// value, so a new option needs a line in this method as well as in SetDefaults. Nothing derived
// from a copied value is recomputed.
void CAppOptions::CopyGroups(const CAppOptions& s, int flags)
{
    if (Selected(flags, OPTGROUP_FILES)) {
        ShowStartPage = s.ShowStartPage;
        OpenType = s.OpenType;
        DefaultPath = s.DefaultPath;
        TemplatesFolder = s.TemplatesFolder;
        // Only the folder itself moves across: with the file group alone, BiblesLibraryFolder,
        // SongBackupPath and CurrentFolder keep the target's earlier paths.
        MyCantaFolder = s.MyCantaFolder;
        DictFileName = s.DictFileName;
        CustomDictFileName = s.CustomDictFileName;
        ManualSearch = s.ManualSearch;
        IncludeOtherDrives = s.IncludeOtherDrives;
        PromptBeforeReplace = s.PromptBeforeReplace;
    }
    if (Selected(flags, OPTGROUP_DISPLAY)) {
        ReduceForTV_MD = s.ReduceForTV_MD;
        ReducePercent_MD = s.ReducePercent_MD;
        OverlaySizeCx = s.OverlaySizeCx;
        OverlaySizeCy = s.OverlaySizeCy;
        DisableAeroGlass = s.DisableAeroGlass;
        HideCursor = s.HideCursor;
        MouseMode = s.MouseMode;
        ShowCursorCursorOverAnimationAndWeb = s.ShowCursorCursorOverAnimationAndWeb;
        OverlayDisplayLayoutX = s.OverlayDisplayLayoutX;
        OverlayDisplayLayoutY = s.OverlayDisplayLayoutY;
        OverlayFullScreen = s.OverlayFullScreen;
        AdjustOverlayMatchScript = s.AdjustOverlayMatchScript;
        MonitorAlwaysOnTop = s.MonitorAlwaysOnTop;
        MinimizeDisplay = s.MinimizeDisplay;
        ControlHideOptions = s.ControlHideOptions;
        MainHideOptions = s.MainHideOptions;
        MainEnable = s.MainEnable;
        WebPages = s.WebPages;
        MainDisplayCx = s.MainDisplayCx;
        MainDisplayCy = s.MainDisplayCy;
        StageHideOptions = s.StageHideOptions;
        StageEnable = s.StageEnable;
        HideCursorSD = s.HideCursorSD;
        MonitorAlwaysOnTopSD = s.MonitorAlwaysOnTopSD;
        MinimizeDisplaySD = s.MinimizeDisplaySD;
        ReduceForTV_SD = s.ReduceForTV_SD;
        ReducePercent_SD = s.ReducePercent_SD;
        StageDisplayCx = s.StageDisplayCx;
        StageDisplayCy = s.StageDisplayCy;
        MonitorRole = s.MonitorRole;
    }
    if (Selected(flags, OPTGROUP_APPEARANCE)) {
        CueColor = s.CueColor;
        CueSkip = s.CueSkip;
        ApplyToManualCues = s.ApplyToManualCues;
        ApplyToTimedCues = s.ApplyToTimedCues;
        ApplyToEndOfCues = s.ApplyToEndOfCues;
        ApplyToImmediate = s.ApplyToImmediate;
        ScrollFired = s.ScrollFired;
        SkippedCueColor = s.SkippedCueColor;
        FaultCueColor = s.FaultCueColor;
        FiredCueColor = s.FiredCueColor;
        ScriptFont = s.ScriptFont;
        HighlightChorusNames = s.HighlightChorusNames;
        HighlightChorusNamesColor = s.HighlightChorusNamesColor;
        CuesDuration = s.CuesDuration;
        RemouteControlDevice = s.RemouteControlDevice;
        DurationApart = s.DurationApart;
        UseMouseAsRemote = s.UseMouseAsRemote;
        EnableCueProperties = s.EnableCueProperties;
        EnableCueFire = s.EnableCueFire;
        EnableClickToEdit = s.EnableClickToEdit;
        SetScriptFocus = s.SetScriptFocus;
    }
    if (Selected(flags, OPTGROUP_CONTROL)) {
        AutoOpenCueProperties = s.AutoOpenCueProperties;
        ShowContentPageTooltip = s.ShowContentPageTooltip;
        FlashGrabMode = s.FlashGrabMode;
        BrokenSWF = s.BrokenSWF;
        WarnIfLibBackupDisable = s.WarnIfLibBackupDisable;
        ClickToFire = s.ClickToFire;
        DoNotShowApplyDefaultStyleDialog = s.DoNotShowApplyDefaultStyleDialog;
        DoNotShowApplyTemplateDialog = s.DoNotShowApplyTemplateDialog;
        DoNotShowSongDeckUpdatesDialog = s.DoNotShowSongDeckUpdatesDialog;
        WarnDeleteStageText = s.WarnDeleteStageText;
        WarnDownloadSongSelectSong = s.WarnDownloadSongSelectSong;
        FadeTimes = s.FadeTimes;
    }
    if (Selected(flags, OPTGROUP_TEXT)) {
        AllowConnect = s.AllowConnect;
        RecentListMaxLength = s.RecentListMaxLength;
        FlashWindowWhenMessageRecive = s.FlashWindowWhenMessageRecive;
        AccountID = s.AccountID;
        ServerURL = s.ServerURL;
        CCLI_License = s.CCLI_License;
        BiblesLibraryFolder = s.BiblesLibraryFolder;
        BookbackName = s.BookbackName;
        BookmapName = s.BookmapName;
        IncludeLogosBibles = s.IncludeLogosBibles;
        BookBacksParentFolder = s.BookBacksParentFolder;
        BookMapsParentFolder = s.BookMapsParentFolder;
        LockSongLibrary = s.LockSongLibrary;
        Synchronize = s.Synchronize;
        UseLayeredTextOverVideo = s.UseLayeredTextOverVideo;
        FontStylization = s.FontStylization;
        ShowSongWizardIntroduction = s.ShowSongWizardIntroduction;
        UseWizardForNewSongs = s.UseWizardForNewSongs;
        AutoBackUpSongLibraryOnClose = s.AutoBackUpSongLibraryOnClose;
        AutoBackUpSongVersion = s.AutoBackUpSongVersion;
        SongBackupPath = s.SongBackupPath;
        SearchFields = s.SearchFields;
    }
    if (Selected(flags, OPTGROUP_PICTURES)) {
        GraphicsEditor = s.GraphicsEditor;
        WebEditor = s.WebEditor;
        AnimationEditor = s.AnimationEditor;
        VideoEditor = s.VideoEditor;
        SlideshowEditor = s.SlideshowEditor;
        Disable_DVD_Verification = s.Disable_DVD_Verification;
        SlideshowEngine = s.SlideshowEngine;
        SoundEditor = s.SoundEditor;
        CustomTextEditor = s.CustomTextEditor;
        PDFEditor = s.PDFEditor;
    }
    // PlayBackMode is reset and copied together with the browse folders, so selecting the
    // appearance group does not touch it.
    if (Selected(flags, OPTGROUP_FOLDERS)) {
        CurrentFolder = s.CurrentFolder;
        PlayBackMode = s.PlayBackMode;
    }
    if (Selected(flags, OPTGROUP_REMOTES)) {
        Presenter = s.Presenter;
        PresenterPassword = s.PresenterPassword;
        ServerOn = s.ServerOn;
        ViewerPassword = s.ViewerPassword;
        SSL = s.SSL;
        Port = s.Port;
    }
}

int FindStringFrom(const wxArrayString& array, const wxString& text, int start)
{
    // Starting one past start lets a caller pass the previous hit to find the next duplicate, or
    // -1 to search from the beginning; start must not be below -1. For {a, b, a}, start 0 gives 2
    // and start 2 gives -1, as the search does not wrap round.
    for (int i = start + 1; i < static_cast<int>(array.size()); ++i)
        if (array[i] == text)
            return i;
    return -1;
}

wxString CDeviceInfoArray::GetFirstPresentName() const
{
    for (const CDeviceInfo& device : *this)
        if (device.m_bPresent)
            return device.m_strFriendlyName;
    return wxString();
}

// Ignores m_bPresent, so a device that is listed but not present is found too. Of entries sharing
// a name only the first is reached, here and in GetValue and HasDifferentValue, which rest on this
// lookup.
int CDeviceInfoArray::FindByName(const wxString& name) const
{
    for (size_t i = 0; i < size(); ++i)
        if ((*this)[i].m_strFriendlyName == name)
            return static_cast<int>(i);
    return -1;
}

IMediaLayerOwner* CDeviceInfoArray::GetValue(const wxString& name) const
{
    const int index = FindByName(name);
    return index < 0 ? nullptr : (*this)[static_cast<size_t>(index)].m_pOwner;
}

bool CDeviceInfoArray::HasDifferentValue(const wxString& name, const IMediaLayerOwner* owner) const
{
    // A free or unlisted device gives null and so counts as no conflict. With a null owner passed
    // in, a device that any window plays counts as taken.
    const IMediaLayerOwner* current = GetValue(name);
    return current && current != owner;
}

bool IsSlideshowEngineUsable(const CAppOptions& options)
{
    return options.SlideshowEngine != 2;
}

// Matches without regard to letter case, unlike FindByName, and goes on past an absent entry, so a
// later present entry of the same name still counts.
bool IsCaptureDevicePresent(const CDeviceInfoArray& devices, const wxString& name)
{
    for (const CDeviceInfo& d : devices)
        if (d.m_bPresent && d.m_strFriendlyName.CmpNoCase(name) == 0)
            return true;
    return false;
}

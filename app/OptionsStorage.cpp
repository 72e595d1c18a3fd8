/*
 * Moves the program's options between CAppOptions and the settings file, group by group as a bit
 * mask selects them. Load sets a selected group to its defaults and then reads its keys, mostly
 * with the field's present value as the fallback. Save writes the groups under the same section
 * and key names. The order of groups in Load matters: folders are built on MyCantaFolder from the
 * files group, and the backup question in the text group needs WarnIfLibBackupDisable from the
 * control group. Both directions gather their writes in one batch.
 */
#include "app/OptionsStorage.h"

#include "app/AppOptions.h"
#include "app/OutsidePrograms.h"
#include "base/Globals.h"
#include "app/PasswordHash.h"
#include "platform/CryptoModule.h"
#include "app/ProfileAccess.h"
#include "app/ApplicationServices.h"
#include "app/SettingsPagesRules.h"
#include "model/TextFormat.h"
#include "platform/MessageBox.h"
#include "base/GlobalHelpers.h"

#include <wx/filename.h>
#include <wx/utils.h>

// The index is the cue type, and the text is the front part of its stored keys: "Script Control"
// gives "Script ControlCueColor" and "Script ControlCueSkip". Changing a spelling or the order
// would make saved values go unread or land on another cue type.
const char* const CueTypeKeyNames[18] = {"Text", "Bible", "Graphic", "Video", "Sound", "Lyric",
                                         "Comment", "Script Control", "Animation", "Slideshow", "Section", "DVD",
                                         "Video Feed", "Web", "Sound Control", "Key", "", ""};

// One shared set of hooks, created at the first call, so it can be filled regardless of the order
// in which static objects are built. Load tests each hook before calling it, so one that is not
// installed is passed over.
COptionsStorageHooks& GetOptionsStorageHooks()
{
    static COptionsStorageHooks hooks;
    return hooks;
}

namespace {
// Load and Save walk this list, then handle MainEnable and StageEnable by themselves, then walk
// the second list. Every name in either list needs an entry in DisplayField, since the pointer it
// returns is used without a test for null.
const char* const kDisplayIntKeysBeforeEnable[] = {
    "ReduceForTV_MD", "ReducePercent_MD", "OverlayFullScreen", "OverlaySizeCx", "OverlaySizeCy",
    "DisableAeroGlass", "HideCursor", "MouseMode", "ShowCursorCursorOverAnimationAndWeb",
    "AdjustOverlayMatchScript", "OverlayDisplayLayoutX", "OverlayDisplayLayoutY", "MonitorAlwaysOnTop",
    "MinimizeDisplay", "MainDisplayCx", "MainDisplayCy", "ControlHideOptions", "MainHideOptions"};
const char* const kDisplayIntKeysAfterEnable[] = {
    "WebPages", "ReduceForTV_SD", "ReducePercent_SD", "HideCursorSD", "MonitorAlwaysOnTopSD",
    "MinimizeDisplaySD", "StageHideOptions", "StageDisplayCx", "StageDisplayCy"};
// The position matches the index in SearchFields, and the spaces and the full stop are part of the
// stored keys.
const char* const kSearchFieldKeys[8] = {"SearchFieldsTitle", "SearchFieldsLyrics", "SearchFieldsAuthor",
                                         "SearchFieldsCopyright", "SearchFieldsSong ID", "SearchFieldsCCLI no.",
                                         "SearchFieldsHymnal", "SearchFieldsInfo"};
const char* const kBrowseSections[BrowseFolderCount] = {"Texts", "Sounds", "Videos", "Graphics", "Animations",
                                                        "Slideshows"};
// Where the sync service is reached when the profile names no server.
const char* const kDefaultSyncServer = "sync.velmora.example";

// Finds a display option by its key through a table of member pointers, so one static table serves
// every CAppOptions object. The comparison is sensitive to case, and an unknown key gives null.
// The result points into the object passed in and is valid only while that object lives.
int* DisplayField(CAppOptions& o, const wxString& key)
{
    struct Entry { const char* key; int CAppOptions::*field; };
    static const Entry entries[] = {
        {"ReduceForTV_MD", &CAppOptions::ReduceForTV_MD}, {"ReducePercent_MD", &CAppOptions::ReducePercent_MD},
        {"OverlayFullScreen", &CAppOptions::OverlayFullScreen}, {"OverlaySizeCx", &CAppOptions::OverlaySizeCx},
        {"OverlaySizeCy", &CAppOptions::OverlaySizeCy}, {"DisableAeroGlass", &CAppOptions::DisableAeroGlass},
        {"HideCursor", &CAppOptions::HideCursor}, {"MouseMode", &CAppOptions::MouseMode},
        {"ShowCursorCursorOverAnimationAndWeb", &CAppOptions::ShowCursorCursorOverAnimationAndWeb},
        {"AdjustOverlayMatchScript", &CAppOptions::AdjustOverlayMatchScript},
        {"OverlayDisplayLayoutX", &CAppOptions::OverlayDisplayLayoutX},
        {"OverlayDisplayLayoutY", &CAppOptions::OverlayDisplayLayoutY},
        {"MonitorAlwaysOnTop", &CAppOptions::MonitorAlwaysOnTop}, {"MinimizeDisplay", &CAppOptions::MinimizeDisplay},
        {"MainDisplayCx", &CAppOptions::MainDisplayCx}, {"MainDisplayCy", &CAppOptions::MainDisplayCy},
        {"ControlHideOptions", &CAppOptions::ControlHideOptions}, {"MainHideOptions", &CAppOptions::MainHideOptions},
        {"MainEnable", &CAppOptions::MainEnable}, {"StageEnable", &CAppOptions::StageEnable},
        {"WebPages", &CAppOptions::WebPages}, {"ReduceForTV_SD", &CAppOptions::ReduceForTV_SD},
        {"ReducePercent_SD", &CAppOptions::ReducePercent_SD}, {"HideCursorSD", &CAppOptions::HideCursorSD},
        {"MonitorAlwaysOnTopSD", &CAppOptions::MonitorAlwaysOnTopSD},
        {"MinimizeDisplaySD", &CAppOptions::MinimizeDisplaySD}, {"StageHideOptions", &CAppOptions::StageHideOptions},
        {"StageDisplayCx", &CAppOptions::StageDisplayCx}, {"StageDisplayCy", &CAppOptions::StageDisplayCy},
    };
    for (const Entry& e : entries)
        if (key == e.key)
            return &(o.*(e.field));
    return nullptr;
}

// The first three monitors have key names of their own and later ones are numbered: index 2 gives
// "MonitorIndexSD" and index 3 gives "MonitorRole3". The index must not be negative; Load and Save
// pass 0 to 8.
wxString MonitorRoleKey(int index)
{
    static const char* const first[3] = {"MonitorIndexCD", "MonitorIndexMD", "MonitorIndexSD"};
    return index < 3 ? wxString(first[index]) : wxString::Format("MonitorRole%d", index);
}

// Lets a name be appended directly: "a/b" becomes "a/b/", and "a/b/" stays as it is. An empty
// folder stays empty, because a lone "/" would name the root of the file system.
wxString WithTrailingSlash(const wxString& folder)
{
    return folder.empty() || folder.EndsWith("/") ? folder : folder + "/";
}

CAppProfile& P() { return GetAppProfile(); }

int ReadInt(const char* section, const wxString& key, int def) { return P().GetProfileInt(section, key, def); }
wxString ReadString(const char* section, const wxString& key, const wxString& def)
{
    return P().GetProfileString(section, key, def);
}
bool WriteInt(const char* section, const wxString& key, int value) { return P().WriteProfileInt(section, key, value); }
bool WriteString(const char* section, const wxString& key, const wxString& value)
{
    return P().WriteProfileString(section, key, value);
}

} // namespace

// flags is a mask of OPTGROUP bits. A partial load resets and rereads the selected groups and
// leaves the fields of the others alone, so it also relies on what the object already holds, such
// as MyCantaFolder when the files group is not selected.
void CAppOptions::Load(int flags)
{
    CIniFileInitializer ini(true);
    // The few values the load writes back go to the disk together, once.
    CProfileFile::Batch settingsBatch(GetSettingsIniPath());
    const auto selected = [flags](int group) { return (flags & group) != 0; };
    // A full load gets its defaults below in one call, while a partial one resets each selected
    // group just before reading it. Either way the defaults are in place before the fields are
    // passed as fallbacks.
    const auto reset = [&](int group) {
        if (flags != OPTGROUP_ALL)
            SetDefaults(group);
    };
    if (flags == OPTGROUP_ALL)
        SetDefaults(OPTGROUP_ALL);

    if (selected(OPTGROUP_FILES)) {
        reset(OPTGROUP_FILES);
        // Read before everything else, as the template, dictionary and Bible folders below are
        // derived from it.
        MyCantaFolder = ReadString("Options", "MyCantaFolder", GetDefaultUserDataFolder());
        if (!wxFileName::DirExists(MyCantaFolder)) {
            // No drive letters here: the legacy "C:\My Canta" and "D:\My Canta" are not tried.
            CreateFolderPath(MyCantaFolder);
            // The folder itself is tested again after the attempt to create it. A failure is only
            // reported: the load goes on and keeps the name, so a filled MyCantaFolder is no proof
            // that the folder exists.
            if (!wxFileName::DirExists(MyCantaFolder)) {
                MessageBoxRequest box;
                box.text = "Unable to create My Canta folder: " + MyCantaFolder +
                           "\nPlease contact Velmora support team.";
                box.caption = "Cantivo";
                box.type = MB_OK | MB_ICONERROR;
                PlatformMessageBox(box);
            }
        }
        FirstRun = ReadInt("Scripts", "FirstRun", 1);
        ShowStartPage = ReadInt("Scripts", "ShowStartPage", ShowStartPage);
        OpenType = ReadInt("Scripts", "OpenType", OpenType);
        DefaultPath = ReadString("Scripts", "DefaultPath", DefaultPath);
        TemplatesFolder = ReadString("Folder", "TemplatesFolder", TemplatesFolder);
        // An empty entry stands for the folder under MyCantaFolder, so it is tested before the
        // slash is added. A stored "x/Cues" becomes "x/Cues/".
        TemplatesFolder = TemplatesFolder.empty() ? MyCantaFolder + "V4/Plugins/Cue Templates/"
                                                  : WithTrailingSlash(TemplatesFolder);
        ManualSearch = ReadInt("Missing Media Search", "ManualSearch", ManualSearch);
        IncludeOtherDrives = ReadInt("Missing Media Search", "IncludeOtherDrives", IncludeOtherDrives);
        PromptBeforeReplace = ReadInt("Missing Media Search", "PromptBeforeReplace", PromptBeforeReplace);
    }
    if (selected(OPTGROUP_DISPLAY)) {
        reset(OPTGROUP_DISPLAY);
        for (const char* key : kDisplayIntKeysBeforeEnable)
            *DisplayField(*this, key) = ReadInt("Display", key, *DisplayField(*this, key));
        const auto& ctrl = GetOptionsStorageHooks().IsRightCtrlDown;
        // If the hook reports the right Ctrl key as held during the load, both enable options
        // become 0, and the zeros are also written so that they still hold at the next load.
        // Without the hook the stored values are read.
        if (ctrl && ctrl()) {
            MainEnable = StageEnable = 0;
            WriteInt("Display", "MainEnable", 0);
            WriteInt("Display", "StageEnable", 0);
        } else {
            MainEnable = ReadInt("Display", "MainEnable", MainEnable);
            StageEnable = ReadInt("Display", "StageEnable", StageEnable);
        }
        for (const char* key : kDisplayIntKeysAfterEnable)
            *DisplayField(*this, key) = ReadInt("Display", key, *DisplayField(*this, key));
        for (int i = 0; i < 9; ++i) {
            const int role = ReadInt("Display", MonitorRoleKey(i), MonitorRole[i]);
            // Only the roles 1, 2 and 4 are accepted from the file. Anything else becomes 1 at
            // index 0 and 0 elsewhere: a stored 3 at index 2 turns into 0, and a stored 0 at index
            // 0 turns into 1.
            MonitorRole[i] = (role == 1 || role == 2 || role == 4) ? role : (i == 0 ? 1 : 0);
        }
    }
    if (selected(OPTGROUP_APPEARANCE)) {
        reset(OPTGROUP_APPEARANCE);
        for (int t = 0; t < CueTypeCount; ++t) {
            const wxString name = CueTypeKeyNames[t];
            // Colours are unsigned in memory but stored as int. The casts carry the 32 bits both
            // ways, so 0xFFFFFFFF is stored as -1 and read back unchanged.
            CueColor[t] = static_cast<uint32_t>(ReadInt("Scripts", name + "CueColor", static_cast<int>(CueColor[t])));
            CueSkip[t] = ReadInt("Scripts", name + "CueSkip", CueSkip[t]);
        }
        ApplyToManualCues = ReadInt("Scripts", "ApplyToManualCues", ApplyToManualCues);
        ApplyToTimedCues = ReadInt("Scripts", "ApplyToTimedCues", ApplyToTimedCues);
        ApplyToEndOfCues = ReadInt("Scripts", "ApplyToEndOfCues", ApplyToEndOfCues);
        ApplyToImmediate = ReadInt("Scripts", "ApplyToImmediate", ApplyToImmediate);
        ScrollFired = ReadInt("Scripts", "ScrollFired", ScrollFired);
        EnableCueFire = ReadInt("Scripts", "EnableCueFire", EnableCueFire);
        EnableCueProperties = ReadInt("Scripts", "EnableCueProperties", EnableCueProperties);
        EnableClickToEdit = ReadInt("Scripts", "EnableClickToEdit", EnableClickToEdit);
        SetScriptFocus = ReadInt("Scripts", "SetScriptFocus", SetScriptFocus);
        SkippedCueColor = static_cast<uint32_t>(ReadInt("Scripts", "SkippedCueColor", static_cast<int>(SkippedCueColor)));
        FaultCueColor = static_cast<uint32_t>(ReadInt("Scripts", "FaultCueColor", static_cast<int>(FaultCueColor)));
        FiredCueColor = static_cast<uint32_t>(ReadInt("Scripts", "FiredCueColor", static_cast<int>(FiredCueColor)));
        ReadProfileFont(ScriptFont, P(), "Script", "Arial", 20, 0);
        // A pure white script text colour is turned into black; other colours are kept.
        if (ScriptFont.crTextColor == 0xFFFFFF)
            ScriptFont.crTextColor = 0;
        HighlightChorusNames = ReadInt("Script", "HighlightChorusNames", HighlightChorusNames);
        HighlightChorusNamesColor = static_cast<uint32_t>(
            ReadInt("Script", "HighlightChorusNamesColor", static_cast<int>(HighlightChorusNamesColor)));
        RemouteControlDevice = ReadInt("RemoteControl", "RemouteControlDevice", RemouteControlDevice);
        CuesDuration = ReadInt("Scripts", "CuesDuration", CuesDuration);
        DurationApart = ReadInt("Scripts", "DurationApart", DurationApart);
        UseMouseAsRemote = ReadInt("Scripts", "UseMouseAsRemote", UseMouseAsRemote);
        // The fallback is -1 and not the field's present value, so a missing key shows as -1
        // whatever SetDefaults put there.
        PlayBackMode = ReadInt("PlayBack", "PlayBackMode", -1);
    }
    if (selected(OPTGROUP_CONTROL)) {
        reset(OPTGROUP_CONTROL);
        FlashGrabMode = ReadInt("Options", "FlashGrabMode", FlashGrabMode);
        // The list is stored as BrokenSWF0, BrokenSWF1 and so on without a count, so the first
        // missing or empty entry ends it: with 0, 1 and 3 present, 3 is not read.
        for (int i = 0;; ++i) {
            const wxString name = ReadString("Options", wxString::Format("BrokenSWF%d", i), wxString());
            if (name.empty())
                break;
            bool known = false;
            // Names are compared without regard to case against the entries the list has so far,
            // so "Intro.swf" and "intro.SWF" take one place and the spelling found first is kept.
            for (const wxString& s : BrokenSWF)
                known = known || s.CmpNoCase(name) == 0;
            if (!known)
                BrokenSWF.push_back(name);
        }
        // The dictionaries here are the system's Hunspell ones: a fresh program checks in
        // the interface's language, and so does one whose named dictionary is gone (the
        // old default "SpellUS.lex" never exists here).
        const wxString dictionaries = GetDictionariesFolder(FolderWithSeparator(MyCantaFolder));
        DictFileName = ReadString("SpellChecker", "DictFileName", wxString());
        if (DictFileName.empty() || !wxFileName::FileExists(dictionaries + DictFileName)) {
            const wxString fallback = DefaultDictionaryFile(dictionaries, GetProgramLanguage());
            // The fallback takes over only if there is one. When a dictionary is named but its
            // file is gone and no fallback is found, the stored name is kept, so the choice is not
            // lost and counts again once the file is back.
            if (!fallback.empty() || DictFileName.empty())
                DictFileName = fallback;
        }
        CustomDictFileName = ReadString("SpellChecker", "CustomDictFileName", CustomDictFileName);
        AutoOpenCueProperties = ReadInt("Options", "AutoOpenCueProperties", AutoOpenCueProperties);
        WarnIfLibBackupDisable = ReadInt("Options", "WarnIfLibBackupDisable", WarnIfLibBackupDisable);
        ShowContentPageTooltip = ReadInt("Options", "ShowContentPageTooltip", ShowContentPageTooltip);
        ClickToFire = ReadInt("CantaMonitors", "ClickToFire", ClickToFire);
        WarnDeleteStageText = ReadInt("Options", "WarnDeleteStageText", WarnDeleteStageText);
        WarnDownloadSongSelectSong = ReadInt("Options", "WarnDownloadSongSelectSong", WarnDownloadSongSelectSong);
        for (int i = 0; i < 6; ++i)
            FadeTimes[i] = ReadInt("SettingsSound", FadeTimeKeyNames[i], FadeTimes[i]);
    }
    if (selected(OPTGROUP_TEXT)) {
        reset(OPTGROUP_TEXT);
        CCLI_License = ReadString("User Info", "CCLI_License", CCLI_License);
        FontStylization = ReadInt("SettingsText", "FontStylization", 1);
        BiblesLibraryFolder = ReadString("SettingsText", "BiblesLibraryFolder", MyCantaFolder + "V4/Bible Library/");
        // The hook runs as soon as the Bible folder is known. The options read further down have
        // not been loaded at that point, so a hook must not depend on them.
        if (const auto& refresh = GetOptionsStorageHooks().RefreshBibleVersions)
            refresh();
        AutoBackUpSongLibraryOnClose =
            ReadInt("SettingsText", "AutoBackUpSongLibraryOnClose", AutoBackUpSongLibraryOnClose);
        // The question is asked only when the backup is off and the warning is on, which is why
        // the control group has to be read before this one. A yes changes the field alone and
        // reaches the file with the next save of this group. Without the hook the stored 0 stands.
        if (AutoBackUpSongLibraryOnClose == 0 && WarnIfLibBackupDisable) {
            const auto& ask = GetOptionsStorageHooks().AskEnableLibraryBackup;
            if (ask && ask())
                AutoBackUpSongLibraryOnClose = 1;
        }
        AutoBackUpSongVersion = ReadInt("SettingsText", "AutoBackUpSongVersion", AutoBackUpSongVersion);
        ShowSongWizardIntroduction = ReadInt("SettingsText", "ShowSongWizardIntroduction", 1);
        UseWizardForNewSongs = ReadInt("SettingsText", "UseWizardForNewSongs", 1);
        // The fallback is worked out from this object while it is only partly loaded, so
        // LiveUserDataFolder can count only on fields set further up.
        SongBackupPath = ReadString("SettingsText", "SongBackupPath",
                                    LiveUserDataFolder(*this) + "V4/Song Library/Backup");
        AllowConnect = ReadInt("Synchora", "AllowConnect", 0);
        RecentListMaxLength = ReadInt("Synchora", "RecentListMaxLength", 5);
        FlashWindowWhenMessageRecive = ReadInt("Synchora", "FlashWindowWhenMessageRecive", 1);
        AccountID = ReadString("Synchora", "AccountID", wxString());
        ServerURL = ReadString("Synchora", "ServerURL", kDefaultSyncServer);
        // Not read from the file: each load of this group sets it to 0.
        UseLayeredTextOverVideo = 0;
        for (int k = 0; k < BrowseFolderCount; ++k)
            CurrentFolder[k] = ReadString(kBrowseSections[k], "CurrentFolder", CurrentFolder[k]);
        BookbackName = ReadString("SettingsText", "BookbackName", BookbackName);
        BookmapName = ReadString("SettingsText", "BookmapName", BookmapName);
        BookBacksParentFolder =
            WithTrailingSlash(ReadString("SettingsText", "BookBacksParentFolder", BookBacksParentFolder));
        BookMapsParentFolder = ReadString("SettingsText", "BookMapsParentFolder", BookMapsParentFolder);
        for (int i = 0; i < 8; ++i)
            SearchFields[i] = ReadInt("SettingsText", kSearchFieldKeys[i], SearchFields[i]);
        LockSongLibrary = ReadInt("SettingsText", "LockSongLibrary", LockSongLibrary);
        Synchronize = ReadInt("SettingsText", "Synchronize", Synchronize);
        DoNotShowApplyDefaultStyleDialog = ReadInt("SettingsText", "DoNotShowApplyDefaultStyleDialog", 0);
        DoNotShowApplyTemplateDialog = ReadInt("SettingsText", "DoNotShowApplyTemplateDialog", 0);
        DoNotShowSongDeckUpdatesDialog = ReadInt("SettingsText", "DoNotShowSongDeckUpdatesDialog", 0);
    }
    if (selected(OPTGROUP_PICTURES)) {
        reset(OPTGROUP_PICTURES);
        CustomTextEditor = ReadString("Options", "CustomTextEditor", wxString());
        AnimationEditor = ReadString("SettingsPictures", "AnimationEditor", wxString());
        GraphicsEditor = ReadString("SettingsPictures", "GraphicsEditor", wxString());
        WebEditor = ReadString("SettingsPictures", "WebEditor", wxString());
        VideoEditor = ReadString("SettingsPictures", "VideoEditor", VideoEditor);
        SlideshowEditor = ReadString("SettingsPictures", "SlideshowEditor", wxString());
        PDFEditor = ReadString("SettingsPictures", "PDFEditor", PDFEditor);
        SoundEditor = ReadString("SettingsSound", "SoundEditor", SoundEditor);
        // The checks for empty paths come after this loop, so an entry that is empty once
        // validated gets the default program. Text, slideshow and PDF editors have such a default;
        // the other five may stay empty.
        for (wxString* entry : {&CustomTextEditor, &AnimationEditor, &GraphicsEditor, &WebEditor, &VideoEditor,
                                &SlideshowEditor, &PDFEditor, &SoundEditor})
            ValidateEditorPath(*entry);
        if (CustomTextEditor.empty())
            CustomTextEditor = GetDefaultTextEditor();
        if (SlideshowEditor.empty())
            SlideshowEditor = GetDefaultSlideshowEditor();
        if (PDFEditor.empty())
            PDFEditor = GetDefaultPdfEditor();
        Disable_DVD_Verification = ReadInt("SettingsPictures", "Disable_DVD_Verification", Disable_DVD_Verification);
    }
    if (selected(OPTGROUP_REMOTES)) {
        reset(OPTGROUP_REMOTES);
        Presenter = ReadInt("SettingsRemotes", "Presenter", Presenter);
        ServerOn = ReadInt("SettingsRemotes", "ServerOn", ServerOn);
        SSL = ReadInt("SettingsRemotes", "SSL", SSL);
        Port = ReadInt("SettingsRemotes", "Port", Port);
        // A password typed into a settings file of the Windows program is kept only as
        // its hash from now on (left as it is while the hashing component is missing).
        const auto readPassword = [](const char* key) {
            wxString stored = ReadString("SettingsRemotes", key, wxString());
            // The hashing component is asked for only when there is a plain password to convert.
            // An empty entry stays empty, and a value that is already a hash is not hashed again.
            // The new hash is written under the same key, so it replaces the plain text in the
            // file when the batch is written.
            if (!stored.empty() && !IsPasswordHash(stored) && CryptoLibrary()) {
                stored = MakePasswordHash(stored);
                WriteString("SettingsRemotes", key, stored);
            }
            return stored;
        };
        PresenterPassword = readPassword("PresenterPassword");
        ViewerPassword = readPassword("ViewerPassword");
    }
    // No key is read for this group, so a partial load only resets it; in a full load the call at
    // the top has already done so.
    if (flags != OPTGROUP_ALL && selected(OPTGROUP_FOLDERS))
        SetDefaults(OPTGROUP_FOLDERS);
}

// Writes the fields of the selected groups as they stand, mostly without checking them; it is Load
// that corrects values it does not accept, such as an unknown monitor role. A key renamed here
// must be renamed in Load too, or the stored value is no longer found and the fallback is used.
void CAppOptions::Save(int flags)
{
    CIniFileInitializer ini(true);
    // One replacement of the settings file for all the values below: a crash leaves
    // either all old or all new ones.
    CProfileFile::Batch settingsBatch(GetSettingsIniPath());
    const auto selected = [flags](int group) { return (flags & group) != 0; };
    // Shared by the two places that can report, so one save shows at most one message. The lambda
    // captures it by reference; with a copy, the check at the end would not learn of an earlier
    // report.
    bool reported = false;
    const auto reportFailure = [&reported] {
        reported = true;
        MessageBoxRequest box;
        box.text = LoadResString(136) + GetSettingsIniPath();
        box.caption = "Cantivo";
        box.type = MB_OK | MB_ICONERROR;
        PlatformMessageBox(box);
    };
    if (selected(OPTGROUP_FILES)) {
        // The first write doubles as a test of whether the settings accept values at all. A
        // refusal is reported, but the save goes on with the remaining values.
        if (!WriteInt("Scripts", "OpenType", OpenType))
            reportFailure();
        WriteString("Options", "MyCantaFolder", MyCantaFolder);
        WriteInt("Scripts", "FirstRun", FirstRun);
        WriteInt("Scripts", "ShowStartPage", ShowStartPage);
        WriteString("Scripts", "DefaultPath", DefaultPath);
        WriteString("Folder", "TemplatesFolder", TemplatesFolder);
        WriteInt("Missing Media Search", "ManualSearch", ManualSearch);
        WriteInt("Missing Media Search", "IncludeOtherDrives", IncludeOtherDrives);
        WriteInt("Missing Media Search", "PromptBeforeReplace", PromptBeforeReplace);
        WriteString("Lyrics", "Path", SongLibraryPath);
    }
    if (selected(OPTGROUP_DISPLAY)) {
        // Using the same lists and DisplayField as Load means that an option added to a list and
        // to the table is both read and stored.
        for (const char* key : kDisplayIntKeysBeforeEnable)
            WriteInt("Display", key, *DisplayField(*this, key));
        WriteInt("Display", "MainEnable", MainEnable);
        WriteInt("Display", "StageEnable", StageEnable);
        for (const char* key : kDisplayIntKeysAfterEnable)
            WriteInt("Display", key, *DisplayField(*this, key));
        for (int i = 0; i < 9; ++i)
            WriteInt("Display", MonitorRoleKey(i), MonitorRole[i]);
    }
    if (selected(OPTGROUP_APPEARANCE)) {
        for (int t = 0; t < CueTypeCount; ++t) {
            const wxString name = CueTypeKeyNames[t];
            WriteInt("Scripts", name + "CueColor", static_cast<int>(CueColor[t]));
            WriteInt("Scripts", name + "CueSkip", CueSkip[t]);
        }
        WriteInt("Scripts", "ApplyToManualCues", ApplyToManualCues);
        WriteInt("Scripts", "ApplyToTimedCues", ApplyToTimedCues);
        WriteInt("Scripts", "ApplyToEndOfCues", ApplyToEndOfCues);
        WriteInt("Scripts", "ApplyToImmediate", ApplyToImmediate);
        WriteInt("Scripts", "ScrollFired", ScrollFired);
        WriteInt("Scripts", "EnableCueFire", EnableCueFire);
        WriteInt("Scripts", "EnableCueProperties", EnableCueProperties);
        WriteInt("Scripts", "EnableClickToEdit", EnableClickToEdit);
        WriteInt("Scripts", "SetScriptFocus", SetScriptFocus);
        WriteInt("Scripts", "SkippedCueColor", static_cast<int>(SkippedCueColor));
        WriteInt("Scripts", "FaultCueColor", static_cast<int>(FaultCueColor));
        WriteInt("Scripts", "FiredCueColor", static_cast<int>(FiredCueColor));
        WriteProfileFont(ScriptFont, P(), "Script");
        WriteInt("Script", "HighlightChorusNames", HighlightChorusNames);
        WriteInt("Script", "HighlightChorusNamesColor", static_cast<int>(HighlightChorusNamesColor));
        WriteInt("RemoteControl", "RemouteControlDevice", RemouteControlDevice);
        WriteInt("Scripts", "CuesDuration", CuesDuration);
        WriteInt("Scripts", "DurationApart", DurationApart);
        WriteInt("Scripts", "UseMouseAsRemote", UseMouseAsRemote);
        WriteInt("PlayBack", "PlayBackMode", PlayBackMode);
    }
    if (selected(OPTGROUP_CONTROL)) {
        WriteInt("Options", "FlashGrabMode", FlashGrabMode);
        // The numbering starts at 0 and has no gaps, because Load stops at the first entry it does
        // not find.
        for (size_t i = 0; i < BrokenSWF.size(); ++i)
            WriteString("Options", wxString::Format("BrokenSWF%zu", i), BrokenSWF[i]);
        WriteString("SpellChecker", "DictFileName", DictFileName);
        WriteInt("Options", "AutoOpenCueProperties", AutoOpenCueProperties);
        WriteInt("Options", "WarnIfLibBackupDisable", WarnIfLibBackupDisable);
        WriteInt("Options", "ShowContentPageTooltip", ShowContentPageTooltip);
        WriteInt("CantaMonitors", "ClickToFire", ClickToFire);
        WriteInt("Options", "WarnDeleteStageText", WarnDeleteStageText);
        WriteInt("Options", "WarnDownloadSongSelectSong", WarnDownloadSongSelectSong);
        for (int i = 0; i < 6; ++i)
            WriteInt("SettingsSound", FadeTimeKeyNames[i], FadeTimes[i]);
    }
    if (selected(OPTGROUP_TEXT)) {
        WriteString("User Info", "CCLI_License", CCLI_License);
        WriteInt("SettingsText", "FontStylization", FontStylization);
        WriteString("SettingsText", "BiblesLibraryFolder", BiblesLibraryFolder);
        WriteInt("SettingsText", "AutoBackUpSongLibraryOnClose", AutoBackUpSongLibraryOnClose);
        WriteInt("SettingsText", "AutoBackUpSongVersion", AutoBackUpSongVersion);
        WriteInt("SettingsText", "ShowSongWizardIntroduction", ShowSongWizardIntroduction);
        WriteInt("SettingsText", "UseWizardForNewSongs", UseWizardForNewSongs);
        WriteString("SettingsText", "SongBackupPath", SongBackupPath);
        WriteInt("Synchora", "AllowConnect", AllowConnect);
        WriteInt("Synchora", "RecentListMaxLength", RecentListMaxLength);
        WriteInt("Synchora", "FlashWindowWhenMessageRecive", FlashWindowWhenMessageRecive);
        WriteString("Synchora", "AccountID", AccountID);
        WriteString("Synchora", "ServerURL", ServerURL);
        // The key stays the same and the section changes with the index: CurrentFolder[1] goes
        // under "Sounds" and CurrentFolder[5] under "Slideshows".
        for (int k = 0; k < BrowseFolderCount; ++k)
            WriteString(kBrowseSections[k], "CurrentFolder", CurrentFolder[k]);
        WriteString("SettingsText", "BookbackName", BookbackName);
        WriteString("SettingsText", "BookmapName", BookmapName);
        WriteString("SettingsText", "BookBacksParentFolder", BookBacksParentFolder);
        WriteString("SettingsText", "BookMapsParentFolder", BookMapsParentFolder);
        for (int i = 0; i < 8; ++i)
            WriteInt("SettingsText", kSearchFieldKeys[i], SearchFields[i]);
        WriteInt("SettingsText", "LockSongLibrary", LockSongLibrary);
        WriteInt("SettingsText", "Synchronize", Synchronize);
        WriteInt("SettingsText", "DoNotShowApplyDefaultStyleDialog", DoNotShowApplyDefaultStyleDialog);
        WriteInt("SettingsText", "DoNotShowApplyTemplateDialog", DoNotShowApplyTemplateDialog);
        WriteInt("SettingsText", "DoNotShowSongDeckUpdatesDialog", DoNotShowSongDeckUpdatesDialog);
    }
    if (selected(OPTGROUP_PICTURES)) {
        WriteString("Options", "CustomTextEditor", CustomTextEditor);
        WriteString("SettingsPictures", "AnimationEditor", AnimationEditor);
        WriteString("SettingsPictures", "GraphicsEditor", GraphicsEditor);
        WriteString("SettingsPictures", "WebEditor", WebEditor);
        WriteString("SettingsPictures", "VideoEditor", VideoEditor);
        WriteString("SettingsPictures", "SlideshowEditor", SlideshowEditor);
        WriteString("SettingsPictures", "PDFEditor", PDFEditor);
        WriteString("SettingsSound", "SoundEditor", SoundEditor);
        WriteInt("SettingsPictures", "Disable_DVD_Verification", Disable_DVD_Verification);
        WriteInt("SettingsPictures", "SlideshowEngine", SlideshowEngine);
        // These flags are derived from the paths at the moment of saving: 1 when an editor is set,
        // 0 when its path is empty. Load goes by the paths and does not read the flags back.
        WriteInt("SettingsPictures", "IsAnimationEditor", !AnimationEditor.empty());
        WriteInt("SettingsPictures", "IsGraphicsEditor", !GraphicsEditor.empty());
        WriteInt("SettingsPictures", "IsVideoEditor", !VideoEditor.empty());
        WriteInt("SettingsPictures", "IsPDFEditor", !PDFEditor.empty());
        WriteInt("SettingsPictures", "IsWebEditor", !WebEditor.empty());
        WriteInt("SettingsSound", "IsSoundEditor", !SoundEditor.empty());
    }
    if (selected(OPTGROUP_REMOTES)) {
        WriteInt("SettingsRemotes", "Presenter", Presenter);
        // A value that is already a hash, as Load leaves it after converting, is written
        // unchanged. Hashing it again would store the hash of a hash, which the real password no
        // longer matches. Any other value goes through MakePasswordHash first, and the viewer
        // password below is handled in the same way.
        WriteString("SettingsRemotes", "PresenterPassword",
                    IsPasswordHash(PresenterPassword) ? PresenterPassword : MakePasswordHash(PresenterPassword));
        WriteInt("SettingsRemotes", "ServerOn", ServerOn);
        WriteString("SettingsRemotes", "ViewerPassword",
                    IsPasswordHash(ViewerPassword) ? ViewerPassword : MakePasswordHash(ViewerPassword));
        WriteInt("SettingsRemotes", "SSL", SSL);
        WriteInt("SettingsRemotes", "Port", Port);
    }
    // The writes above only collected the values; the file is written here (or by an
    // enclosing save), and a failure then is the same failure as a refused first value.
    if (!settingsBatch.Commit() && selected(OPTGROUP_FILES) && !reported)
        reportFailure();
}

/*
 * Checks the options object alone and on its way through the settings file. Storage tests run on a
 * fixture that creates a new settings file, put keys in it through ini or set fields on an options
 * object, and then call Load or Save for chosen groups. Results are read from a second options
 * object or a newly opened profile, so a value must really have reached the file to pass. The
 * storage hooks, the program language and the user data folder outlive a test, so what one test
 * changes there has to be put back.
 */
#include "app/AppOptions.h"
#include "app/ApplicationServices.h"
#include "app/SettingsPagesRules.h"
#include "base/GlobalHelpers.h"
#include "app/OptionsStorage.h"
#include "app/OutsidePrograms.h"
#include "app/PasswordHash.h"
#include "app/ProfileAccess.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <wx/file.h>
#include <wx/filename.h>

namespace {

// Each test works on a fresh settings file in the isolated common data folder.
class OptionsStorageTest : public ::testing::Test {
protected:
    // The old file is removed first, or keys written by an earlier test would still be read. The
    // profile is opened only once the new file exists; if creating it fails, the test body does
    // not run.
    void SetUp() override
    {
        const wxString path = GetSettingsIniPath();
        wxRemoveFile(path);
        ASSERT_TRUE(PrepareSettingsFile());
        ini = std::make_unique<CProfileFile>(path);
        // The hooks are shared by the whole process. Without this reset, the test that fakes the
        // Right Ctrl key would switch off the output windows in later tests.
        GetOptionsStorageHooks() = COptionsStorageHooks();
    }
    std::unique_ptr<CProfileFile> ini;
};

TEST(AppOptions, ConstructorDefaults)
{
    CAppOptions o;
    for (int t = 0; t < CueTypeCount; ++t) {
        // Cue types 6 and 7 have a colour of their own and are the two skipped by default; the
        // rest are white and not skipped.
        EXPECT_EQ(o.CueColor[t], t == 6 ? 0x0099FFu : t == 7 ? 0xFFCC00u : 0xFFFFFFu) << t;
        EXPECT_EQ(o.CueSkip[t], (t == 6 || t == 7) ? 1 : 0) << t;
    }
    EXPECT_EQ(o.MonitorRole, (std::array<int, 9>{1, 2, 4, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(o.BrokenSWF.size(), 2u);
    EXPECT_EQ(GetFaceName(o.ScriptFont), "Arial");
    // Heights are in twentieths of a point, so 240 is 12 points. Loading an empty profile gives
    // 400 instead, which is 20 points.
    EXPECT_EQ(o.ScriptFont.yHeight, 240);
    EXPECT_EQ(o.ScriptFont.dwMask, 0xFFFFFFFFu);
    EXPECT_TRUE(o.MyCantaFolder.EndsWith("/My Canta/"));
    // The base folder ends with a separator, so subfolders are joined by plain appending.
    EXPECT_EQ(o.TemplatesFolder, o.MyCantaFolder + "V4/Plugins/Cue Templates/");
    EXPECT_EQ(o.GetSongLibraryPath(), o.MyCantaFolder + "V4/Song Library/Songs4.db");
    EXPECT_EQ(o.CurrentFolder[FolderSlideshows], o.MyCantaFolder + "Cantable Library/Velmora/Shows");
    EXPECT_EQ(o.RecentListMaxLength, 5);
    EXPECT_EQ(o.FlashWindowWhenMessageRecive, 1);
}

// Copies one group at a time into a fresh object. A field that arrives shows its group, and one
// that keeps its default shows that the other groups stayed out.
TEST(AppOptions, CopyGroupsCopiesOnlyTheSelectedGroups)
{
    CAppOptions source;
    source.AccountID = "account";
    source.CurrentFolder[FolderVideos] = "/videos";
    source.PlayBackMode = 3;
    source.DictFileName = "es.lex";
    source.CustomDictFileName = "mine.dic";
    source.DoNotShowApplyTemplateDialog = 1;
    source.CaptureDevices.push_back({"Camera", true, nullptr});
    source.FirstRun = 0;

    CAppOptions text;
    text.CopyGroups(source, OPTGROUP_TEXT);
    EXPECT_EQ(text.AccountID, "account");
    EXPECT_NE(text.CurrentFolder[FolderVideos], "/videos");

    CAppOptions folders;
    folders.CopyGroups(source, OPTGROUP_FOLDERS);
    EXPECT_EQ(folders.CurrentFolder[FolderVideos], "/videos");
    // The playback mode travels with the folders group.
    EXPECT_EQ(folders.PlayBackMode, 3);
    EXPECT_TRUE(folders.AccountID.empty());

    CAppOptions files;
    files.CopyGroups(source, OPTGROUP_FILES);
    EXPECT_EQ(files.DictFileName, "es.lex");
    EXPECT_EQ(files.CustomDictFileName, "mine.dic");

    CAppOptions control;
    control.CopyGroups(source, OPTGROUP_CONTROL);
    EXPECT_EQ(control.DoNotShowApplyTemplateDialog, 1);

    // The copy constructor leaves out the list of capture devices and the first-run flag, which
    // stay as in a new object.
    const CAppOptions copy(source);
    EXPECT_TRUE(copy.CaptureDevices.empty());
    EXPECT_EQ(copy.FirstRun, CAppOptions().FirstRun);
}

// Resetting this group is not a full wipe: the account, the licence and the maps folder survive,
// while the library lock returns to 0.
TEST(AppOptions, ResettingTheTextGroupKeepsTheUsersAccount)
{
    CAppOptions o;
    o.AccountID = "acc";
    o.CCLI_License = "123";
    o.BookMapsParentFolder = "/maps";
    o.LockSongLibrary = 1;
    o.SetDefaults(OPTGROUP_TEXT);
    EXPECT_EQ(o.AccountID, "acc");
    EXPECT_EQ(o.CCLI_License, "123");
    EXPECT_EQ(o.BookMapsParentFolder, "/maps");
    EXPECT_EQ(o.LockSongLibrary, 0);
}

TEST(AppOptions, SlideShowsArePlayableUnlessNeitherProgramCouldBeStarted)
{
    CAppOptions options;
    // Only the engine number changes between rounds: 0 and 1 can be used, 2 cannot.
    for (const auto& [engine, usable] : {std::pair{0, true}, std::pair{1, true}, std::pair{2, false}}) {
        options.SlideshowEngine = engine;
        EXPECT_EQ(IsSlideshowEngineUsable(options), usable) << engine;
    }
}

TEST(AppOptions, CaptureDeviceLookups)
{
    // The two names differ only in case, and the lookup in capitals still finds a device.
    CDeviceInfoArray devices = {{"USB Camera", false, nullptr}, {"usb camera", true, nullptr}};
    EXPECT_TRUE(IsCaptureDevicePresent(devices, "USB CAMERA"));
    EXPECT_FALSE(IsCaptureDevicePresent(devices, "Other"));
    EXPECT_FALSE(IsCaptureDevicePresent({}, "USB Camera"));
    wxArrayString names;
    names.Add("a");
    names.Add("b");
    names.Add("a");
    // The search begins after the given index: from 0 it finds the second "a" at 2, and -1
    // includes the first entry. Unlike the device lookup, it tells "A" from "a".
    EXPECT_EQ(FindStringFrom(names, "a", 0), 2);
    EXPECT_EQ(FindStringFrom(names, "a", -1), 0);
    EXPECT_EQ(FindStringFrom(names, "A", -1), -1);
}

TEST_F(OptionsStorageTest, AnEmptyProfileGivesTheDefaults)
{
    CAppOptions o;
    o.Load(OPTGROUP_ALL);
    const CAppOptions defaults;
    EXPECT_EQ(o.FirstRun, 1);
    // Loading gives -1 when the profile holds no playback mode.
    EXPECT_EQ(o.PlayBackMode, -1);
    // The isolated user data folder holds no dictionary.
    EXPECT_EQ(o.DictFileName, "");
    EXPECT_EQ(o.FontStylization, 1);
    EXPECT_EQ(o.ShowSongWizardIntroduction, 1);
    EXPECT_EQ(o.AllowConnect, 0);
    EXPECT_EQ(o.RecentListMaxLength, 5);
    EXPECT_EQ(o.FlashWindowWhenMessageRecive, 1);
    EXPECT_EQ(GetFaceName(o.ScriptFont), "Arial");
    EXPECT_EQ(o.ScriptFont.yHeight, 400);   // 20 points
    EXPECT_EQ(o.ScriptFont.crTextColor, 0u);
    // With no keys stored, colours and monitor roles must equal those of a new object, so both
    // places have to agree on the defaults.
    EXPECT_EQ(o.CueColor, defaults.CueColor);
    EXPECT_EQ(o.MonitorRole, defaults.MonitorRole);
    EXPECT_EQ(o.Port, 8080);
    EXPECT_TRUE(wxFileName::DirExists(o.MyCantaFolder));   // created on load
}

// A stored role is used only if it is valid. 4 is accepted for the second entry, while 3 is
// refused and gives the entry its default: 1 for the first, 0 for the sixth.
TEST_F(OptionsStorageTest, MonitorRolesAreChecked)
{
    ini->WriteInt("Display", "MonitorIndexCD", 3);
    ini->WriteInt("Display", "MonitorIndexMD", 4);
    ini->WriteInt("Display", "MonitorRole5", 3);
    CAppOptions o;
    o.Load(OPTGROUP_DISPLAY);
    EXPECT_EQ(o.MonitorRole[0], 1);
    EXPECT_EQ(o.MonitorRole[1], 4);
    EXPECT_EQ(o.MonitorRole[5], 0);
}

TEST_F(OptionsStorageTest, RightCtrlDisablesTheOutputWindows)
{
    ini->WriteInt("Display", "MainEnable", 1);
    ini->WriteInt("Display", "StageEnable", 1);
    // The hook replaces the real keyboard, so the key counts as held during Load.
    GetOptionsStorageHooks().IsRightCtrlDown = [] { return true; };
    CAppOptions o;
    o.Load(OPTGROUP_DISPLAY);
    EXPECT_EQ(o.MainEnable, 0);
    EXPECT_EQ(o.StageEnable, 0);
    CProfileFile reread(GetSettingsIniPath());
    // The fallback 9 tells a missing key from a stored one: reading 0 proves that Load also wrote
    // the change to the file, so the windows stay off at the next start.
    EXPECT_EQ(reread.GetInt("Display", "MainEnable", 9), 0);
    EXPECT_EQ(reread.GetInt("Display", "StageEnable", 9), 0);
}

// Stored names are added to the two defaults, with keys read from 0 upward until one is empty.
// Here key 1 is empty, so key 2 is not reached and the list has 2 + 1 = 3 entries.
TEST_F(OptionsStorageTest, FlashGrabListStopsAtTheFirstEmptyKey)
{
    ini->WriteString("Options", "BrokenSWF0", "intro.swf");
    ini->WriteString("Options", "BrokenSWF1", "");
    ini->WriteString("Options", "BrokenSWF2", "never.swf");
    CAppOptions o;
    o.Load(OPTGROUP_CONTROL);
    ASSERT_EQ(o.BrokenSWF.size(), 3u);
    EXPECT_EQ(o.BrokenSWF[2], "intro.swf");

    ini->WriteString("Options", "BrokenSWF0", "HUMAN_WISDOM.SWF");
    CAppOptions again;
    again.Load(OPTGROUP_CONTROL);
    // This name adds no entry, so only the two defaults remain.
    EXPECT_EQ(again.BrokenSWF.size(), 2u);
}

// Save writes keys 0 to 2 and leaves key 3 in place. Load then reads on past its own entries and
// finds it: two defaults, which are not added twice, plus the third and the older name make 4.
TEST_F(OptionsStorageTest, AnOlderGrabListKeyBeyondTheSavedOnesIsReadAgain)
{
    ini->WriteString("Options", "BrokenSWF3", "older.swf");
    CAppOptions o;
    o.BrokenSWF.push_back("third.swf");   // two defaults and one more: keys 0 to 2
    o.Save(OPTGROUP_CONTROL);
    CAppOptions back;
    back.Load(OPTGROUP_CONTROL);
    ASSERT_EQ(back.BrokenSWF.size(), 4u);
    EXPECT_EQ(back.BrokenSWF[2], "third.swf");
    EXPECT_EQ(back.BrokenSWF[3], "older.swf");
}

TEST_F(OptionsStorageTest, SavingOneGroupWritesOnlyItsKeys)
{
    CAppOptions o;
    o.Port = 8080;
    o.ServerOn = 1;
    o.Save(OPTGROUP_REMOTES);
    CProfileFile reread(GetSettingsIniPath());
    EXPECT_EQ(reread.GetInt("SettingsRemotes", "Port", 0), 8080);
    // Whole sections are absent, which is a stricter check than comparing values: a save of one
    // group must not write defaults for another, or they would replace what an unset key means.
    EXPECT_FALSE(reread.HasSection("Display"));
    EXPECT_FALSE(reread.HasSection("Scripts"));
    EXPECT_FALSE(reread.HasSection("SettingsText"));
}

// Sets fields from many groups to values unlike the defaults, saves everything and loads it into a
// second object. A new stored option can be covered by one line in each half.
TEST_F(OptionsStorageTest, EveryGroupRoundTrips)
{
    CAppOptions o;
    o.Load(OPTGROUP_ALL);
    o.OpenType = 2;
    o.DefaultPath = "/scripts/sunday.cvk";
    o.ReducePercent_MD = 80;
    // Uses only roles that Load accepts; a refused one would come back as a default and not match.
    o.MonitorRole = {2, 1, 0, 4, 0, 0, 0, 0, 0};
    o.CueColor[3] = 0x123456;
    o.CueSkip[3] = 1;
    SetFaceName(o.ScriptFont, "Liberation Serif");
    // The file keeps whole points, so only a multiple of 20 survives the trip: 300 is stored as 15
    // and read as 300.
    o.ScriptFont.yHeight = 300;
    o.FlashGrabMode = 12;
    o.BrokenSWF.push_back("extra.swf");
    o.FadeTimes = {1, 2, 3, 4, 5, 6};
    o.AccountID = "church";
    o.CurrentFolder[FolderSounds] = "/sounds";
    o.SearchFields = {0, 1, 1, 0, 1, 0, 1, 0};
    o.ServerOn = 1;
    o.SSL = 1;
    o.Port = 8443;
    o.PresenterPassword = "secret";
    o.Save(OPTGROUP_ALL);

    CAppOptions back;
    back.Load(OPTGROUP_ALL);
    EXPECT_EQ(back.OpenType, 2);
    EXPECT_EQ(back.DefaultPath, "/scripts/sunday.cvk");
    EXPECT_EQ(back.ReducePercent_MD, 80);
    EXPECT_EQ(back.MonitorRole, o.MonitorRole);
    EXPECT_EQ(back.CueColor, o.CueColor);
    EXPECT_EQ(back.CueSkip, o.CueSkip);
    EXPECT_EQ(GetFaceName(back.ScriptFont), "Liberation Serif");
    EXPECT_EQ(back.ScriptFont.yHeight, 300);
    EXPECT_EQ(back.FlashGrabMode, 12);
    EXPECT_EQ(back.BrokenSWF.size(), 3u);
    EXPECT_EQ(back.FadeTimes, o.FadeTimes);
    EXPECT_EQ(back.AccountID, "church");
    EXPECT_EQ(back.CurrentFolder[FolderSounds], "/sounds");
    EXPECT_EQ(back.SearchFields, o.SearchFields);
    EXPECT_EQ(back.Port, 8443);
    // The loaded value is a hash, so it cannot be compared with the text that was set.
    EXPECT_TRUE(CheckPassword(back.PresenterPassword, "secret"));
}

// A password found in the file as plain text is hashed by Load, both in memory and in the file, so
// one typed into the file by hand does not stay readable.
TEST_F(OptionsStorageTest, PasswordsAreNeverStoredAsTyped)
{
    ini->WriteString("SettingsRemotes", "PresenterPassword", "typed");
    CAppOptions o;
    o.Load(OPTGROUP_REMOTES);
    EXPECT_TRUE(IsPasswordHash(o.PresenterPassword));
    EXPECT_TRUE(CheckPassword(o.PresenterPassword, "typed"));
    EXPECT_FALSE(CheckPassword(o.PresenterPassword, "Typed"));
    CProfileFile reread(GetSettingsIniPath());
    EXPECT_EQ(reread.GetString("SettingsRemotes", "PresenterPassword").Find("typed"), wxNOT_FOUND);
    // An empty stored password matches only empty input, and a damaged hash matches nothing
    // instead of being compared as plain text.
    EXPECT_TRUE(CheckPassword("", ""));
    EXPECT_FALSE(CheckPassword("", "x"));
    EXPECT_FALSE(CheckPassword("pbkdf2-sha256$bad", "x"));
}

TEST_F(OptionsStorageTest, ScriptFontSectionAndWhiteText)
{
    ini->WriteString("Script Font", "Face", "Liberation Mono");
    ini->WriteInt("Script Font", "Height", 18);
    ini->WriteInt("Script Font", "Color", 0xFFFFFF);
    CAppOptions o;
    o.Load(OPTGROUP_APPEARANCE);
    EXPECT_EQ(GetFaceName(o.ScriptFont), "Liberation Mono");
    // The file holds points: 18 times 20 gives 360.
    EXPECT_EQ(o.ScriptFont.yHeight, 360);
    EXPECT_EQ(o.ScriptFont.crTextColor, 0u);   // white text would vanish on the script view
    o.ScriptFont.yHeight = 450;
    o.Save(OPTGROUP_APPEARANCE);
    CProfileFile reread(GetSettingsIniPath());
    // Saving divides by 20 and drops the fraction: 450 is 22.5 points and is written as 22.
    EXPECT_EQ(reread.GetInt("Script Font", "Height", 0), 22);
}

TEST(OptionsStorage, EditorEntriesNamingMissingProgramsAreEmptied)
{
    // Takes its argument by value because ValidateEditorPath changes the string in place.
    const auto Validated = [](wxString entry) {
        ValidateEditorPath(entry);
        return entry;
    };
    // An entry is a command, a tab and a display name. A full path must exist, with or without
    // quotes and arguments, while a bare program name is kept. The first two lines rely on /bin/sh
    // being on the machine.
    EXPECT_EQ(Validated("/bin/sh\tShell"), "/bin/sh\tShell");
    EXPECT_EQ(Validated("\"/bin/sh\" -c x\tShell"), "\"/bin/sh\" -c x\tShell");
    EXPECT_EQ(Validated("/no/such/editor\tGone"), "");
    EXPECT_EQ(Validated("sh\tShell"), "sh\tShell");
    EXPECT_EQ(Validated(""), "");
}

} // namespace

namespace {

// Returns void because ASSERT_TRUE leaves the function with a plain return. A failure therefore
// ends this helper, not the test that called it.
void WriteEmptyFile(const wxString& path)
{
    wxFile file;
    ASSERT_TRUE(file.Create(path, true)) << path;
}

} // namespace

// A fresh program checks spelling in the interface's language with a dictionary of the
// user's dictionary folder; a dictionary the user chose stays while its file is there.
TEST_F(OptionsStorageTest, TheDictionaryFollowsTheInterfacesLanguageUntilOneIsChosen)
{
    CAppOptions o;
    // Needed for the folder path: the dictionaries belong under the folder this Load has settled
    // on.
    o.Load(OPTGROUP_FILES);
    const wxString folder = GetDictionariesFolder(FolderWithSeparator(o.MyCantaFolder));
    ASSERT_TRUE(wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    // English and Spanish each get two dictionaries, so choosing by language has to pick between
    // variants and not just take the only match.
    for (const char* name : {"de_DE", "en_GB", "en_US", "es_AR", "es_ES"}) {
        WriteEmptyFile(folder + name + ".dic");
        WriteEmptyFile(folder + name + ".aff");
    }
    WriteEmptyFile(folder + "es_MX.dic"); // no affix file: no dictionary
    // A null stored name means that the key is absent. SpellUS.lex has no file in the folder, so
    // the language decides; de_DE and es_AR exist and stay chosen even though the interface is
    // English.
    struct Case {
        const char* stored;
        int language;
        const char* expected;
    } const cases[] = {
        {nullptr, LANGUAGE_ENGLISH, "en_US.dic"},
        {nullptr, LANGUAGE_SPANISH, "es_ES.dic"},
        {"SpellUS.lex", LANGUAGE_ENGLISH, "en_US.dic"},
        {"de_DE.dic", LANGUAGE_ENGLISH, "de_DE.dic"},
        {"es_AR.dic", LANGUAGE_ENGLISH, "es_AR.dic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wxString::Format("%s %d", c.stored ? c.stored : "(none)", c.language).ToStdString());
        // The profile is shared by all rows, so the name left by the previous one is deleted
        // first.
        ini->DeleteKey("SpellChecker", "DictFileName");
        if (c.stored)
            ini->WriteString("SpellChecker", "DictFileName", c.stored);
        // Set before the options object is built, because its defaults depend on the language.
        SetProgramLanguage(c.language);
        CAppOptions loaded;
        loaded.Load(OPTGROUP_ALL);
        EXPECT_EQ(loaded.DictFileName, c.expected);
        if (!c.stored) {
            // Resetting the group drops a choice even though its file exists, and goes back to the
            // dictionary of the language.
            loaded.DictFileName = "de_DE.dic";
            loaded.SetDefaults(OPTGROUP_FILES);
            EXPECT_EQ(loaded.DictFileName, c.expected);
        }
    }
    // The language holds for the whole process, so it is put back for the tests that follow.
    SetProgramLanguage(LANGUAGE_ENGLISH);
    // Without a dictionary of the language, the first of it; without any, none.
    wxRemoveFile(folder + "en_US.dic");
    // With en_US gone, en_GB takes its place. Once that is gone too the result is empty, although
    // German and Spanish files remain: another language is no substitute.
    EXPECT_EQ(DefaultDictionaryFile(folder, LANGUAGE_ENGLISH), "en_GB.dic");
    wxRemoveFile(folder + "en_GB.dic");
    EXPECT_EQ(DefaultDictionaryFile(folder, LANGUAGE_ENGLISH), "");
    EXPECT_EQ(DefaultDictionaryFile(folder + "missing/", LANGUAGE_SPANISH), "");
    // The fixture renews only the settings file. Dictionaries left here would break the test that
    // expects an empty profile to name none.
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

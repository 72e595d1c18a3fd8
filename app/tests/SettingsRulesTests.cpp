// Rules of the Settings dialog's pages, the user-settings reset and the stage display
// question, without windows.
#include "app/AppOptions.h"
#include "app/BuiltInItems.h"
#include "app/SettingsRules.h"
#include "app/SettingsServices.h"
#include "model/MediaItem.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include <string>
#include <vector>

namespace {

// Both slash kinds count as separators whatever the platform, since a stored path may come from
// either system. A trailing separator is dropped before the last part is taken, so
// "/srv/libraries/" gives "libraries" and not an empty text.
TEST(SettingsRules, LibraryBoxShowsTheFileNameOnly)
{
    const struct {
        const char* path;
        const char* tail;
    } cases[] = {
        {"/home/op/My Canta/V4/Song Library/Songs4.db", "Songs4.db"},
        {"C:\\My Canta\\V4\\Song Library\\Songs4.mdb", "Songs4.mdb"},
        {"/srv/libraries/", "libraries"},
        {"Songs4.db", "Songs4.db"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LibraryPathTail(c.path), c.tail) << c.path;
}

// A relative name is joined to the folder of the current library, not to the working directory,
// and ".." steps are folded: "../Other.db" beside "/lib/a/Songs4.db" becomes "/lib/Other.db".
// Absolute names win over that folder, blanks around the name are cut, and with no current library
// the typed name stays as it is.
TEST(SettingsRules, ATypedNameIsTakenInTheCurrentLibrarysFolder)
{
    const struct {
        const char* typed;
        const char* current;
        const char* expected;
    } cases[] = {
        {"Other.db", "/lib/Songs4.db", "/lib/Other.db"},
        {"sub/Other.db", "/lib/Songs4.db", "/lib/sub/Other.db"},
        {"../Other.db", "/lib/a/Songs4.db", "/lib/Other.db"},
        {"/elsewhere/Other.db", "/lib/Songs4.db", "/elsewhere/Other.db"},
        {"  Other.db ", "/lib/Songs4.db", "/lib/Other.db"},
        {"Other.db", "", "Other.db"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveTypedLibraryPath(c.typed, c.current), c.expected) << c.typed;
}

// The comparison ignores letter case and a closing slash on the folder, and the folder has to
// match as whole path parts. "/u/Backup2/Songs.db" begins with the characters of "/u/Backup" and
// is still outside. An empty folder contains nothing, or else each file would count as a backup.
TEST(SettingsRules, BackupFolderHoldsOnlyItsOwnFiles)
{
    const struct {
        const char* file;
        const char* folder;
        bool inside;
    } cases[] = {
        {"/u/Backup/Songs 2026.db", "/u/Backup", true},
        {"/u/backup/Songs 2026.db", "/u/Backup/", true},
        {"/u/Backup2/Songs.db", "/u/Backup", false},
        {"/u/Songs4.db", "/u/Backup", false},
        {"/u/Songs4.db", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsInsideBackupFolder(c.file, c.folder), c.inside) << c.file << " in " << c.folder;
    EXPECT_EQ(DefaultSongBackupFolder("/home/op/My Canta/"), "/home/op/My Canta/V4/Song Library/Backup");
}

// Two changes ask for an update, and both need the new state to be unlocked: the rule drops from 2
// to 0 or 1, or the lock goes from 1 to 0 while the new rule is 0 or 1. The already flag overrides
// both, as the last row shows with the same 2 to 0 change as the first. The new values are passed
// before the live ones.
TEST(SettingsRules, WhenSongCuesNeedUpdating)
{
    const struct {
        const char* name;
        bool already;
        int newSync, newLock, liveSync, liveLock;
        bool expected;
    } cases[] = {
        {"rule 2 to 0, unlocked", false, 0, 0, 2, 0, true},
        {"rule 2 to 1, unlocked", false, 1, 0, 2, 0, true},
        {"rule 0 to 1", false, 1, 0, 0, 0, false},
        {"rule 0 to 2", false, 2, 0, 0, 0, false},
        {"unlocked with rule 0", false, 0, 0, 0, 1, true},
        {"unlocked with rule 1", false, 1, 0, 1, 1, true},
        {"unlocked with rule 2", false, 2, 0, 2, 1, false},
        {"locked", false, 0, 1, 0, 0, false},
        {"no change", false, 1, 0, 1, 0, false},
        {"already set", true, 0, 0, 2, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SongCuesNeedUpdating(c.already, c.newSync, c.newLock, c.liveSync, c.liveLock), c.expected)
            << c.name;
    EXPECT_TRUE(ShouldReopenSongLibrary("/a/Other.db", "/a/Songs4.db", true, true));
    EXPECT_TRUE(ShouldReopenSongLibrary("/a/songs4.db", "/a/Songs4.db", true, false));
    // With equal paths the two flags decide: false followed by true reopens the library, while two
    // equal flags leave it open as it is.
    EXPECT_TRUE(ShouldReopenSongLibrary("/a/Songs4.db", "/a/Songs4.db", false, true));
    EXPECT_FALSE(ShouldReopenSongLibrary("/a/Songs4.db", "/a/Songs4.db", false, false));
    EXPECT_FALSE(ShouldReopenSongLibrary("/a/Songs4.db", "/a/Songs4.db", true, true));
}

// Each option starts at a value other than its default, so a passing check proves that the reset
// wrote it. The licence is the counterpart: it has no default to return to and must survive.
TEST(SettingsRules, SongDefaultsKeepTheUnshownSearchFields)
{
    CAppOptions options;
    options.MyCantaFolder = "/u/";
    options.BiblesLibraryFolder = "/gone/";
    options.Synchronize = 2;
    options.AutoBackUpSongVersion = 9;
    options.AutoBackUpSongLibraryOnClose = 0;
    options.LockSongLibrary = 1;
    options.WarnIfLibBackupDisable = options.UseWizardForNewSongs = options.ShowSongWizardIntroduction = 0;
    // Only the first two entries start at 0. They must come back as 1 while the other six still
    // read 1, which gives the array of ones expected below.
    options.SearchFields = {0, 0, 1, 1, 1, 1, 1, 1};
    options.CCLI_License = "12345";
    wxString library = "/gone/Songs4.db";
    // The two callbacks stand in for the disk and say whether a path exists. Answering false makes
    // both "/gone/" paths count as lost, and only then are they replaced by the defaults under
    // MyCantaFolder.
    RestoreSongLibraryDefaults(options, library, [](const wxString&) { return false; },
                               [](const wxString&) { return false; });
    EXPECT_EQ(options.BiblesLibraryFolder, "/u/V4/Bible Library/");
    EXPECT_EQ(library, options.GetSongLibraryPath());
    EXPECT_EQ(options.Synchronize, 1);
    EXPECT_EQ(options.AutoBackUpSongVersion, 3);
    EXPECT_EQ(options.AutoBackUpSongLibraryOnClose, 1);
    EXPECT_EQ(options.LockSongLibrary, 0);
    // The three switches were all set to 0 above, so a sum of 3 means that each went back to 1.
    EXPECT_EQ(options.WarnIfLibBackupDisable + options.UseWizardForNewSongs + options.ShowSongWizardIntroduction, 3);
    EXPECT_EQ(options.SearchFields, (std::array<int, 8>{1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(options.CCLI_License, "12345");

    // Existing folders and files stay.
    options.BiblesLibraryFolder = "/kept/";
    library = "/kept/Songs4.db";
    RestoreSongLibraryDefaults(options, library, [](const wxString&) { return true; },
                               [](const wxString&) { return true; });
    EXPECT_EQ(options.BiblesLibraryFolder, "/kept/");
    EXPECT_EQ(library, "/kept/Songs4.db");
}

// Codes 0 to 2 map to a pair of controls: 0 is enabled with single click, 1 is enabled without it,
// 2 is disabled. Other codes give an empty optional, so a caller has to test the result before
// reading it, as the direct dereferences here are valid for 0 to 2 only.
TEST(SettingsRules, ViewerFiringControlsOfClickToFire)
{
    EXPECT_EQ(ViewerFiringForClickToFire(0)->enabled, true);
    EXPECT_EQ(ViewerFiringForClickToFire(0)->singleClick, true);
    EXPECT_EQ(ViewerFiringForClickToFire(1)->singleClick, false);
    EXPECT_EQ(ViewerFiringForClickToFire(2)->enabled, false);
    for (int outside : {-1, 3, 99})
        EXPECT_FALSE(ViewerFiringForClickToFire(outside).has_value()) << outside;
    // The way back takes enabled first and single click second, and returns the code that produced
    // the pair: (true, false) gives 1.
    EXPECT_EQ(ClickToFireFromControls(false, false), 2);
    EXPECT_EQ(ClickToFireFromControls(true, true), 0);
    EXPECT_EQ(ClickToFireFromControls(true, false), 1);
    // The accepted range is 1 to 10 with both ends included, so 0 and 11 are the nearest refused
    // values.
    for (int bad : {0, 11, -3})
        EXPECT_FALSE(IsBackupVersionCountValid(bad)) << bad;
    for (int good : {1, 10})
        EXPECT_TRUE(IsBackupVersionCountValid(good)) << good;
}

TEST(SettingsServices, UserSettingsResetClearsTheRegistryKeyAndTheUsersItemsOnly)
{
    const wxString folder = wxString::FromUTF8(testsupport::MakeTempDir("reset")) + "/";
    const wxString shared = GetSharedItemsFilePath(folder);
    const wxString user = GetUserItemsFilePath(folder, GetItemsFileLoginName());
    ASSERT_TRUE(wxFileName::Mkdir(wxFileName(shared).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    // Each temporary closes its file at the end of the statement, so both texts are on disk before
    // the reset runs.
    wxFFile(shared, "w").Write("shared");
    wxFFile(user, "w").Write("user");

    const wxString key = GetProgramRegistryKey();
    EXPECT_TRUE(key.StartsWith("Software\\Velmora\\"));
    HKEY sub = nullptr;
    // The value sits two levels below the program's key, so the reset has to delete a filled
    // subtree and not just an empty key.
    ASSERT_EQ(RegistryCreateKey(HKEY_CURRENT_USER, key + "\\CommandBars\\Layout", KEY_WRITE, &sub), RegStatus::Ok);
    RegistrySetValue(sub, "State", RegistryValue::Dword(7));
    RegistryCloseKey(sub);
    HKEY other = nullptr;
    // A sibling under the same parent key shows that the deletion stops at the program's own key.
    ASSERT_EQ(RegistryCreateKey(HKEY_CURRENT_USER, "Software\\Velmora\\Another Program", KEY_WRITE, &other),
              RegStatus::Ok);
    RegistryCloseKey(other);

    std::vector<std::string> calls;
    ResetUserSettingsParts parts;
    parts.leavePlaybackMode = [&] { calls.push_back("leave"); };
    parts.postRelayout = [&] { calls.push_back("relayout"); };
    ResetBuiltInItemsAndLayout(folder, parts);

    EXPECT_EQ(calls, (std::vector<std::string>{"leave", "relayout"}));
    EXPECT_TRUE(wxFileName::FileExists(shared));
    // Where the login name leads to the shared file itself, the two paths are equal and the file
    // has to stay. With separate paths the user's file must be gone.
    EXPECT_EQ(wxFileName::FileExists(user), user == shared);
    HKEY probe = nullptr;
    EXPECT_EQ(RegistryOpenKey(HKEY_CURRENT_USER, key, KEY_READ, &probe), RegStatus::NotFound);
    RegistryCloseKey(probe);
    EXPECT_EQ(RegistryOpenKey(HKEY_CURRENT_USER, "Software\\Velmora\\Another Program", KEY_READ, &probe), RegStatus::Ok);
    RegistryCloseKey(probe);
}

TEST(SettingsServices, ClearHistoryAsksFirst)
{
    // Queued answers and recorded boxes outlive a single test, so they are emptied at both ends.
    MessageBoxTestMode::Clear();
    int cleared = 0;
    ClearHistoryParts parts;
    parts.clearRecentValueLists = [&] { ++cleared; };
    parts.clearDeckHistories = [&] { ++cleared; };
    // The answer has to be queued before the call, because ClearHistory asks and reads the reply
    // before it returns. With No neither callback may run; with Yes both do, which takes the
    // counter from 0 to 2.
    MessageBoxTestMode::QueueAnswer(IDNO);
    EXPECT_FALSE(ClearHistory(parts));
    EXPECT_EQ(cleared, 0);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Are you sure you want to clear history?");
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].type, unsigned(MB_YESNO | MB_ICONQUESTION));
    MessageBoxTestMode::QueueAnswer(IDYES);
    EXPECT_TRUE(ClearHistory(parts));
    EXPECT_EQ(cleared, 2);
    MessageBoxTestMode::Clear();
}

TEST(SettingsServices, StageDisplayShowsMovingAndWebItemsOnlyWhileItIsUp)
{
    CMediaItem video(CueTypeVideo);
    CMediaItem text(CueTypeText);
    CMediaItem web(CueTypeText);
    web.Foreground.SourceType = kSourceWeb;
    CMediaItem slideshow(CueTypePowerPoint);
    CMediaItem captureBehindText(CueTypeText);
    captureBehindText.Background.SourceType = kSourceCapture;

    // An empty source means that no stage display exists, and then even force cannot make an item
    // count.
    SetStageDisplayActiveSource({});
    for (const CMediaItem* item : {&video, &text, &web})
        for (bool force : {false, true})
            EXPECT_FALSE(IsStageDisplayItem(item, force));

    bool up = true;
    // The source captures the flag by reference and is asked at each question, so setting up to
    // false later changes the answers without registering again.
    SetStageDisplayActiveSource([&] { return up; });
    EXPECT_TRUE(IsStageDisplayItem(&video, false));
    EXPECT_TRUE(IsStageDisplayItem(&slideshow, false));
    EXPECT_TRUE(IsStageDisplayItem(&web, false));
    EXPECT_FALSE(IsStageDisplayItem(&text, false));
    EXPECT_TRUE(IsStageDisplayItem(&captureBehindText, false)) << "a moving background counts";
    // Force lets a plain text item through, but it overrides neither a null item nor, further
    // down, a display that is not up.
    EXPECT_TRUE(IsStageDisplayItem(&text, true));
    EXPECT_FALSE(IsStageDisplayItem(nullptr, true));
    up = false;
    EXPECT_FALSE(IsStageDisplayItem(&video, true));
    // The registered function refers to a local variable, so it must be removed before the test
    // returns or a later question would read a dead object.
    SetStageDisplayActiveSource({});
}

} // namespace

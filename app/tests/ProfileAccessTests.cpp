/*
 * Exercises the one application profile that all callers share, pointed either at the settings
 * file or at the registry, and the path and folder helpers it relies on. The fixture redirects
 * both stores to temporary folders through environment variables before it activates the settings
 * file. The block tests check which store is active inside and after an initializer's scope. The
 * last two tests write through the profile and then inspect the file text or the registry values
 * directly, so a matching error in writing and reading cannot hide.
 */
#include "app/ProfileAccess.h"

#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/SpecialFolders.h"

#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
namespace fs = std::filesystem;

std::string Read(const wxString& path)
{
    // Binary mode keeps line endings as stored, since callers compare whole file contents. A file
    // that cannot be opened gives an empty string.
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Fresh folders for the settings file and the registry, the program's own name, and the
// settings file active, as after start-up.
class ProfileAccessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folders and the program name have to be in place before UseIniProfile, because the
        // settings path is built under CANTIVO_COMMON_APPDATA.
        Swap("CANTIVO_COMMON_APPDATA", testsupport::MakeTempDir("common"));
        Swap("XDG_CONFIG_HOME", testsupport::MakeTempDir("config"));
        SetExecutableNameOverride("cantivo");
        MessageBoxTestMode::Clear();
        GetAppProfile().UseIniProfile();
    }
    void TearDown() override
    {
        for (const auto& [name, value] : m_saved)
            setenv(name.c_str(), value.c_str(), 1);
        SetExecutableNameOverride(wxString());
        GetAppProfile().UseIniProfile();
    }
    void Swap(const std::string& name, const std::string& value)
    {
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? old : "");
        setenv(name.c_str(), value.c_str(), 1);
    }
    static bool RegistryActive() { return GetAppProfile().IsRegistryActive(); }

    std::vector<std::pair<std::string, std::string>> m_saved;
};
} // namespace

TEST_F(ProfileAccessTest, PathsOfTheSettingsAndFolders)
{
    const wxString common = wxString::FromUTF8(std::getenv("CANTIVO_COMMON_APPDATA"));
    EXPECT_EQ(GetSettingsIniPath(), common + "/Velmora/Cantivo/cantivo.ini");
    EXPECT_EQ(GetLocalAppDataProductFolder(), wxString::FromUTF8(std::getenv("XDG_DATA_HOME")) + "/Cantivo/V4/");

    const wxString shared = GetSharedDocumentsFolder();   // .../public/Documents in tests
    // The last path component is replaced by "My Canta/", so the folder lies beside the shared
    // documents, not inside them.
    EXPECT_EQ(GetDefaultUserDataFolder(), shared.BeforeLast('/') + "/My Canta/");
    Swap("CANTIVO_PUBLIC_DOCUMENTS", "/Users/Public/Documents");
    EXPECT_EQ(GetDefaultUserDataFolder(), "/Users/Public/My Canta/");
    // Cutting "/Documents" at its last slash leaves an empty parent, and the result is still an
    // absolute path.
    Swap("CANTIVO_PUBLIC_DOCUMENTS", "/Documents");
    EXPECT_EQ(GetDefaultUserDataFolder(), "/My Canta/");
}

TEST_F(ProfileAccessTest, CreatingFolders)
{
    const wxString root = wxString::FromUTF8(testsupport::MakeTempDir("folders"));
    std::ofstream((root + "/file").utf8_string()) << "x";

    EXPECT_TRUE(CreateFolderIfMissing(root + "/one"));
    EXPECT_TRUE(CreateFolderIfMissing(root + "/one"));   // already there
    // CreateFolderIfMissing makes one level and fails when the parent "two" is missing.
    // CreateFolderPath below makes the whole chain and accepts a trailing slash.
    EXPECT_FALSE(CreateFolderIfMissing(root + "/two/three"));
    EXPECT_FALSE(CreateFolderIfMissing(root + "/file"));
    EXPECT_FALSE(CreateFolderIfMissing(""));

    EXPECT_TRUE(CreateFolderPath(root + "/two/three/four/"));
    EXPECT_TRUE(fs::is_directory((root + "/two/three/four").utf8_string()));
    EXPECT_TRUE(CreateFolderPath(root + "/two"));
    // A plain file in the middle of the path cannot hold a folder, so the call reports failure.
    EXPECT_FALSE(CreateFolderPath(root + "/file/below"));
}

TEST_F(ProfileAccessTest, SettingsFileCheckAndPreparation)
{
    EXPECT_FALSE(CheckSettingsFileExists());
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    const MessageBoxRequest& box = MessageBoxTestMode::Shown()[0];
    EXPECT_EQ(box.text, GetSettingsIniPath() + " not found.");
    // The type also carries the button bits, so the mask picks out the icon before comparing.
    EXPECT_EQ(box.type & MB_ICONMASK, static_cast<unsigned>(MB_ICONERROR));

    ASSERT_TRUE(PrepareSettingsFile());
    EXPECT_EQ(Read(GetSettingsIniPath()), "[Options]\nLanguage=9\n");
    EXPECT_TRUE(CheckSettingsFileExists());
    // The count is still 1 from the first check: finding the file shows no box.
    EXPECT_EQ(MessageBoxTestMode::Shown().size(), 1u);
}

TEST_F(ProfileAccessTest, RegistryInitializerSwitchesForTheBlock)
{
    {
        // With true, the earlier settings file becomes active again when the block ends; with
        // false, as further down, the registry stays active.
        CRegistryInitializer registry(true);
        EXPECT_TRUE(RegistryActive());
        EXPECT_EQ(GetAppProfile().GetRegistryKey(), "Velmora");
        // The profile name changes meaning with the store: the program's name for the registry,
        // the full path for the settings file.
        EXPECT_EQ(GetAppProfile().GetProfileName(), "cantivo");
    }
    EXPECT_FALSE(RegistryActive());
    EXPECT_EQ(GetAppProfile().GetProfileName(), GetSettingsIniPath());

    { CRegistryInitializer registry(false); }
    EXPECT_TRUE(RegistryActive());   // not restored
}

TEST_F(ProfileAccessTest, IniFileInitializerSwitchesBackOnlyToTheRegistry)
{
    // The test starts from the registry because the initializer switches back to that store alone.
    GetAppProfile().UseRegistryProfile();
    {
        CIniFileInitializer ini(true);
        EXPECT_FALSE(RegistryActive());
        EXPECT_EQ(GetAppProfile().GetProfileName(), GetSettingsIniPath());
    }
    EXPECT_TRUE(RegistryActive());

    { CIniFileInitializer ini(false); }
    EXPECT_FALSE(RegistryActive());

    // With the settings file already active there is nothing to switch back to.
    { CIniFileInitializer ini(true); }
    EXPECT_FALSE(RegistryActive());
    EXPECT_EQ(GetAppProfile().GetProfileName(), GetSettingsIniPath());
}

TEST_F(ProfileAccessTest, SettingsFileNameNeedsIniAfterTheFirstCharacter)
{
    // The text ".ini" or ".INI" must occur after the first character, but not necessarily at the
    // end: "a.ini.bak" counts with a match at index 1, while ".ini" matches at index 0 and does
    // not. Mixed case such as "a.Ini" is not recognised.
    const struct {
        const char* profileName;
        bool countsAsSettingsFile;
    } cases[] = {{"x.ini", true}, {"/etc/CANTIVO.INI", true}, {"a.ini.bak", true}, {".ini", false},
                 {".INI", false}, {"a.Ini", false}, {"cantivo", false}, {"", false}};
    for (const auto& c : cases) {
        // The previous case may have left the registry active. Clearing the key and then setting
        // the name puts the profile into the state under test without UseIniProfile, which would
        // set the real path.
        GetAppProfile().SetRegistryKey(wxString());
        GetAppProfile().SetProfileName(c.profileName);
        { CRegistryInitializer registry(true); }
        // Only a settings-file name is restored; the others leave the registry active.
        EXPECT_EQ(!RegistryActive(), c.countsAsSettingsFile) << c.profileName;
    }
}

TEST_F(ProfileAccessTest, ProfileGoesToTheSettingsFile)
{
    ASSERT_TRUE(PrepareSettingsFile());
    CAppProfile& profile = GetAppProfile();
    const uint8_t rect[16] = {0x3C, 0, 0, 0, 0, 0, 0, 0, 0x20, 3, 0, 0, 0x58, 2, 0, 0};
    ASSERT_TRUE(profile.WriteProfileString("Scripts", "DefaultPath", "/home/u/Scripts/Sunday.cvk"));
    ASSERT_TRUE(profile.WriteProfileInt("Options", "Maximized", 0));
    ASSERT_TRUE(profile.WriteProfileBinary("Options", "FrameRect", rect, sizeof rect));
    // Binary data is stored as two letters a byte, the low half first, counted from 'A': 0x3C
    // gives 12, 'M', and then 3, 'D'. The 16 bytes thus become 32 letters. Maximized joins the
    // existing Options section, and the new Scripts section follows at the end.
    EXPECT_EQ(Read(GetSettingsIniPath()),
              "[Options]\nLanguage=9\nMaximized=0\nFrameRect=MDAAAAAAAAAAAAAAACDAAAAAIFCAAAAA\n"
              "[Scripts]\nDefaultPath=/home/u/Scripts/Sunday.cvk\n");

    // Section and key are found regardless of case. The default of 10 differs from the stored 9,
    // so a failed lookup would show.
    EXPECT_EQ(profile.GetProfileInt("options", "language", 10), 9);
    EXPECT_EQ(profile.GetProfileString("Scripts", "DefaultPath"), "/home/u/Scripts/Sunday.cvk");
    std::vector<uint8_t> data;
    ASSERT_TRUE(profile.GetProfileBinary("Options", "FrameRect", data));
    EXPECT_EQ(data, std::vector<uint8_t>(rect, rect + 16));
    EXPECT_FALSE(profile.GetProfileBinary("Options", "Language", data));   // "9" is no binary text

    // Nothing of it reached the registry.
    HKEY key = nullptr;
    // The registry also lives in a fresh folder for this test, so finding the key would mean that
    // one of the writes above had gone there.
    EXPECT_NE(RegistryOpenKey(HKEY_CURRENT_USER, "Software\\Velmora", KEY_READ, &key), RegStatus::Ok);
}

TEST_F(ProfileAccessTest, ProfileGoesToTheRegistry)
{
    // Lives until the end of the test body, so every call below goes to the registry.
    CRegistryInitializer registry(true);
    CAppProfile& profile = GetAppProfile();
    const uint8_t bytes[] = {1, 2, 3};
    ASSERT_TRUE(profile.WriteProfileString("Layouts", "Current", "Worship"));
    ASSERT_TRUE(profile.WriteProfileInt("Layouts", "Count", -2));
    ASSERT_TRUE(profile.WriteProfileBinary("Layouts", "State", bytes, 3));

    HKEY key = nullptr;
    // The key is made up of "Software", the registry key name, the program's name and the section.
    ASSERT_EQ(RegistryOpenKey(HKEY_CURRENT_USER, "Software\\Velmora\\cantivo\\Layouts", KEY_READ, &key), RegStatus::Ok);
    RegistryValue v;
    ASSERT_EQ(RegistryQueryValue(key, "Current", &v), RegStatus::Ok);
    EXPECT_EQ(v, RegistryValue::String("Worship"));
    ASSERT_EQ(RegistryQueryValue(key, "Count", &v), RegStatus::Ok);
    // Numbers are kept as unsigned 32-bit values, so -2 is stored as 0xFFFFFFFE. GetProfileInt
    // further down turns it back into -2.
    EXPECT_EQ(v, RegistryValue::Dword(0xFFFFFFFE));
    ASSERT_EQ(RegistryQueryValue(key, "State", &v), RegStatus::Ok);
    EXPECT_EQ(v, RegistryValue::Binary(bytes, 3));
    RegistryCloseKey(key);

    EXPECT_EQ(profile.GetProfileInt("LAYOUTS", "count", 0), -2);
    EXPECT_EQ(profile.GetProfileInt("Layouts", "Current", 7), 7);   // a string without digits
    EXPECT_EQ(profile.GetProfileString("Layouts", "Current"), "Worship");
    // A stored number is not converted to text: the string read gives its default, just as for a
    // missing section.
    EXPECT_EQ(profile.GetProfileString("Layouts", "Count", "none"), "none");
    EXPECT_EQ(profile.GetProfileString("Missing", "Current", "dflt"), "dflt");
    std::vector<uint8_t> data;
    ASSERT_TRUE(profile.GetProfileBinary("Layouts", "State", data));
    EXPECT_EQ(data, std::vector<uint8_t>(bytes, bytes + 3));

    ASSERT_TRUE(profile.DeleteProfileValue("Layouts", "Current"));
    EXPECT_EQ(profile.GetProfileString("Layouts", "Current", "gone"), "gone");
    ASSERT_TRUE(profile.DeleteProfileSection("Layouts"));
    EXPECT_EQ(profile.GetProfileInt("Layouts", "Count", 5), 5);
    // The settings file was never prepared in this test, so its absence shows that none of the
    // writes or deletions created it.
    EXPECT_FALSE(fs::exists(GetSettingsIniPath().utf8_string()));
}

// Viewer records in the application: the start-up service loads their names, and their
// settings go to the registry profile, where deleting them removes what was written,
// whichever profile the program has active.
#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "app/WiringViewers.h"
#include "output/ViewerProperties.h"
#include "platform/Registry.h"
#include "platform/SpecialFolders.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Saves viewer records and looks for them in the registry profile while the settings file stays
// the active one, then deletes them and checks that their keys are gone. SetUp moves the program's
// folders to temporary places through the environment, fixes the program name and installs the
// connections into the fixture's own service table. The viewer manager is shared by the whole
// process, so TearDown takes its store and name source away again.
class WiringViewersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folders are moved before the settings file is prepared and before the registry is
        // used, so that neither touches the user's own data.
        Swap("CANTIVO_COMMON_APPDATA", testsupport::MakeTempDir("common"));
        Swap("XDG_CONFIG_HOME", testsupport::MakeTempDir("config"));
        SetExecutableNameOverride("cantivo");
        GetAppProfile().UseIniProfile();
        ASSERT_TRUE(PrepareSettingsFile());
        InstallViewerRecordConnections(m_services);
        // The workspace name becomes the first half of a viewer's section: "Standard" and
        // "Viewer1" give "Standard~Viewer1".
        GetViewerManager().SetWorkspaceNameSource([] { return wxString("Standard"); });
    }
    void TearDown() override
    {
        GetViewerManager().SetSettingsStore(nullptr);
        GetViewerManager().SetWorkspaceNameSource(nullptr);
        for (const auto& [name, value] : m_saved)
            setenv(name.c_str(), value.c_str(), 1);
        SetExecutableNameOverride(wxString());
        GetAppProfile().UseIniProfile();
    }
    void Swap(const std::string& name, const std::string& value)
    {
        const char* old = std::getenv(name.c_str());
        // The old value is copied before setenv, which may make the pointer from getenv invalid. A
        // variable that was not set gives null, from which no string can be built, so an empty
        // text is kept.
        m_saved.emplace_back(name, old ? old : "");
        setenv(name.c_str(), value.c_str(), 1);
    }
    static bool KeyExists(const wxString& path)
    {
        HKEY key = nullptr;
        const bool found = RegistryOpenKey(HKEY_CURRENT_USER, path, KEY_READ, &key) == RegStatus::Ok;
        RegistryCloseKey(key);
        return found;
    }

    CAppServices m_services;
    std::vector<std::pair<std::string, std::string>> m_saved;
};

} // namespace

TEST_F(WiringViewersTest, StartupServiceLoadsTheNames)
{
    CViewerManager& manager = GetViewerManager();
    EXPECT_EQ(m_services.PrepareViewerNames(), ServiceStatus::Done);
    EXPECT_EQ(manager.GetLayoutName(2), "Quad");
    EXPECT_EQ(manager.GetDeckName(62000), "Presentation");
}

TEST_F(WiringViewersTest, SettingsLiveInTheRegistryAndAreDeletedThere)
{
    const wxString section = "Software\\Velmora\\cantivo\\Standard~Viewer1";
    {
        CViewerProperties record(4, "Viewer1", "Lobby");
        record.Save();
    }
    // The settings file stays the active profile and holds nothing of the viewer.
    EXPECT_FALSE(GetAppProfile().IsRegistryActive());
    EXPECT_TRUE(GetAppProfile().GetProfileString("Standard~Viewer1", "Name").empty());
    ASSERT_TRUE(KeyExists(section));
    HKEY key = nullptr;
    ASSERT_EQ(RegistryOpenKey(HKEY_CURRENT_USER, section, KEY_READ, &key), RegStatus::Ok);
    RegistryValue value;
    EXPECT_EQ(RegistryQueryValue(key, "Name", &value), RegStatus::Ok);
    EXPECT_EQ(value, RegistryValue::String("Lobby"));
    EXPECT_EQ(RegistryQueryValue(key, "Type", &value), RegStatus::Ok);
    EXPECT_EQ(value, RegistryValue::Dword(1));
    EXPECT_EQ(RegistryQueryValue(key, "ViewMode03.DeckId", &value), RegStatus::Ok);
    // The deck id -1 is stored as an unsigned 32-bit value, 0xFFFFFFFF, and comes back as -1 when
    // the record is loaded below.
    EXPECT_EQ(value, RegistryValue::Dword(0xFFFFFFFFu));
    RegistryCloseKey(key);

    // Made with another name on purpose: "Lobby" can then come only from the stored settings.
    CViewerProperties reopened(1, "Viewer1", "Viewer 1");
    ASSERT_TRUE(reopened.Load());
    EXPECT_EQ(reopened.GetName(), "Lobby");
    EXPECT_EQ(reopened.GetSource(3)->GetDeckId(), -1);
    reopened.DeleteSettings();
    EXPECT_FALSE(KeyExists(section));
    EXPECT_FALSE(CViewerProperties(1, "Viewer1", "Viewer 1").Load());

    // The same with the registry already active.
    GetAppProfile().UseRegistryProfile();
    { CViewerProperties(5, "Viewer2", "Side"); }
    // The record's work must leave the active profile as it found it: the settings file in the
    // first half, the registry here.
    EXPECT_TRUE(GetAppProfile().IsRegistryActive());
    // Nobody called Save for this record, so its key shows that making and dropping a record is
    // enough to write it.
    EXPECT_TRUE(KeyExists("Software\\Velmora\\cantivo\\Standard~Viewer2"));
    { CViewerProperties(1, "Viewer2", "Viewer 2").DeleteSettings(); }
    EXPECT_FALSE(KeyExists("Software\\Velmora\\cantivo\\Standard~Viewer2"));
}

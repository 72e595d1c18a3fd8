/*
 * Checks how teamlyre settings travel between memory, a profile and a secret store. Each test
 * starts on empty in-memory stores and, except for the copy test, reaches them through one access
 * object, so Save and Load see the same data. Ordinary fields are checked under profile keys,
 * while the password is expected in the secret store and absent from the profile. A second
 * settings object does the loading where a round trip is tested, so values left in the first
 * cannot hide a failed read.
 */
#include "online/SecretStore.h"
#include "online/TeamlyreSettings.h"
#include "online/tests/TeamlyreTestSupport.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

namespace {

class TeamlyreSettingsTest : public ::testing::Test {
protected:
    // Googletest builds a new fixture for each test, so nothing saved by one test reaches the
    // next. The access object receives the address of secrets, which is a member and so lives as
    // long as the test body.
    TeamlyreSettingsTest() { access = memory.Access(&secrets); }
    CMemoryTeamlyreProfile memory;
    CMemorySecretStore secrets;
    TeamlyreProfileAccess access;
};

TEST_F(TeamlyreSettingsTest, DefaultsWhenTheProfileIsEmpty)
{
    CTeamlyreSettings settings;
    settings.Load(access);
    EXPECT_EQ(settings.m_enabled, 0);
    EXPECT_EQ(settings.m_savePassword, 1);
    EXPECT_EQ(settings.m_insertAsSection, 1);
    EXPECT_EQ(settings.GetUrl(), kTeamlyreDefaultUrl);
    EXPECT_EQ(settings.m_confirmedUrl, kTeamlyreDefaultUrl);
    EXPECT_EQ(settings.m_sectionName, "(Use set name)");
    EXPECT_TRUE(settings.m_sectionNames.empty());
    EXPECT_TRUE(settings.GetPassword().empty());
}

TEST_F(TeamlyreSettingsTest, SaveAndLoadKeepEveryFieldWithThePasswordInTheStoreOnly)
{
    CTeamlyreSettings settings;
    settings.m_enabled = 1;
    settings.m_userName = "worship";
    // The ampersand, equals sign and space must come back unchanged, so any escaping on the way
    // would fail the comparisons below.
    settings.m_password = "p&ss=w rd";
    settings.m_url = "tl.example.org";
    settings.m_insertAsSection = 0;
    settings.m_sectionName = "Evening";
    settings.m_sectionNames = {"(Use set name)", "Evening", "Morning"};
    settings.Save(access);

    EXPECT_EQ(memory.Get("Teamlyre", "Enabled"), "1");
    EXPECT_EQ(memory.Get("Teamlyre", "Name"), "worship");
    EXPECT_FALSE(memory.Has("Teamlyre", "Password"));
    EXPECT_EQ(memory.Get("Teamlyre", "URL"), "tl.example.org");
    // Section keys end in a zero-based index: three names fill TLSection0 to TLSection2.
    EXPECT_EQ(memory.Get("TeamlyreSections", "TLSection0"), "(Use set name)");
    EXPECT_EQ(memory.Get("TeamlyreSections", "TLSection2"), "Morning");
    EXPECT_EQ(secrets.Lookup(kTeamlyrePasswordSecret).value_or(""), "p&ss=w rd");

    CTeamlyreSettings loaded;
    loaded.Load(access);
    EXPECT_EQ(loaded.m_enabled, 1);
    EXPECT_EQ(loaded.GetUserName(), "worship");
    EXPECT_EQ(loaded.GetPassword(), "p&ss=w rd");
    EXPECT_EQ(loaded.GetUrl(), "tl.example.org");
    // Nothing assigned m_confirmedUrl before Save; Load fills it from the saved URL.
    EXPECT_EQ(loaded.m_confirmedUrl, "tl.example.org");
    EXPECT_EQ(loaded.m_insertAsSection, 0);
    EXPECT_EQ(loaded.m_sectionName, "Evening");
    EXPECT_EQ(loaded.m_sectionNames, settings.m_sectionNames);

    // A shorter list leaves none of the longer one behind.
    loaded.m_sectionNames = {"Only"};
    loaded.Save(access);
    CTeamlyreSettings again;
    again.Load(access);
    EXPECT_EQ(again.m_sectionNames, std::vector<wxString>{"Only"});
    EXPECT_FALSE(memory.Has("TeamlyreSections", "TLSection1"));
}

TEST_F(TeamlyreSettingsTest, ClearedSavePasswordRemovesThePasswordButKeepsItInMemory)
{
    CTeamlyreSettings settings;
    settings.m_password = "secret";
    settings.Save(access);
    // Proves the password was stored first; otherwise the later absence check would pass without
    // any removal.
    ASSERT_TRUE(secrets.Lookup(kTeamlyrePasswordSecret).has_value());
    settings.m_savePassword = 0;
    settings.Save(access);
    EXPECT_FALSE(secrets.Lookup(kTeamlyrePasswordSecret).has_value());
    EXPECT_FALSE(memory.Has("Teamlyre", "Password"));
    EXPECT_EQ(settings.GetPassword(), "secret");
    CTeamlyreSettings loaded;
    loaded.Load(access);
    EXPECT_EQ(loaded.m_savePassword, 0);
    EXPECT_TRUE(loaded.GetPassword().empty());
}

TEST_F(TeamlyreSettingsTest, APlainPasswordMovesIntoTheStoreOnFirstLoad)
{
    // Writes the key directly, because Save does not put a password there.
    memory.values.Set("Teamlyre", "Password", "old plain");
    CTeamlyreSettings settings;
    settings.Load(access);
    EXPECT_EQ(settings.GetPassword(), "old plain");
    EXPECT_FALSE(memory.Has("Teamlyre", "Password"));
    EXPECT_EQ(secrets.Lookup(kTeamlyrePasswordSecret).value_or(""), "old plain");

    // Without "save password" a plain one is only removed.
    memory.values.Set("Teamlyre", "Password", "other");
    memory.values.Set("Teamlyre", "SavePassword", "0");
    CTeamlyreSettings second;
    second.Load(access);
    // The secret store received "old plain" in the first half, yet the result is empty: with
    // SavePassword at 0, neither the old secret nor the plain "other" may surface.
    EXPECT_TRUE(second.GetPassword().empty());
    EXPECT_FALSE(memory.Has("Teamlyre", "Password"));
}

TEST_F(TeamlyreSettingsTest, CopiesCarryEveryField)
{
    CTeamlyreSettings settings;
    settings.m_userName = "a";
    settings.m_sectionNames = {"x", "y"};
    settings.m_confirmedUrl = "c";
    CTeamlyreSettings copy(settings);
    EXPECT_EQ(copy.m_sectionNames, settings.m_sectionNames);
    EXPECT_EQ(copy.m_confirmedUrl, "c");
    CTeamlyreSettings assigned;
    assigned = settings;
    EXPECT_EQ(assigned.GetUserName(), "a");
}

} // namespace

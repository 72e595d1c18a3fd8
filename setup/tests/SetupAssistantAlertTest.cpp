/*
 * Walks the registry state behind the alert question through its whole life in one test: no key,
 * key without the value, value set, value changed to 0. The steps build on each other, so their
 * order can't change.
 */
#include "setup/SetupAssistantAlert.h"

#include "platform/Registry.h"

#include <gtest/gtest.h>

namespace {

TEST(SetupAssistantAlert, AskedUntilSuppressedThenNeverAgain)
{
    // Drops what an earlier run left; a value still there would make the first question answer
    // false.
    RegistryDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Velmora\\Cantivo 4");
    EXPECT_TRUE(ShouldShowSetupAssistantAlert());   // creates the key
    HKEY key = nullptr;
    ASSERT_EQ(RegistryOpenKey(HKEY_LOCAL_MACHINE, "Software\\Velmora\\Cantivo 4", KEY_READ, &key), RegStatus::Ok);
    RegistryCloseKey(key);
    EXPECT_TRUE(ShouldShowSetupAssistantAlert());   // asked again at the next start
    SuppressSetupAssistantAlert();
    EXPECT_FALSE(ShouldShowSetupAssistantAlert());
    ASSERT_EQ(RegistryOpenKey(HKEY_LOCAL_MACHINE, "Software\\Velmora\\Cantivo 4", KEY_READ, &key), RegStatus::Ok);
    RegistryValue value;
    EXPECT_EQ(RegistryQueryValue(key, "Don't Show Setup Assistant Alert Dialog", &value), RegStatus::Ok);
    EXPECT_EQ(value.type, uint32_t(REG_DWORD));
    EXPECT_EQ(value.number, 1u);
    // Only the presence counts, not the content.
    RegistrySetValue(key, "Don't Show Setup Assistant Alert Dialog", RegistryValue::Dword(0));
    RegistryCloseKey(key);
    EXPECT_FALSE(ShouldShowSetupAssistantAlert());
}

} // namespace

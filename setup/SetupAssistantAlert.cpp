/*
 * Answers from one machine-wide registry value whether to offer the assistant, and writes that
 * value to end the offer. The query creates a missing key, while the writer only opens an existing
 * one and does nothing without it.
 */
#include "setup/SetupAssistantAlert.h"

#include "platform/Registry.h"

namespace {
constexpr const char* kKey = "Software\\Velmora\\Cantivo 4";
constexpr const char* kValue = "Don't Show Setup Assistant Alert Dialog";
} // namespace

bool ShouldShowSetupAssistantAlert()
{
    HKEY key = nullptr;
    const RegStatus opened = RegistryOpenKey(HKEY_LOCAL_MACHINE, kKey, KEY_QUERY_VALUE, &key);
    if (opened == RegStatus::Ok) {
        RegistryValue value;
        const RegStatus queried = RegistryQueryValue(key, kValue, &value);
        RegistryCloseKey(key);
        // Like a 4-byte buffer: a value that does not fit counts as absent.
        return queried != RegStatus::Ok || value.DataSize() > 4;
    }
    // Only a missing key goes on to be created; one that exists but cannot be opened answers no.
    if (opened != RegStatus::NotFound)
        return false;
    const bool created = RegistryCreateKey(HKEY_LOCAL_MACHINE, kKey, KEY_ALL_ACCESS, &key) == RegStatus::Ok;
    RegistryCloseKey(key);
    return created;
}

void SuppressSetupAssistantAlert()
{
    HKEY key = nullptr;
    if (RegistryOpenKey(HKEY_LOCAL_MACHINE, kKey, KEY_WRITE, &key) != RegStatus::Ok)
        return;
    RegistrySetValue(key, kValue, RegistryValue::Dword(1));
    RegistryCloseKey(key);
}

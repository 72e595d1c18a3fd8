// The settings and the secret store of the planning-service tests, in memory.
#pragma once

#include "online/SecretStore.h"
#include "online/TeamlyreSettings.h"
#include "platform/Profile.h"

#include <map>
#include <utility>

// Keeps secrets and profile settings in maps, so that tests can run the settings code without a
// file or a system store. A test makes the profile object, passes the result of Access to the code
// under test, then reads back with Has and Get what was written or removed. Access lends a pointer
// to the profile's own values and passes on the caller's secret store, so both must live as long
// as the access object is used.
class CMemorySecretStore : public ISecretStore {
public:
    std::optional<wxString> Lookup(const wxString& key) override
    {
        auto found = values.find(key);
        if (found == values.end())
            return std::nullopt;
        return found->second;
    }
    bool Store(const wxString& key, const wxString& value) override
    {
        // An empty value removes the key, so a later Lookup gives nullopt and not an empty string.
        if (value.empty())
            values.erase(key);
        else
            values[key] = value;
        return true;
    }
    std::map<wxString, wxString> values;
};

class CMemoryProfileValues : public IProfileValues {
public:
    wxString GetProfileString(const wxString& section, const wxString& key, const wxString& defaultValue) override
    {
        auto found = values.find({section, key});
        return found == values.end() ? defaultValue : found->second;
    }
    int GetProfileInt(const wxString& section, const wxString& key, int defaultValue) override
    {
        auto found = values.find({section, key});
        return found == values.end() ? defaultValue : CProfileFile::ParseInt(found->second, defaultValue);
    }
    bool WriteProfileString(const wxString& section, const wxString& key, const wxString& value) override
    {
        values[{section, key}] = value;
        return true;
    }
    bool WriteProfileInt(const wxString& section, const wxString& key, int value) override
    {
        // Numbers are kept as text: 7 written here reads back as "7" through GetProfileString.
        values[{section, key}] = wxString::Format("%d", value);
        return true;
    }
    void Set(const wxString& section, const wxString& key, const wxString& value) { values[{section, key}] = value; }
    std::map<std::pair<wxString, wxString>, wxString> values;
};

// One at a time: the removal functions reach it through a static.
class CMemoryTeamlyreProfile {
public:
    CMemoryTeamlyreProfile() { Current() = this; }
    ~CMemoryTeamlyreProfile() { Current() = nullptr; }

    TeamlyreProfileAccess Access(ISecretStore* secrets)
    {
        TeamlyreProfileAccess access;
        access.values = &values;
        access.secrets = secrets;
        // Neither remover captures anything; each looks up the current profile when it is called,
        // so the profile must still exist then.
        access.deleteValue = [](const wxString& section, const wxString& key) {
            Current()->values.values.erase({section, key});
        };
        access.deleteSection = [](const wxString& section) {
            auto& all = Current()->values.values;
            // Erasing returns the next position, so each pass moves on exactly once and an erased
            // iterator is not advanced.
            for (auto it = all.begin(); it != all.end();)
                it = it->first.first == section ? all.erase(it) : std::next(it);
        };
        return access;
    }
    bool Has(const wxString& section, const wxString& key) const { return values.values.count({section, key}) != 0; }
    wxString Get(const wxString& section, const wxString& key) const
    {
        // A missing key and a stored empty text both give an empty string here; Has tells them
        // apart.
        auto found = values.values.find({section, key});
        return found == values.values.end() ? wxString() : found->second;
    }

    CMemoryProfileValues values;

private:
    static CMemoryTeamlyreProfile*& Current()
    {
        static CMemoryTeamlyreProfile* current = nullptr;
        return current;
    }
};

// Where the program keeps its settings, and the application profile that reads and
// writes them. The profile points either at the settings file (an INI file shared by all
// users of the computer) or at the maker's key in the current user's registry.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Profile.h"

// Common application data + "/Velmora/Cantivo/" + the executable's name + ".ini".
wxString GetSettingsIniPath();
// Local application data + "/Cantivo/V4/".
wxString GetLocalAppDataProductFolder();
// The remote-control server's folder ("Server/" in the one above): the snapshots of
// the output and the stage display and the cue preview pictures.
wxString GetRemoteServerFolder();
// The parent of the shared documents folder + "/My Canta/".
wxString GetDefaultUserDataFolder();
// Each is empty when the folder it builds on cannot be obtained.

// One folder; true when it was made or is there already.
bool CreateFolderIfMissing(const wxString& path);
// The folder with all its missing parents; true when it exists afterwards.
bool CreateFolderPath(const wxString& path);

// True when the settings file exists; otherwise shows its path followed by " not found."
// (the program cannot start without it).
bool CheckSettingsFileExists();
// Creates the settings folder and an initial settings file when there is none (the
// installer's part). False, with the reason in error, when that fails.
bool PrepareSettingsFile(wxString* error = nullptr);

// The application profile, as the application object of the framework holds it: a
// registry key (empty while the settings file is active) and a profile name (the
// settings file's path, or the program's subkey below the maker's key).
class CAppProfile : public IProfileValues {
public:
    CAppProfile();
    ~CAppProfile();
    CAppProfile(const CAppProfile&) = delete;
    CAppProfile& operator=(const CAppProfile&) = delete;

    // The maker's name; values then live under "Software\<key>\<profile name>".
    void SetRegistryKey(const wxString& key);
    void SetProfileName(const wxString& name);
    const wxString& GetRegistryKey() const { return m_registryKey; }
    const wxString& GetProfileName() const { return m_profileName; }
    bool IsRegistryActive() const { return !m_registryKey.empty(); }

    // The two switches: the maker's key with the executable's name, or no key with the
    // settings file.
    void UseRegistryProfile();
    void UseIniProfile();

    wxString GetProfileString(const wxString& section, const wxString& key,
                              const wxString& defaultValue = wxString()) override;
    int GetProfileInt(const wxString& section, const wxString& key, int defaultValue) override;
    // False (and data emptied) when the value is absent or not binary data.
    bool GetProfileBinary(const wxString& section, const wxString& key, std::vector<uint8_t>& data);
    // False when the value could not be stored.
    bool WriteProfileString(const wxString& section, const wxString& key, const wxString& value) override;
    bool WriteProfileInt(const wxString& section, const wxString& key, int value) override;
    bool WriteProfileBinary(const wxString& section, const wxString& key, const void* data, size_t size);
    bool DeleteProfileValue(const wxString& section, const wxString& key);
    bool DeleteProfileSection(const wxString& section);

    // The registry path of a section while the registry is active.
    wxString GetSectionKeyPath(const wxString& section) const;

private:
    CProfileFile* IniFile();

    wxString m_registryKey;
    wxString m_profileName;
    std::unique_ptr<CProfileFile> m_iniFile;
};

// The program's one profile.
CAppProfile& GetAppProfile();

// Switches the profile to the settings file for the length of a block.
class CIniFileInitializer {
public:
    explicit CIniFileInitializer(bool restore = true);
    virtual ~CIniFileInitializer();
    CIniFileInitializer(const CIniFileInitializer&) = delete;
    CIniFileInitializer& operator=(const CIniFileInitializer&) = delete;

private:
    bool m_registryWasActive;
    wxString m_profileName;
};

// Switches the profile to the registry for the length of a block.
class CRegistryInitializer {
public:
    explicit CRegistryInitializer(bool restore = true);
    virtual ~CRegistryInitializer();
    CRegistryInitializer(const CRegistryInitializer&) = delete;
    CRegistryInitializer& operator=(const CRegistryInitializer&) = delete;

private:
    bool m_settingsFileWasActive;
};

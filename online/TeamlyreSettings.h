// What the program needs to reach the Teamlyre planning service (its address, the
// operator's user name and password) and how a set dropped into the script arrives (as
// a section, under which default name). The application keeps one record, read from the
// settings when the main window is set up and written back when it goes.
// The password never goes to the settings file: it lives in the secret store of the
// online services, and only while "Save password" is set.
#pragma once

#include <wx/string.h>

#include <vector>

class IProfileValues;
class ISecretStore;

// How the record reaches the settings: the values, how a single value and a whole
// section are removed, and the secret store that keeps the password (null: the
// program's store).
struct TeamlyreProfileAccess {
    IProfileValues* values = nullptr;
    void (*deleteValue)(const wxString& section, const wxString& key) = nullptr;
    void (*deleteSection)(const wxString& section) = nullptr;
    ISecretStore* secrets = nullptr;
};
// Installed at start-up; the parameterless Load and Save use it.
void SetTeamlyreProfileAccess(const TeamlyreProfileAccess& access);
const TeamlyreProfileAccess& GetTeamlyreProfileAccess();

inline constexpr const char* kTeamlyreSection = "Teamlyre";
inline constexpr const char* kTeamlyreSectionsSection = "TeamlyreSections";
// The secret store's name of the password.
inline constexpr const char* kTeamlyrePasswordSecret = "TeamlyrePassword";
// The service's address (a host name) and its web site: placeholders, as the other
// services' addresses are, until the real ones are known; the address is a setting.
inline constexpr const char* kTeamlyreDefaultUrl = "www.teamlyre.example";
inline constexpr const char* kTeamlyreWebSite = "https://www.teamlyre.example";

enum : unsigned {
    IDS_TL_USE_SET_NAME = 60186,
    IDS_TL_MUSIC_SET = 60187,
    IDS_TL_WORSHIP_SET = 60188,
};

class CTeamlyreSettings {
public:
    CTeamlyreSettings();
    CTeamlyreSettings(const CTeamlyreSettings&) = default;
    CTeamlyreSettings& operator=(const CTeamlyreSettings&) = default;
    virtual ~CTeamlyreSettings() = default;

    void Load();
    void Save() const;
    void Load(const TeamlyreProfileAccess& access);
    void Save(const TeamlyreProfileAccess& access) const;

    const wxString& GetUserName() const { return m_userName; }
    const wxString& GetPassword() const { return m_password; }
    const wxString& GetUrl() const { return m_url; }

    int m_enabled = 0;
    wxString m_userName;
    wxString m_password;
    int m_savePassword = 1;
    // The address as loaded or as last confirmed in the Change URL dialog.
    wxString m_confirmedUrl;
    wxString m_url;
    int m_insertAsSection = 1;
    wxString m_sectionName;
    std::vector<wxString> m_sectionNames;
};

// The application's planning-service settings.
CTeamlyreSettings& TheTeamlyreSettings();

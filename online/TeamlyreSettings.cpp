/*
 * Holds the planning-service settings in memory and moves them between that record and the
 * program's profile. SetTeamlyreProfileAccess has to come first: the parameterless Load and Save
 * hand the access it stored to the overloads that do the work. Load and Save mirror each other key
 * by key, so a key renamed in one has to be renamed in the other. The password goes its own way
 * through the secret store, and the section names form a numbered list in a separate section.
 */
#include "online/TeamlyreSettings.h"

#include "base/GlobalHelpers.h"
#include "online/SecretStore.h"
#include "platform/Profile.h"

namespace {

TeamlyreProfileAccess g_access;

const char* const kSectionKeyPrefix = "TLSection";

} // namespace

void SetTeamlyreProfileAccess(const TeamlyreProfileAccess& access)
{
    // The struct is copied but what it points to is not owned here, so the profile and the store
    // must outlive the last Load or Save.
    g_access = access;
}

const TeamlyreProfileAccess& GetTeamlyreProfileAccess()
{
    return g_access;
}

CTeamlyreSettings::CTeamlyreSettings()
    : m_confirmedUrl(kTeamlyreDefaultUrl), m_url(kTeamlyreDefaultUrl), m_sectionName(LoadResString(IDS_TL_USE_SET_NAME))
{
}

void CTeamlyreSettings::Load()
{
    Load(g_access);
}

void CTeamlyreSettings::Save() const
{
    Save(g_access);
}

void CTeamlyreSettings::Load(const TeamlyreProfileAccess& access)
{
    IProfileValues* profile = access.values;
    // Without a profile the record keeps the values it already has.
    if (!profile)
        return;
    const wxString section = kTeamlyreSection;
    m_enabled = profile->GetProfileInt(section, "Enabled", 0);
    m_userName = profile->GetProfileString(section, "Name");
    m_savePassword = profile->GetProfileInt(section, "SavePassword", 1);
    ISecretStore& store = access.secrets ? *access.secrets : GetSecretStore();
    if (m_savePassword) {
        // A password an older version kept in the settings file moves into the store.
        m_password = ReadSecretMovingPlainValue(store, kTeamlyrePasswordSecret, profile, section, "Password",
                                                access.deleteValue);
    } else {
        // The store is left alone here; the next Save has nothing to keep and overwrites a stored
        // password with an empty text.
        m_password.clear();
        if (!profile->GetProfileString(section, "Password").empty())
            RemovePlainValue(profile, section, "Password", access.deleteValue);
    }
    m_url = profile->GetProfileString(section, "URL", kTeamlyreDefaultUrl);
    m_confirmedUrl = m_url;
    m_insertAsSection = profile->GetProfileInt(section, "InsertAsSection", 1);
    m_sectionName = profile->GetProfileString(section, "SectionName", LoadResString(IDS_TL_USE_SET_NAME));
    // The names were written from index 0 upward into an emptied section.
    m_sectionNames.clear();
    // The first empty value ends the list, so a name must not be empty: A, empty, C would come
    // back as A alone.
    for (int index = 0;; ++index) {
        const wxString name =
            profile->GetProfileString(kTeamlyreSectionsSection, wxString::Format("%s%i", kSectionKeyPrefix, index));
        if (name.empty())
            break;
        m_sectionNames.push_back(name);
    }
}

void CTeamlyreSettings::Save(const TeamlyreProfileAccess& access) const
{
    IProfileValues* profile = access.values;
    if (!profile)
        return;
    const wxString section = kTeamlyreSection;
    profile->WriteProfileInt(section, "Enabled", m_enabled);
    profile->WriteProfileString(section, "Name", m_userName);
    // Never in the settings file; in the store only while it is to be kept.
    ISecretStore& store = access.secrets ? *access.secrets : GetSecretStore();
    const wxString kept = m_savePassword ? m_password : wxString();
    // A missing secret counts as empty, so the store is written only when its content would
    // change.
    if (store.Lookup(kTeamlyrePasswordSecret).value_or(wxString()) != kept)
        store.Store(kTeamlyrePasswordSecret, kept);
    if (!profile->GetProfileString(section, "Password").empty())
        RemovePlainValue(profile, section, "Password", access.deleteValue);
    profile->WriteProfileInt(section, "SavePassword", m_savePassword);
    profile->WriteProfileString(section, "URL", m_url);
    profile->WriteProfileInt(section, "InsertAsSection", m_insertAsSection);
    profile->WriteProfileString(section, "SectionName", m_sectionName);
    // Clearing comes before writing, so that a shorter list leaves no old names behind. Without
    // deleteSection, going from five names to two empties TLSection2; TLSection3 and TLSection4
    // stay, but Load stops before them.
    if (access.deleteSection)
        access.deleteSection(kTeamlyreSectionsSection);
    for (size_t index = 0; index < m_sectionNames.size(); ++index)
        profile->WriteProfileString(kTeamlyreSectionsSection,
                                    wxString::Format("%s%i", kSectionKeyPrefix, static_cast<int>(index)),
                                    m_sectionNames[index]);
    // Without a way to drop the section, the names of a longer list written earlier
    // are ended by an empty value.
    if (!access.deleteSection)
        profile->WriteProfileString(kTeamlyreSectionsSection,
                                    wxString::Format("%s%i", kSectionKeyPrefix, static_cast<int>(m_sectionNames.size())),
                                    wxString());
}

CTeamlyreSettings& TheTeamlyreSettings()
{
    // Built on the first call, so the constructor's string lookup does not run during static
    // initialization.
    static CTeamlyreSettings settings;
    return settings;
}

/*
 * Works out where settings and data live and gives the program one settings store with two back
 * ends, an INI file and the per-user registry. CAppProfile keeps a registry key and a profile
 * name; each read, write or delete asks IsRegistryActive and goes either to IniFile() or to a
 * ProfileKey opened for that call. UseIniProfile and UseRegistryProfile switch the shared object
 * from GetAppProfile, and the two initializer classes do so for a scope. PrepareSettingsFile
 * creates the INI file if it is missing.
 */
#include "app/ProfileAccess.h"

#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "platform/SpecialFolders.h"

#include <wx/filename.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace {
// The maker's name: the registry key of the program's per-user settings.
const char* const kMakerName = "Velmora";

// A key of the registry profile, closed with the object.
class ProfileKey {
public:
    enum Mode { Read, Write, Delete };
    ProfileKey(const wxString& path, Mode mode)
    {
        // Only Write creates a missing key. Read and Delete just open it, so looking up or
        // deleting a value does not leave empty sections behind. Callers must test Get() for null
        // before using the key.
        if (mode == Write)
            RegistryCreateKey(HKEY_CURRENT_USER, path, KEY_WRITE | KEY_QUERY_VALUE, &m_key);
        else
            RegistryOpenKey(HKEY_CURRENT_USER, path, mode == Read ? KEY_READ : KEY_READ | KEY_SET_VALUE, &m_key);
    }
    ~ProfileKey() { RegistryCloseKey(m_key); }
    // A copy would close the same handle a second time.
    ProfileKey(const ProfileKey&) = delete;
    ProfileKey& operator=(const ProfileKey&) = delete;
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

bool IsDirectory(const wxString& path)
{
    struct stat st {};
    // stat follows links, so a link to a folder counts as a folder.
    return ::stat(path.utf8_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

wxString GetSettingsIniPath()
{
    const wxString folder = GetCommonAppDataFolder();
    if (folder.empty())
        return wxString();
    // The ".ini" ending matters beyond the name: IsSettingsFileName recognises the INI profile by
    // it.
    return folder + "/Velmora/Cantivo/" + GetExecutableName() + ".ini";
}

wxString GetLocalAppDataProductFolder()
{
    const wxString folder = GetLocalAppDataFolder();
    // The path ends in a slash because callers append to it directly, as GetRemoteServerFolder
    // does with "Server/".
    return folder.empty() ? wxString() : folder + "/Cantivo/V4/";
}

wxString GetRemoteServerFolder()
{
    const wxString product = GetLocalAppDataProductFolder();
    return product.empty() ? wxString() : product + "Server/";
}

wxString GetDefaultUserDataFolder()
{
    const wxString shared = GetSharedDocumentsFolder();
    const size_t slash = shared.rfind('/');
    if (shared.empty() || slash == wxString::npos)
        return wxString();
    // Keeps everything up to the last slash, so the folder lies beside the shared documents
    // folder: "/srv/Documents" gives "/srv/My Canta/".
    return shared.Left(slash + 1) + "My Canta/";
}

// Makes one level only, so the parent must exist; CreateFolderPath makes the whole chain.
bool CreateFolderIfMissing(const wxString& path)
{
    if (path.empty())
        return false;
    // Creating first and asking afterwards leaves no gap in which another process could make the
    // folder between a test and the call.
    if (::mkdir(path.utf8_str(), 0777) == 0)
        return true;
    // EEXIST is also reported when a plain file has this name, hence the second test. errno must
    // be read before IsDirectory, whose stat call may change it.
    return errno == EEXIST && IsDirectory(path);
}

bool CreateFolderPath(const wxString& path)
{
    if (path.empty())
        return false;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path.utf8_string()), ec);
    // The error code is not consulted: what counts is whether the folder is there afterwards,
    // whoever made it.
    return IsDirectory(path);
}

bool CheckSettingsFileExists()
{
    const wxString path = GetSettingsIniPath();
    if (!path.empty() && wxFileName::FileExists(path))
        return true;
    MessageBoxRequest request;
    request.caption = "Cantivo";
    request.text = path + " not found.";
    request.type = MB_OK | MB_ICONERROR;
    PlatformMessageBox(request);
    return false;
}

bool PrepareSettingsFile(wxString* error)
{
    const wxString path = GetSettingsIniPath();
    if (path.empty()) {
        if (error)
            *error = "The common application data folder cannot be found.";
        return false;
    }
    const wxString folder = path.BeforeLast('/');
    if (!CreateFolderPath(folder)) {
        if (error)
            *error = "Cannot create the folder " + folder;
        return false;
    }
    CProfileFile file(path);
    if (file.Exists())
        return true;
    // Writing one value brings the file into being. An existing file has already returned above,
    // so its language setting is not overwritten.
    if (!file.WriteInt("Options", "Language", 9)) {
        if (error)
            *error = file.GetLastError();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

CAppProfile::CAppProfile() = default;
CAppProfile::~CAppProfile() = default;

void CAppProfile::SetRegistryKey(const wxString& key) { m_registryKey = key; }

void CAppProfile::SetProfileName(const wxString& name) { m_profileName = name; }

// Key and name change together because the name has two meanings: GetSectionKeyPath uses it as one
// part of a registry path, while IniFile takes it as the path of a file.
void CAppProfile::UseRegistryProfile()
{
    m_registryKey = kMakerName;
    m_profileName = GetExecutableName();
}

void CAppProfile::UseIniProfile()
{
    m_registryKey.clear();
    m_profileName = GetSettingsIniPath();
}

wxString CAppProfile::GetSectionKeyPath(const wxString& section) const
{
    // With the key "Velmora", a profile named "App" and the section "Options" this gives
    // Software\Velmora\App\Options.
    return "Software\\" + m_registryKey + "\\" + m_profileName + "\\" + section;
}

CProfileFile* CAppProfile::IniFile()
{
    if (m_profileName.empty())
        return nullptr;
    // The file object is kept between calls and replaced only when the profile name has changed.
    // It stays owned by this class, so a pointer from here must not be held across a switch of
    // profile.
    if (!m_iniFile || m_iniFile->GetPath() != m_profileName)
        m_iniFile = std::make_unique<CProfileFile>(m_profileName);
    return m_iniFile.get();
}

wxString CAppProfile::GetProfileString(const wxString& section, const wxString& key, const wxString& defaultValue)
{
    if (!IsRegistryActive()) {
        CProfileFile* file = IniFile();
        return file ? file->GetString(section, key, defaultValue) : defaultValue;
    }
    ProfileKey regKey(GetSectionKeyPath(section), ProfileKey::Read);
    RegistryValue value;
    // A value of another type is treated like a missing one, so a number stored under this key
    // gives the default.
    if (!regKey.Get() || RegistryQueryValue(regKey.Get(), key, &value) != RegStatus::Ok || value.type != REG_SZ)
        return defaultValue;
    return value.text;
}

int CAppProfile::GetProfileInt(const wxString& section, const wxString& key, int defaultValue)
{
    if (!IsRegistryActive()) {
        CProfileFile* file = IniFile();
        return file ? file->GetInt(section, key, defaultValue) : defaultValue;
    }
    ProfileKey regKey(GetSectionKeyPath(section), ProfileKey::Read);
    RegistryValue value;
    if (!regKey.Get() || RegistryQueryValue(regKey.Get(), key, &value) != RegStatus::Ok)
        return defaultValue;
    // The cast undoes the one in WriteProfileInt, so negative numbers survive: -1 is stored as
    // 4294967295 and read back as -1.
    if (value.type == REG_DWORD)
        return static_cast<int>(value.number);
    // Numbers stored as text are accepted too and parsed by CProfileFile::ParseInt.
    if (value.type == REG_SZ)
        return CProfileFile::ParseInt(value.text, defaultValue);
    return defaultValue;
}

bool CAppProfile::GetProfileBinary(const wxString& section, const wxString& key, std::vector<uint8_t>& data)
{
    // Cleared first, so a failed read leaves the vector empty and not with the caller's old bytes.
    data.clear();
    if (!IsRegistryActive()) {
        CProfileFile* file = IniFile();
        const auto bytes = file ? file->GetBinary(section, key) : std::nullopt;
        // No value and an empty value differ: only the first returns false.
        if (!bytes)
            return false;
        data = *bytes;
        return true;
    }
    ProfileKey regKey(GetSectionKeyPath(section), ProfileKey::Read);
    RegistryValue value;
    if (!regKey.Get() || RegistryQueryValue(regKey.Get(), key, &value) != RegStatus::Ok || value.type != REG_BINARY)
        return false;
    data = value.data;
    return true;
}

bool CAppProfile::WriteProfileString(const wxString& section, const wxString& key, const wxString& value)
{
    if (!IsRegistryActive()) {
        CProfileFile* file = IniFile();
        return file && file->WriteString(section, key, value);
    }
    // Write mode creates the section's key when needed, so the first value of a new section needs
    // no preparation.
    ProfileKey regKey(GetSectionKeyPath(section), ProfileKey::Write);
    return regKey.Get() && RegistrySetValue(regKey.Get(), key, RegistryValue::String(value)) == RegStatus::Ok;
}

bool CAppProfile::WriteProfileInt(const wxString& section, const wxString& key, int value)
{
    if (!IsRegistryActive()) {
        CProfileFile* file = IniFile();
        return file && file->WriteInt(section, key, value);
    }
    ProfileKey regKey(GetSectionKeyPath(section), ProfileKey::Write);
    return regKey.Get() &&
           RegistrySetValue(regKey.Get(), key, RegistryValue::Dword(static_cast<uint32_t>(value))) == RegStatus::Ok;
}

bool CAppProfile::WriteProfileBinary(const wxString& section, const wxString& key, const void* data, size_t size)
{
    if (!IsRegistryActive()) {
        CProfileFile* file = IniFile();
        return file && file->WriteBinary(section, key, data, size);
    }
    ProfileKey regKey(GetSectionKeyPath(section), ProfileKey::Write);
    return regKey.Get() && RegistrySetValue(regKey.Get(), key, RegistryValue::Binary(data, size)) == RegStatus::Ok;
}

bool CAppProfile::DeleteProfileValue(const wxString& section, const wxString& key)
{
    if (!IsRegistryActive()) {
        CProfileFile* file = IniFile();
        return file && file->DeleteKey(section, key);
    }
    ProfileKey regKey(GetSectionKeyPath(section), ProfileKey::Delete);
    // A key that cannot be opened is taken as having nothing to delete, in line with NotFound
    // below: deleting what is not there succeeds.
    if (!regKey.Get())
        return true;
    const RegStatus status = RegistryDeleteValue(regKey.Get(), key);
    return status == RegStatus::Ok || status == RegStatus::NotFound;
}

bool CAppProfile::DeleteProfileSection(const wxString& section)
{
    if (!IsRegistryActive()) {
        CProfileFile* file = IniFile();
        return file && file->DeleteSection(section);
    }
    CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, GetSectionKeyPath(section));
    HKEY key = nullptr;
    // Success is judged by trying to open the section after the deletion, not by a result of
    // DeleteKeyTree. A section that never existed therefore counts as deleted.
    const bool gone = RegistryOpenKey(HKEY_CURRENT_USER, GetSectionKeyPath(section), KEY_READ, &key) != RegStatus::Ok;
    RegistryCloseKey(key);
    return gone;
}

CAppProfile& GetAppProfile()
{
    // Created at the first call and shared by all callers, so switching the profile through one
    // reference changes the store for everyone.
    static CAppProfile profile;
    return profile;
}

// ---------------------------------------------------------------------------

CIniFileInitializer::CIniFileInitializer(bool restore)
    : m_registryWasActive(restore && GetAppProfile().IsRegistryActive()),
      m_profileName(GetAppProfile().GetProfileName())
{
    // The initializers above have already noted whether the registry was active; after this call
    // that could no longer be found out.
    GetAppProfile().UseIniProfile();
}

CIniFileInitializer::~CIniFileInitializer()
{
    // Goes back only if restore was asked for and the registry was active at the start; otherwise
    // the INI profile stays in use after the scope. The return sets the standard key and name, not
    // names set by hand before.
    if (m_registryWasActive)
        GetAppProfile().UseRegistryProfile();
}

namespace {
// The settings file is active when the profile name holds ".ini" or ".INI" after its
// first character.
bool IsSettingsFileName(const wxString& name)
{
    // The search starts at index 1, so "a.ini" matches and a bare ".ini" does not. The text may
    // stand anywhere after that, and a mixed spelling such as ".Ini" is not recognised.
    return name.find(".ini", 1) != wxString::npos || name.find(".INI", 1) != wxString::npos;
}
} // namespace

CRegistryInitializer::CRegistryInitializer(bool restore)
{
    // Read before the profile is switched, because UseRegistryProfile replaces the name being
    // tested.
    const bool settingsFile = IsSettingsFileName(GetAppProfile().GetProfileName());
    m_settingsFileWasActive = restore && settingsFile;
    if (!settingsFile)
        GetAppProfile().UseIniProfile();
    GetAppProfile().UseRegistryProfile();
}

CRegistryInitializer::~CRegistryInitializer()
{
    // The counterpart of the INI version: the settings file comes back only if it was active and
    // restore was true; otherwise the registry stays in use.
    if (m_settingsFileWasActive)
        GetAppProfile().UseIniProfile();
}

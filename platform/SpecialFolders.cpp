/*
 * Works out folders by trying an environment variable first and a place below the home folder
 * second, and finds the program's own file through the /proc/self/exe link. A failed step is
 * passed up as an empty string, which the next step tests to pick its fallback or to give up. The
 * one piece of state is the executable name override, a plain global without a lock.
 */
#include "platform/SpecialFolders.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace {
wxString g_executableNameOverride;

// Unset and empty variables both count as absent, as the XDG rules have it.
wxString FromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return wxString();
    wxString folder = wxString::FromUTF8(value);
    // "/data//" becomes "/data", while the length test leaves a lone "/" standing for the root.
    while (folder.length() > 1 && folder.Last() == '/')
        folder.RemoveLast();
    return folder;
}

wxString HomeFolder()
{
    wxString home = FromEnvironment("HOME");
    if (home.empty()) {
        // The user database stands in when HOME is unset or empty.
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
            home = wxString::FromUTF8(pw->pw_dir);
    }
    return home;
}

wxString EnvironmentOrHome(const char* variable, const char* belowHome)
{
    const wxString folder = FromEnvironment(variable);
    if (!folder.empty())
        return folder;
    const wxString home = HomeFolder();
    // Without this test an unknown home would give "/.config", a folder at the root.
    return home.empty() ? wxString() : home + "/" + belowHome;
}

wxString ProgramFile()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? wxString() : ProgramFileOfLink(exe.string());
}
} // namespace

wxString ProgramFileOfLink(const std::string& link)
{
    // A program file replaced while it runs (an update) reads back with the kernel's mark
    // after it; without it the settings stay under the program's own name.
    static const std::string kReplacedMark = " (deleted)";
    std::string file = link;
    // "/opt/cantivo (deleted)" becomes "/opt/cantivo"; a text that is nothing but the mark is left
    // whole.
    if (file.size() > kReplacedMark.size() &&
        file.compare(file.size() - kReplacedMark.size(), kReplacedMark.size(), kReplacedMark) == 0)
        file.resize(file.size() - kReplacedMark.size());
    return wxString::FromUTF8(file);
}

wxString GetCommonAppDataFolder()
{
    const wxString folder = FromEnvironment("CANTIVO_COMMON_APPDATA");
    return folder.empty() ? GetLocalAppDataFolder() : folder;
}

wxString GetUserAppDataFolder() { return EnvironmentOrHome("XDG_CONFIG_HOME", ".config"); }

wxString GetLocalAppDataFolder() { return EnvironmentOrHome("XDG_DATA_HOME", ".local/share"); }

wxString GetDocumentsFolder() { return EnvironmentOrHome("XDG_DOCUMENTS_DIR", "Documents"); }

wxString GetSharedDocumentsFolder()
{
    const wxString folder = FromEnvironment("CANTIVO_PUBLIC_DOCUMENTS");
    return folder.empty() ? GetDocumentsFolder() : folder;
}

wxString GetProgramFolder()
{
    const wxString file = ProgramFile();
    const size_t slash = file.rfind('/');
    if (slash == wxString::npos)
        return wxString();
    // For "/cantivo" the slash is at 0 and Left(0) would be empty, which means that no folder was
    // found.
    return slash == 0 ? wxString("/") : file.Left(slash);
}

wxString GetExecutableName()
{
    if (!g_executableNameOverride.empty())
        return g_executableNameOverride;
    const wxString file = ProgramFile();
    wxString name = file.AfterLast('/');
    const size_t dot = name.rfind('.');
    // "cantivo.bin" gives "cantivo", but a leading dot belongs to the name, so ".cantivo" is not
    // cut down to nothing.
    if (dot != wxString::npos && dot > 0)
        name.Truncate(dot);
    // Without /proc the name is the program's own.
    return name.empty() ? wxString("cantivo") : name;
}

void SetExecutableNameOverride(const wxString& name) { g_executableNameOverride = name; }

/*
 * Checks how the folder functions choose a path: from an environment variable when it is set and
 * not empty, otherwise from a fallback that ends at the home folder. A table of cases drives one
 * loop, and ScopedEnvironment gives each case a cleared environment and undoes it before the next.
 * A second test covers the program's own folder and name, including the override of the name.
 */
#include "platform/SpecialFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <map>
#include <optional>
#include <string>

namespace {
// Sets variables for one test and puts the old values back afterwards.
class ScopedEnvironment {
public:
    // A null value removes the variable. The old value is saved only at the first call for a name,
    // so setting HOME twice still restores what was there before this object.
    void Set(const char* name, const char* value)
    {
        if (!m_saved.count(name)) {
            // The text is copied into a std::string because a later setenv may invalidate the
            // pointer std::getenv returned.
            const char* old = std::getenv(name);
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    // nullopt records a variable that was not set, which is different from one set to an empty
    // string.
    std::map<std::string, std::optional<std::string>> m_saved;
};

// The variables cleared before each case, so that the settings of whoever runs the tests cannot
// decide a result. A case that uses a new variable needs it listed here.
const char* const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR",
                                  "CANTIVO_COMMON_APPDATA", "CANTIVO_PUBLIC_DOCUMENTS"};
} // namespace

TEST(SpecialFolders, FollowTheEnvironmentThenTheHomeFolder)
{
    struct Case {
        const char* what;
        std::map<std::string, const char*> env;
        wxString (*folder)();
        const char* expected;
    };
    // The first case sets two variables to show which one wins, and its trailing slash must be
    // gone from the result.
    const Case cases[] = {
        {"common from its own variable", {{"CANTIVO_COMMON_APPDATA", "/srv/common/"}, {"XDG_DATA_HOME", "/d"}},
         &GetCommonAppDataFolder, "/srv/common"},
        {"common from XDG data", {{"XDG_DATA_HOME", "/d"}}, &GetCommonAppDataFolder, "/d"},
        {"common from home", {}, &GetCommonAppDataFolder, "/home/u/.local/share"},
        {"common: empty variable is unset", {{"CANTIVO_COMMON_APPDATA", ""}}, &GetCommonAppDataFolder,
         "/home/u/.local/share"},
        {"user from XDG config", {{"XDG_CONFIG_HOME", "/c"}}, &GetUserAppDataFolder, "/c"},
        {"user from home", {}, &GetUserAppDataFolder, "/home/u/.config"},
        {"local from XDG data", {{"XDG_DATA_HOME", "/d"}}, &GetLocalAppDataFolder, "/d"},
        {"local from home", {}, &GetLocalAppDataFolder, "/home/u/.local/share"},
        {"documents from XDG", {{"XDG_DOCUMENTS_DIR", "/docs"}}, &GetDocumentsFolder, "/docs"},
        {"documents from home", {}, &GetDocumentsFolder, "/home/u/Documents"},
        {"public from its own variable", {{"CANTIVO_PUBLIC_DOCUMENTS", "/pub/Docs"}}, &GetSharedDocumentsFolder,
         "/pub/Docs"},
        {"public falls back to documents", {{"XDG_DOCUMENTS_DIR", "/docs"}}, &GetSharedDocumentsFolder, "/docs"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that its destructor runs after each case.
        ScopedEnvironment env;
        for (const char* name : kVariables)
            env.Set(name, nullptr);
        // HOME was cleared with the rest and gets a fixed value here; the case's own variables
        // come last and could override it.
        env.Set("HOME", "/home/u");
        for (const auto& [name, value] : c.env)
            env.Set(name.c_str(), value);
        EXPECT_EQ(c.folder(), c.expected) << c.what;
    }
}

// Linux adds " (deleted)" to a process's executable link once the file is gone. Only an ending of
// that kind is cut: the folder "/opt/a (deleted)" keeps its name.
TEST(SpecialFolders, ProgramFolderAndName)
{
    const wxString folder = GetProgramFolder();
    EXPECT_TRUE(folder.EndsWith("/bin")) << folder;
    EXPECT_EQ(GetExecutableName(), "platform_tests");
    SetExecutableNameOverride("cantivo");
    EXPECT_EQ(GetExecutableName(), "cantivo");
    // An empty override brings the real name back.
    SetExecutableNameOverride(wxString());
    EXPECT_EQ(GetExecutableName(), "platform_tests");

    // A program updated while it runs keeps its name (and with it its settings).
    for (const auto& [link, file] : std::initializer_list<std::pair<const char*, const char*>>{
             {"/opt/cantivo/bin/cantivo (deleted)", "/opt/cantivo/bin/cantivo"},
             {"/opt/cantivo/bin/cantivo", "/opt/cantivo/bin/cantivo"},
             {"/opt/a (deleted)/cantivo", "/opt/a (deleted)/cantivo"}})
        EXPECT_EQ(ProgramFileOfLink(link), file) << link;
}

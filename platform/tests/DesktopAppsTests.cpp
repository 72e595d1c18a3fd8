// The desktop's application registry over hand-made desktop entries, MIME globs and a
// user mimeapps.list. GIO reads the XDG folders once per process, so the folders are
// set up before the first call and every case shares them.
#include "platform/DesktopApps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

void UseFixtureRegistry()
{
    static const bool ready = [] {
        const fs::path data = fs::path(CANTIVO_TEST_DATA) / "xdg";
        setenv("XDG_DATA_DIRS", data.c_str(), 1);
        const char* config = std::getenv("XDG_CONFIG_HOME");
        if (config) {
            fs::create_directories(config);
            fs::copy_file(data / "mimeapps.list", fs::path(config) / "mimeapps.list",
                          fs::copy_options::overwrite_existing);
        }
        return true;
    }();
    (void)ready;
}

std::vector<wxString> Ids(const std::vector<DesktopApp>& apps)
{
    std::vector<wxString> ids;
    for (const DesktopApp& app : apps)
        ids.push_back(app.id);
    return ids;
}

} // namespace

TEST(DesktopApps, ExecLinesBecomeProgramLines)
{
    const struct {
        const char* exec;
        const char* command;
    } cases[] = {
        {"eog %U", "eog %1"},
        {"gimp-2.10 %f %F", "gimp-2.10 %1"},            // the file is handed over once
        {"vlc --started-from-file %u", "vlc --started-from-file %1"},
        {"app %i --name %c %k %f", "app --name %1"},     // icon, caption, location dropped
        {"printf 100%% %f", "printf 100% %1"},
        {"tool", "tool"},
        {"\"/opt/My Apps/tool\" %F", "\"/opt/My Apps/tool\" %1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopExecToCommand(c.exec), c.command) << c.exec;
}

TEST(DesktopApps, ContentTypesComeFromTheMimeDatabase)
{
    UseFixtureRegistry();
    EXPECT_EQ(ContentTypeForExtension("cvtest"), "application/x-cvtest");
    EXPECT_EQ(ContentTypeForExtension("CVTEST"), "application/x-cvtest");
    EXPECT_EQ(ContentTypeForExtension(""), "");
}

TEST(DesktopApps, OpenWithListOrderAndExclusions)
{
    UseFixtureRegistry();
    const std::vector<DesktopApp> apps = ListAppsForExtension("cvtest");
    // The user's associations first, in the order they were last used, then the other
    // entries of the type; each once; this program, the entry without a command and the
    // one whose program is not installed are left out.
    EXPECT_EQ(Ids(apps), (std::vector<wxString>{"delta.desktop", "beta.desktop", "alpha.desktop"}));
    ASSERT_EQ(apps.size(), 3u);
    EXPECT_EQ(apps[0].EditorEntry(), "/bin/echo --edit %1\tDelta Paint");
    EXPECT_EQ(apps[0].iconName, "/usr/share/pixmaps/delta.png");
    EXPECT_EQ(apps[1].EditorEntry(), "ls --color=never %1\tBeta Viewer");
    EXPECT_EQ(apps[2].EditorEntry(), "cat %1\tAlpha Editor");
    EXPECT_EQ(apps[2].iconName, "alpha-icon");
    EXPECT_TRUE(fs::path(apps[2].executable.utf8_string()).is_absolute());

    // A type whose only entries are this program and a missing program offers nothing.
    EXPECT_TRUE(ListAppsForExtension("cvsolo").empty());
    EXPECT_TRUE(ListAppsForExtension("cvnone").empty());
    EXPECT_TRUE(ListAppsForExtension("").empty());
}

TEST(DesktopApps, DefaultApplicationOfAType)
{
    UseFixtureRegistry();
    DesktopApp app;
    ASSERT_TRUE(GetDefaultAppForContentType("application/x-cvtest", app));
    EXPECT_EQ(app.id, "beta.desktop");
    EXPECT_FALSE(GetDefaultAppForContentType("application/x-cvnone", app));
    EXPECT_FALSE(GetDefaultAppForContentType("", app));
}

TEST(DesktopApps, ApplicationCommandByDesktopIdOrProgram)
{
    UseFixtureRegistry();
    const struct {
        const char* key;
        const char* entry;
    } cases[] = {
        {"alpha.desktop", "cat %1\tAlpha Editor"},
        {"cat", "cat %1\tAlpha Editor"},                 // the entry that runs the program
        {"/bin/sh", "/bin/sh"},                          // no entry: the bare program
        {"gamma.desktop", ""},                           // its program is missing
        {"cantivo.desktop", ""},                         // never this program
        {"nosuch.desktop", ""},
        {"no-such-editor-7f3", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetApplicationCommand(c.key), c.entry) << c.key;
}

// The program as a whole under the virtual display: start and close, the hand-over from
// a second start, and the language fall-back.
#include "app/tests/ChildProcess.h"

#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

// Last: the X headers define short macros (None, Status, Bool).
#include "app/tests/ProgramWindows.h"

namespace {
namespace fs = std::filesystem;

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A private world for the program: settings, runtime and configuration folders.
class StartupGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(testchild::ProgramPath())) << "build the cantivo target first";
        root = testsupport::MakeTempDir("world");
        fs::create_directories(root + "/run");
        ::chmod((root + "/run").c_str(), 0700);
        env = testchild::Environment({{"CANTIVO_COMMON_APPDATA", (root + "/common").c_str()},
                                      {"XDG_RUNTIME_DIR", (root + "/run").c_str()},
                                      {"XDG_CONFIG_HOME", (root + "/config").c_str()}});
        settings = root + "/common/Velmora/Cantivo/cantivo.ini";
        ASSERT_EQ(testchild::Run({"--prepare-settings"}, env).exitCode, 0);
    }

    std::string root, settings;
    std::vector<std::string> env;
};

TEST_F(StartupGui, StartsShowsItsWindowAndSavesOnClose)
{
    const auto r = testchild::Run({}, env, std::chrono::seconds(30), std::chrono::seconds(3));
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string ini = Read(settings);
    // The main window's placement is taken when it closes, then saved with the rest.
    EXPECT_NE(ini.find("FrameRect="), std::string::npos) << ini;
    EXPECT_EQ(ini.find("FrameRect=AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"), std::string::npos) << ini;
    EXPECT_NE(ini.find("PrintType=1"), std::string::npos);
    EXPECT_NE(ini.find("OpenType="), std::string::npos);
    EXPECT_FALSE(fs::exists(root + "/run/Cantivo30.sock"));   // the channel went with it
}

TEST_F(StartupGui, SecondStartHandsItsFileToTheFirst)
{
    const std::string scripts = root + "/My Scripts";
    fs::create_directories(scripts);
    fs::copy_file(std::string(CANTIVO_SOURCE_DIR) + "/model/tests/data/scripts/sections_v40.cvk",
                  scripts + "/Sunday service.cvk");

    testchild::Child first = testchild::Start({}, env);
    ASSERT_GT(first.pid, 0);
    for (int i = 0; i < 200 && !fs::exists(root + "/run/Cantivo30.sock"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(fs::exists(root + "/run/Cantivo30.sock"));

    // An unquoted path with a blank: two arguments that join into one name.
    const auto second = testchild::Run({scripts + "/Sunday", "service.cvk"}, env, std::chrono::seconds(15));
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.err.find("MessageBox"), std::string::npos) << second.err;   // shows nothing

    // The running program opens it (its title names the script) before it is asked to end.
    {
        testchild::XScreen screen;
        ASSERT_TRUE(screen);
        bool shown = false;
        for (int i = 0; i < 300 && !shown; ++i) {
            for (const testchild::ShownWindow& window : screen.WindowsOf(first.pid))
                shown = shown || window.title.find("Sunday service") != std::string::npos;
            if (!shown)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(shown) << "the running program did not open the handed file";
    }
    const auto r = testchild::Finish(first, std::chrono::seconds(30), std::chrono::milliseconds(1));
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // It heads the recent files the program saved at exit.
    bool found = false;
    for (const auto& entry : fs::recursive_directory_iterator(root + "/config"))
        if (entry.is_regular_file() && Read(entry.path()).find("File0=sz:" + scripts + "/Sunday service.cvk") !=
                                           std::string::npos)
            found = true;
    EXPECT_TRUE(found) << r.err;
}

// The recent files come back at the next start (they were read before the list they go
// into existed, and each exit saved only the scripts of its own run). A save killed
// midway left its temporary file beside the script until that script was saved again:
// the next start removes those of the recent scripts, and that of the script it opens.
TEST_F(StartupGui, TheRecentFilesComeBackAndWhatKilledSavesLeftBesideThemGoes)
{
    const std::string scripts = root + "/My Scripts";
    fs::create_directories(scripts);
    for (const char* name : {"/last week.cvk", "/today.cvk"})
        fs::copy_file(std::string(CANTIVO_SOURCE_DIR) + "/model/tests/data/scripts/sections_v40.cvk", scripts + name);
    const auto run = [&](const std::string& script, const std::function<bool()>& until) {
        testchild::Child program = testchild::Start({script}, env);
        EXPECT_GT(program.pid, 0);
        const bool reached = testchild::WaitFor(until);
        const auto r = testchild::Finish(program, std::chrono::seconds(30), std::chrono::milliseconds(1));
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return reached;
    };
    const auto started = [&] { return fs::exists(root + "/run/Cantivo30.sock"); };
    const auto recent = [&] {
        std::string saved;
        for (const auto& entry : fs::recursive_directory_iterator(root + "/config"))
            if (entry.is_regular_file())
                saved += Read(entry.path());
        return saved;
    };
    ASSERT_TRUE(run(scripts + "/last week.cvk", started));
    ASSERT_TRUE(run(scripts + "/today.cvk", started));
    EXPECT_NE(recent().find("File0=sz:" + scripts + "/today.cvk"), std::string::npos) << recent();
    EXPECT_NE(recent().find("File1=sz:" + scripts + "/last week.cvk"), std::string::npos) << recent();

    const std::string lastWeeks = scripts + "/.last week.cvk.cantivo-tmp-Qz7Wx2";
    const std::string todays = scripts + "/.today.cvk.cantivo-tmp-Qz7Wx2";
    std::ofstream(lastWeeks) << "half a save";
    std::ofstream(todays) << "half a save";
    // The script it opens goes too, once it has been opened whole.
    EXPECT_TRUE(run(scripts + "/today.cvk", [&] { return !fs::exists(lastWeeks) && !fs::exists(todays); }));
}

// The libraries only some cues and services need are opened on their first use: a start
// to the main window at rest maps none of them.
TEST_F(StartupGui, MainWindowAtRestMapsNoneOfTheOccasionalLibraries)
{
    testchild::Child program = testchild::Start({}, env);
    ASSERT_GT(program.pid, 0);
    testchild::XScreen screen;
    ASSERT_TRUE(screen);
    const bool shown = testchild::WaitFor([&] {
        for (const testchild::ShownWindow& window : screen.WindowsOf(program.pid))
            if (window.title.find("Cantivo 4") != std::string::npos)
                return true;
        return false;
    });
    // The panes restored after the window showed have had their turn.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::string maps = Read("/proc/" + std::to_string(program.pid) + "/maps");
    const auto r = testchild::Finish(program, std::chrono::seconds(30), std::chrono::milliseconds(1));
    ASSERT_TRUE(shown) << r.err;
    ASSERT_NE(maps.find("libgtk-3"), std::string::npos) << maps;
    for (const char* library :
         {"libcurl", "libpoppler", "libcantivo_pdf", "libwebkit2gtk", "libcantivo_webview",
          // The remote server, its TLS, the password hash and the zip files.
          "libcrypto", "libssl", "libcivetweb", "libcantivo_server", "libzip", "libcantivo_zip", "libcantivo_crypto",
          // DVD bookmark files, Access imports, cabinet packs, CD decks.
          "libgsf-1", "libmdb", "libmspack", "libcdio",
          // wx libraries no code of ours uses.
          "libwx_gtk3u_media", "libwx_gtk3u_richtext", "libwx_baseu_net", "libwx_baseu_xml"})
        EXPECT_EQ(maps.find(library), std::string::npos) << library << " is mapped at rest";
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(StartupGui, SpanishWithoutItsLibraryRunsInEnglish)
{
    // The program alone in a folder: no Spanish library beside it.
    const std::string folder = root + "/program";
    fs::create_directories(folder);
    fs::copy_file(testchild::ProgramPath(), folder + "/cantivo");
    std::ofstream(settings, std::ios::trunc) << "[Options]\nLanguage=10\n";

    testchild::Child child = testchild::Start({}, env, folder + "/cantivo");
    const auto r = testchild::Finish(child, std::chrono::seconds(30), std::chrono::seconds(3));
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("A necessary component is missing:\n" + folder + "/libstagevid.so"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("ERROR: The video library is not working properly."), std::string::npos) << r.err;
    // The fall-back is for this run only: the stored choice stays.
    EXPECT_NE(Read(settings).find("Language=10"), std::string::npos);
}
} // namespace

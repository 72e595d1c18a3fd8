/*
 * Runs the built program as a child process and checks its exit code, its two output streams and
 * the settings file it leaves. The fixture gives each test a new temporary folder and works out
 * the settings path below it; an environment variable points the child to the same folder. No
 * settings file is there at first, so a test that needs one begins with a --prepare-settings run,
 * and later runs in that test find the file it wrote.
 */
#include "app/tests/ChildProcess.h"

#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
namespace fs = std::filesystem;

// Each run gets its own common data folder, and never a display.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(testchild::ProgramPath())) << "build the cantivo target first";
        m_common = testsupport::MakeTempDir("common");
        m_settings = m_common + "/Velmora/Cantivo/cantivo.ini";
    }

    testchild::Result Run(const std::vector<std::string>& args)
    {
        return testchild::Run(args, testchild::Environment({{"CANTIVO_COMMON_APPDATA", m_common.c_str()},
                                                            {"DISPLAY", nullptr},
                                                            {"WAYLAND_DISPLAY", nullptr}}));
    }

    static std::string Read(const std::string& path)
    {
        // Binary mode keeps line ends as stored, so "\r\n" and "\n" compare as different. A file
        // that cannot be opened reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string m_common, m_settings;
};
} // namespace

TEST_F(ProgramTest, StopsWhenTheSettingsFileIsMissing)
{
    const auto r = Run({});
    ASSERT_TRUE(r.started);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find(m_settings + " not found."), std::string::npos) << r.err;
    // A plain start reports the missing file but must not create it.
    EXPECT_FALSE(fs::exists(m_settings));
}

TEST_F(ProgramTest, PrepareSettingsCreatesTheFileOnce)
{
    auto r = Run({"--prepare-settings"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(Read(m_settings), "[Options]\nLanguage=9\n");

    // An existing file is the user's: it stays as it is.
    std::ofstream(m_settings, std::ios::binary | std::ios::trunc) << "[Options]\r\nLanguage=10\r\n";
    // The stream above is a temporary, closed at the end of its statement, so the child finds the
    // whole text. Its language and line ends both differ from the first run's, which would show a
    // rewrite.
    r = Run({"--prepare-settings"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Read(m_settings), "[Options]\r\nLanguage=10\r\n");
}

TEST_F(ProgramTest, WithoutADisplayItSaysHowToRun)
{
    // Without this step the next run would stop at the missing settings file and never reach the
    // display check.
    ASSERT_EQ(Run({"--prepare-settings"}).exitCode, 0);
    const auto r = Run({});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("graphical display"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("xvfb-run -a cantivo"), std::string::npos) << r.err;
}

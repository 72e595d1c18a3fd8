// The program under the test's virtual display: it starts, or stops with its message.
#include "app/tests/ChildProcess.h"

#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
std::vector<std::string> EnvironmentWith(const std::string& common)
{
    return testchild::Environment({{"CANTIVO_COMMON_APPDATA", common.c_str()}});
}
} // namespace

TEST(ProgramGui, MissingSettingsStopsBeforeAnyWindow)
{
    const std::string common = testsupport::MakeTempDir("common");
    const auto r = testchild::Run({}, EnvironmentWith(common));
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // Test mode answers the box without a window and names it on stderr.
    EXPECT_NE(r.err.find("MessageBox: Cantivo: " + common + "/Velmora/Cantivo/cantivo.ini not found."),
              std::string::npos) << r.err;
}

TEST(ProgramGui, StartsWithItsSettingsFile)
{
    const std::string common = testsupport::MakeTempDir("common");
    ASSERT_EQ(testchild::Run({"--prepare-settings"}, EnvironmentWith(common)).exitCode, 0);
    const auto r = testchild::Run({}, EnvironmentWith(common), std::chrono::seconds(20), std::chrono::seconds(2));
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;   // up for two seconds, then closed on SIGTERM
    EXPECT_EQ(r.err.find("not found"), std::string::npos) << r.err;
}

// Outside test mode boxes are shown on screen. One termination request ends the program,
// also when it comes while start-up waits on a box (start-up then finishes and closes).
TEST(ProgramGui, OneTerminationRequestEndsTheProgram)
{
    const std::string common = testsupport::MakeTempDir("common");
    ASSERT_EQ(testchild::Run({"--prepare-settings"}, EnvironmentWith(common)).exitCode, 0);
    const auto env = testchild::Environment({{"CANTIVO_COMMON_APPDATA", common.c_str()}, {"CANTIVO_TEST_MODE", nullptr}});
    const auto r = testchild::Run({}, env, std::chrono::seconds(20), std::chrono::seconds(3));
    EXPECT_FALSE(r.timedOut) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
}
